// VDPContextScope: the switch between static and dynamic content, the switch in and out of
// variable-data mode, what it restores, and a null context.
#include "drawing/render/VDPContextScope.h"

#include "drawing/render/RenderContext.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::VDPContextScope;
using Drawing::VDPSwitch;
using Drawing::VDPSwitchDynamic;
using Drawing::VDPSwitchStatic;

using Lines = std::vector<std::string>;

// Shows and sets the variable-data fields the scope works on.
class ModeProbe : public Drawing::RenderContext {
public:
    // The device defaults to null because the tests using this probe look only at mode and flags
    // and draw nothing.
    explicit ModeProbe(const SmartPtr<Drawing::IOutputContext>& device = nullptr)
        : Drawing::RenderContext(device, Drawing::ImageFilter()) {}
    // Writes the fields directly, so a test can start from a chosen mode without enableVDP or a
    // page start, and without touching the pending switches.
    void force(int mode, int flags) {
        vdpMode = mode;
        vdpFlags = flags;
    }
    int mode() const { return vdpMode; }
    int flags() const { return vdpFlags; }
    // True for a waiting switch in either direction.
    bool pending() const { return vdpEnablePending || vdpDisablePending; }
};

// The destructors run inside the braces too, so construction, copying and restoring are all
// covered for a null context.
TEST(VDPContextScope, NullContextDoesNothing) {
    EXPECT_NO_THROW({
        const VDPContextScope enabling(nullptr, true, VDPSwitchDynamic, 4);
        const VDPContextScope switching(nullptr, VDPSwitchStatic);
        const VDPContextScope copy(switching);
    });
}

// Mode 0 is off, 1 records static content and 2 dynamic content. This constructor moves between 1
// and 2 but cannot turn the mode on: from 0 it stays 0 whichever content is asked for.
TEST(VDPContextScope, ContentSwitchActsOnlyWhileTheModeIsOn) {
    struct Case {
        const char* name;
        int mode;
        VDPSwitch vdpSwitch;
        int modeInside;
    };
    // A switch value outside the enumeration leaves the mode as it was, here 1.
    const Case kCases[] = {
        {"dynamic while off", 0, VDPSwitchDynamic, 0},
        {"static while off", 0, VDPSwitchStatic, 0},
        {"dynamic from static", 1, VDPSwitchDynamic, 2},
        {"static from dynamic", 2, VDPSwitchStatic, 1},
        {"static from static", 1, VDPSwitchStatic, 1},
        {"unknown value", 1, static_cast<VDPSwitch>(7), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<ModeProbe> context = new ModeProbe();
        // The flags start at a nonzero value so that a scope that cleared them would be noticed;
        // this form of the constructor takes no flags.
        context->force(c.mode, 6);
        {
            const VDPContextScope scope(context, c.vdpSwitch);
            EXPECT_EQ(context->mode(), c.modeInside);
            EXPECT_EQ(context->flags(), 6);
        }
        EXPECT_EQ(context->mode(), c.mode);
    }
}

// Unlike the content switch, this constructor sets the mode whatever it was before. A value of 7
// therefore ends up as static content (1) here, where the content switch ignores it.
TEST(VDPContextScope, EnablingScopeSetsModeAndFlagsAtOnceAndRestoresBoth) {
    struct Case {
        const char* name;
        bool enable;
        VDPSwitch vdpSwitch;
        int modeInside;
        int flagsInside;
    };
    // Each scope is given flags 6 over an existing 4. Enabling takes the 6, while switching off
    // sets mode 0 and leaves the 4 alone.
    const Case kCases[] = {
        {"dynamic", true, VDPSwitchDynamic, 2, 6},
        {"static", true, VDPSwitchStatic, 1, 6},
        {"unknown value records static content", true, static_cast<VDPSwitch>(7), 1, 6},
        {"off keeps the flags", false, VDPSwitchDynamic, 0, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<ModeProbe> context = new ModeProbe();
        context->force(2, 4);
        // Only leaves a request behind: the mode is still 2 afterwards. The scope must work around
        // that request without carrying it out or dropping it.
        context->disableVDP();
        {
            const VDPContextScope scope(context, c.enable, c.vdpSwitch, 6);
            EXPECT_EQ(context->mode(), c.modeInside);
            EXPECT_EQ(context->flags(), c.flagsInside);
        }
        EXPECT_EQ(context->mode(), 2);
        EXPECT_EQ(context->flags(), 4);
        EXPECT_TRUE(context->pending());  // the page-boundary switch is still to come
    }
}

// The mode goes 1, 2, 0 on the way in and 2, 2, 1 on the way out, as each scope puts back the
// values it saved.
TEST(VDPContextScope, NestedScopesAndCopiesRestoreWhatWasThereAtConstruction) {
    SmartPtr<ModeProbe> context = new ModeProbe();
    context->force(1, 0);
    {
        const VDPContextScope dynamic(context, VDPSwitchDynamic);
        {
            const VDPContextScope off(context, false, VDPSwitchStatic, 0);
            EXPECT_EQ(context->mode(), 0);
            {
                // The copy takes over the values saved by the scope it copies, not the current
                // mode. When it ends, the forced mode 1 and flags 2 give way to mode 2 and flags
                // 0, although the mode was 0 when the copy was made.
                const VDPContextScope copy(off);
                context->force(1, 2);
            }
            EXPECT_EQ(context->mode(), 2);
            EXPECT_EQ(context->flags(), 0);
        }
        EXPECT_EQ(context->mode(), 2);
    }
    EXPECT_EQ(context->mode(), 1);
}

// Variable-data drawing is collected in a fragment, while drawing inside a switched-off scope
// reaches the device at once.
TEST(VDPContextScope, SwitchingOffInsideAVariableDataPageDrawsStraightOntoTheDevice) {
    RenderTest::Rig rig;
    // Requested before startPage, so that the page opens with the mode on.
    rig.context->enableVDP(0);
    rig.context->startPage(Drawing::SizeF(100, 50));
    rig.context->drawLine(1, 0, 1, 10);
    {
        const VDPContextScope off(rig.context, false, VDPSwitchStatic, 0);
        EXPECT_FALSE(rig.context->isVDPEnabled());
        rig.context->drawRectangle(0, 0, 100, 40, 0, 0);
    }
    EXPECT_TRUE(rig.context->isVDPEnabled());
    rig.context->drawLine(2, 0, 2, 10);
    // Neither line has reached the device yet; only the rectangle drawn inside the scope has.
    EXPECT_EQ(rig.device->drawingCalls(),
              (Lines{"startPage(100, 50)", "drawRectangle(0, 0, 100, 40, 0, 0)"}));

    rig.context->endPage();
    // One fragment holds the lines from before and after the scope, so the interruption did not
    // split the recording.
    ASSERT_EQ(rig.device->fragments().size(), 1u);
    EXPECT_EQ(rig.device->fragments()[0]->drawingCalls(),
              (Lines{"drawLine(1, 0, 1, 10)", "drawLine(2, 0, 2, 10)"}));
}

}  // namespace
