// The reference devices refuse non-finite and out-of-range coordinates and page sizes with a
// clear exception before a drawing engine sees them, and stay usable after (issue 19: an
// ellipse 3.4e38 units tall kept Cairo busy for minutes; NaN page sizes became "0pt").
#include "devices/internal/DeviceLimits.h"

#include "core/Exception.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/text/Font.h"

#include "DeviceTestSupport.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWING_TESTS_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
#include "devices/pdf/PdfOutputContext.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::IOutputContext;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Device {
    const char* name;
    std::function<SmartPtr<IOutputContext>(const std::string& folder)> make;
    double maxPageSide;
};

std::vector<Device> devices() {
    std::vector<Device> all = {
        {"SvgOutputContext",
         [](const std::string& folder) -> SmartPtr<IOutputContext> {
             return new Devices::SvgOutputContext(folder);
         },
         Devices::Internal::kMaxCoordinate},
    };
#ifdef DRAWING_TESTS_HAVE_CAIRO
    all.push_back({"CairoOutputContext",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       return new Devices::CairoOutputContext(
                           Devices::CairoOutputContext::OutputFormatPDF, folder + "/out.pdf");
                   },
                   Devices::Internal::kMaxPdfPageSide});
    all.push_back({"CairoOutputContext",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       return new Devices::CairoOutputContext(
                           Devices::CairoOutputContext::OutputFormatPNG, folder, 300);
                   },
                   32767 * 72.0 / 300});
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
    all.push_back({"PdfOutputContext",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       SmartPtr<IOutputContext> pdf =
                           new Devices::PdfOutputContext(folder + "/out.pdf");
                       pdf->startDocument();
                       return pdf;
                   },
                   Devices::Internal::kMaxPdfPageSide});
#endif
    return all;
}

SmartPtr<Drawing::Path> pathThrough(float x, float y) {
    SmartPtr<Drawing::Path> path = new Drawing::Path();
    path->add(Drawing::PathCommand::moveTo(0, 0));
    path->add(Drawing::PathCommand::curveTo(1, 1, x, y, 2, 2));
    return path;
}

TEST(DeviceLimits, PageSizesOutsideTheDeviceRangeAreRefused) {
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        const std::string folder = DeviceTests::freshFolder("limits-pages");
        SmartPtr<IOutputContext> output = device.make(folder);
        // issue 24: sides below 0.0005 passed and were written as 0 ("has no dimensions").
        const Drawing::SizeF kRefused[] = {{kNaN, 100},
                                           {100, kInf},
                                           {0, 100},
                                           {-5, 100},
                                           {0.0004f, 100},
                                           {100, 2.9f},
                                           {static_cast<float>(device.maxPageSide) * 1.01f, 100},
                                           {100, 1e30f}};
        for (const Drawing::SizeF& size : kRefused) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
            try {
                output->startPage(size);
                ADD_FAILURE() << "accepted";
            } catch (const Core::Exception& e) {
                EXPECT_NE(std::string(e.what()).find(std::string(device.name) + "::startPage"),
                          std::string::npos)
                    << e.what();
            }
        }
        output->startPage(Drawing::SizeF(3, 3));
        EXPECT_NO_THROW(output->endPage());
    }
}

TEST(DeviceLimits, DrawingCallsOutsideTheRangeAreRefusedQuicklyAndTheDeviceStaysUsable) {
    struct Case {
        const char* name;
        const char* operation;
        std::function<void(IOutputContext&)> call;
    };
    const Case kCases[] = {
        {"needle ellipse", "drawEllipse",
         [](IOutputContext& d) { d.drawEllipse(0, 0, 2e-6f, 3.4e38f); }},
        {"NaN line", "drawLine", [](IOutputContext& d) { d.drawLine(0, kNaN, 1, 1); }},
        {"huge transform", "drawRectangle",
         [](IOutputContext& d) {
             d.setTransform(Drawing::Matrix(1e30f, 0, 0, 1e30f, 0, 0));
             d.drawRectangle(0, 0, 1, 1, 0, 0);
         }},
        {"path control point", "drawPath",
         [](IOutputContext& d) { d.drawPath(pathThrough(5e6f, 0)); }},
        {"infinite clip", "setClip",
         [](IOutputContext& d) {
             Core::Vector<SmartPtr<Drawing::Path>> clip;
             clip.push_back(pathThrough(0, -kInf));
             d.setClip(clip);
         }},
        {"huge font", "drawText",
         [](IOutputContext& d) {
             d.setFont(new Drawing::Font("DejaVu Sans", 1e30f));
             d.drawText("x", -1, 10, 10, 0, false);
         }},
        {"huge stroke", "drawLine",
         [](IOutputContext& d) {
             d.setStroke(new Drawing::Stroke(
                 SmartPtr<Drawing::Color>(new Drawing::RGBColor(0, 0, 0)), 1e20f));
             d.drawLine(0, 0, 1, 1);
         }},
        {"image far away", "drawImage",
         [](IOutputContext& d) { d.drawImage(nullptr, -3e6f, 0, 10, 10, 0); }},
        {"fragment of infinite size", "createDocumentFragment",
         [](IOutputContext& d) { d.createDocumentFragment(kInf, 10); }},
    };
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            const std::string folder = DeviceTests::freshFolder("limits-calls");
            SmartPtr<IOutputContext> output = device.make(folder);
            output->startPage(Drawing::SizeF(100, 100));
            const auto started = std::chrono::steady_clock::now();
            try {
                c.call(*output);
                ADD_FAILURE() << "accepted";
            } catch (const Core::Exception& e) {
                EXPECT_NE(std::string(e.what()).find(std::string(device.name) + "::" + c.operation +
                                                     ": "),
                          std::string::npos)
                    << e.what();
                EXPECT_EQ(e.getSourceName(), Core::String("DeviceLimits"));
            }
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
            // The refused call left nothing behind: an ordinary shape still draws.
            output->setTransform(Drawing::Matrix());
            output->setStroke(nullptr);
            output->setClip(Core::Vector<SmartPtr<Drawing::Path>>());
            output->drawRectangle(10, 10, 20, 20, 0, 0);
            EXPECT_NO_THROW(output->endPage());
            output->endDocument();
        }
    }
}

// Fragments that each place both of the level below double the work at every level; the walk
// over them and the replay both once grew exponentially with the nesting.
TEST(DeviceLimits, NestedPlacementsThatDoubleAreRefusedQuickly) {
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        const std::string folder = DeviceTests::freshFolder("limits-nesting");
        SmartPtr<IOutputContext> output = device.make(folder);
        output->startPage(Drawing::SizeF(100, 100));
        const auto started = std::chrono::steady_clock::now();
        SmartPtr<IOutputContext> x = output->createDocumentFragment(10, 10);
        SmartPtr<IOutputContext> y = output->createDocumentFragment(10, 10);
        x->drawRectangle(0, 0, 1, 1, 0, 0);
        y->drawRectangle(1, 1, 1, 1, 0, 0);
        int levels = 0;
        try {
            for (; levels < 60; ++levels) {
                SmartPtr<IOutputContext> nextX = output->createDocumentFragment(10, 10);
                SmartPtr<IOutputContext> nextY = output->createDocumentFragment(10, 10);
                for (const SmartPtr<IOutputContext>& next : {nextX, nextY}) {
                    next->drawDocumentFragment(x);
                    next->drawDocumentFragment(y);
                }
                x = nextX;
                y = nextY;
            }
            ADD_FAILURE() << "60 doubling levels were accepted";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("fragment contents"), std::string::npos)
                << e.what();
        }
        EXPECT_GT(levels, 10);  // ordinary nesting passes
        output->drawDocumentFragment(x);
        EXPECT_NO_THROW(output->endPage());
        output->endDocument();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

// issue 24: a pattern cell 1e-4 wide was written as a step of 0, where readers fill forever,
// and one of 3.4e38 as a 39-digit integer that no reader takes.
TEST(DeviceLimits, PatternCellsThatReadersCannotTileAreRefused) {
    struct Case {
        const char* name;
        float width;
        float height;
        float scale;
        const char* refusal;  // null: drawn
    };
    const Case kCases[] = {
        {"ordinary", 5, 5, 1, nullptr},
        {"narrow", 1e-4f, 5, 1, "is outside 0.001 to"},
        {"huge", 3.4e38f, 5, 1, "is outside 0.001 to"},
        {"NaN", kNaN, 5, 1, "is outside 0.001 to"},
        {"scaled down to dust", 1, 1, 1e-4f, "times, beyond the limit of 1e+06"},
    };
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            const std::string folder = DeviceTests::freshFolder("limits-pattern");
            SmartPtr<IOutputContext> output = device.make(folder);
            output->startPage(Drawing::SizeF(100, 100));
            SmartPtr<IOutputContext> cell = output->createDocumentFragment(5, 5);
            cell->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
            cell->drawRectangle(0, 0, 2, 2, 0, 0);
            SmartPtr<Drawing::PatternBrush> brush =
                new Drawing::PatternBrush(cell.get(), c.width, c.height);
            brush->setMatrix(Drawing::Matrix(c.scale, 0, 0, c.scale, 0, 0));
            output->setFill(brush);
            try {
                output->drawRectangle(0, 0, 100, 100, 0, 0);
                EXPECT_EQ(c.refusal, nullptr) << "accepted";
            } catch (const Core::Exception& e) {
                ASSERT_NE(c.refusal, nullptr) << e.what();
                EXPECT_NE(std::string(e.what()).find(std::string(device.name) +
                                                     "::painting with a pattern brush: "),
                          std::string::npos)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            }
            output->setFill(nullptr);
            output->endPage();
            output->endDocument();
        }
    }
}

// issue 24: a fragment filled with a pattern brush of itself was refused, but the fragment held
// the brush and the brush the fragment, and the whole document leaked.
TEST(DeviceLimits, PatternCyclesDoNotKeepTheirFragmentsAlive) {
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        for (float width : {5.0f, 1e-4f}) {  // refused as a cycle, whatever else is wrong
            SCOPED_TRACE(width);
            const std::string folder = DeviceTests::freshFolder("limits-self-pattern");
            SmartPtr<IOutputContext> output = device.make(folder);
            output->startPage(Drawing::SizeF(100, 100));
            SmartPtr<IOutputContext> fragment = output->createDocumentFragment(10, 10);
            fragment->setFill(new Drawing::PatternBrush(fragment.get(), width, 5));
            EXPECT_THROW(fragment->drawRectangle(0, 0, 10, 10, 0, 0), Core::Exception);
            EXPECT_EQ(fragment->getRefCount(), 1);  // only ours: the brush is gone
            // Through a placement, and as a stroke's paint.
            SmartPtr<IOutputContext> other = output->createDocumentFragment(10, 10);
            fragment->drawDocumentFragment(other);
            other->setStroke(new Drawing::Stroke(
                SmartPtr<Drawing::Brush>(new Drawing::PatternBrush(fragment.get(), width, 5)), 1));
            EXPECT_THROW(other->drawLine(0, 0, 5, 5), Core::Exception);
            EXPECT_EQ(fragment->getRefCount(), 1);
            output->endPage();
            output->endDocument();
        }
        // Cycles no call refused (a brush of itself never drawn with, a brush of a fragment
        // that then places this one) go with the page device.
        const std::string folder = DeviceTests::freshFolder("limits-pattern-cycles");
        SmartPtr<IOutputContext> output = device.make(folder);
        output->startPage(Drawing::SizeF(100, 100));
        SmartPtr<IOutputContext> self = output->createDocumentFragment(10, 10);
        self->setFill(new Drawing::PatternBrush(self.get(), 5, 5));
        SmartPtr<IOutputContext> a = output->createDocumentFragment(10, 10);
        SmartPtr<IOutputContext> b = output->createDocumentFragment(10, 10);
        a->setStroke(new Drawing::Stroke(
            SmartPtr<Drawing::Brush>(new Drawing::PatternBrush(b.get(), 5, 5)), 1));
        b->drawDocumentFragment(a);
        output->endPage();
        output->endDocument();
        output = nullptr;
        EXPECT_EQ(self->getRefCount(), 1);
        EXPECT_EQ(b->getRefCount(), 1);
    }
}

// Runs `work` on a thread with a stack of 256 KiB, where recursion per link of a chain of
// 20,000 objects overflows.
void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// issue 24: the PDF device accepted 2^30 nested replays, and readers ran for minutes; 200,000
// nested fragments took quadratic time to build and overflowed the stack when released.
TEST(DeviceLimits, DeepNestingIsRefusedAndDeepChainsAreReleasedWithoutRecursion) {
    const int kLevels = 20000;
    for (const Device& device : devices()) {
        SCOPED_TRACE(device.name);
        const std::string folder = DeviceTests::freshFolder("limits-depth");
        SmartPtr<IOutputContext> output = device.make(folder);
        output->startPage(Drawing::SizeF(100, 100));
        const auto started = std::chrono::steady_clock::now();
        // Built bottom-up, each placing the one before: refused at the depth limit.
        SmartPtr<IOutputContext> below = output->createDocumentFragment(10, 10);
        below->drawRectangle(0, 0, 1, 1, 0, 0);
        int levels = 1;
        try {
            for (; levels < kLevels; ++levels) {
                SmartPtr<IOutputContext> next = output->createDocumentFragment(10, 10);
                next->drawDocumentFragment(below);
                below = next;
            }
            ADD_FAILURE() << "20,000 levels were accepted";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("would nest 257 fragments, beyond the limit of "
                                                 "256"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(levels, Devices::Internal::kMaxFragmentDepth);
        output->drawDocumentFragment(below);
        // Built top-down (each placed while still empty), and through pattern brushes whose
        // cells are the fragments before: both chains are accepted, and released in a loop.
        SmartPtr<IOutputContext> top = output->createDocumentFragment(10, 10);
        SmartPtr<IOutputContext> last = top;
        SmartPtr<IOutputContext> cells = output->createDocumentFragment(10, 10);
        for (int i = 0; i < kLevels; ++i) {
            SmartPtr<IOutputContext> next = output->createDocumentFragment(10, 10);
            last->drawDocumentFragment(next);
            last = next;
            SmartPtr<IOutputContext> cell = output->createDocumentFragment(10, 10);
            cell->setFill(new Drawing::PatternBrush(cells.get(), 5, 5));
            cells = cell;
        }
        EXPECT_THROW(output->drawDocumentFragment(top), Core::Exception);
        last = nullptr;
        onSmallStack([&] {
            top = nullptr;
            cells = nullptr;
        });
        EXPECT_NO_THROW(output->endPage());
        output->endDocument();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
}

}  // namespace
