// TraceOutputContext: the readable line of every call, written to a stream, with fragments
// named in creation order.
#include "drawing/render/TraceOutputContext.h"

#include "drawing/color/Color.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/RenderContext.h"
#include "drawing/text/Font.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Core::SmartPtr;
using Drawing::TraceOutputContext;

// The trace order shows that the context holds its state back. The five state lines follow neither
// construction nor startPage but come directly before the context's first drawing call,
// drawDocumentFragment. Calls made on a fragment go to the same stream, marked with the fragment's
// name.
TEST(TraceOutputContext, WritesOneLinePerCallAndPrefixesFragmentLines) {
    std::ostringstream out;
    // The 3 is the output type the device reports. It shows up in the first trace line because the
    // context asks for it while being constructed.
    SmartPtr<TraceOutputContext> device = new TraceOutputContext(out, 3);
    Drawing::RenderContext context(device, Drawing::ImageFilter());
    context.startPage(Drawing::SizeF(10, 20));
    SmartPtr<Drawing::IOutputContext> fragment = context.createDocumentFragment(5, 5);
    fragment->drawLine(1, 2, 3, 4);
    // Made from the fragment, so its line carries the fragment1 prefix, yet the numbering runs on
    // from the device's own: the next name is fragment2, not a second fragment1.
    SmartPtr<Drawing::IOutputContext> second = fragment->createDocumentFragment(1, 1);
    context.drawDocumentFragment(fragment);
    context.endPage();
    EXPECT_EQ(out.str(),
              "getOutputType() -> 3\n"
              "startPage(10, 20)\n"
              "createDocumentFragment(5, 5) -> fragment1\n"
              "fragment1: drawLine(1, 2, 3, 4)\n"
              "fragment1: createDocumentFragment(1, 1) -> fragment2\n"
              "setTransform(1, 0, 0, 1, 0, 0)\n"
              "setFont(null)\n"
              "setFill(null)\n"
              "setStroke(null)\n"
              "setClip([])\n"
              "drawDocumentFragment(fragment1)\n"
              "endPage()\n");
    // Only the direct creator counts as the parent: the device made fragment1, but that does not
    // make fragment2 a fragment of the device.
    EXPECT_TRUE(second->isFragmentOf(fragment));
    EXPECT_FALSE(second->isFragmentOf(device));
    EXPECT_EQ(second->getHashKey().toUTF8(), "fragment2");
}

// The fractions used here, such as 0.5, 0.25 and -6.25, are exact in binary, so the expected text
// needs no rounding.
TEST(TraceOutputContext, FormatsValuesReadably) {
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    SmartPtr<Drawing::Path> curve = new Drawing::Path();
    curve->add(Drawing::PathCommand::moveTo(0, 0.5f));
    curve->add(Drawing::PathCommand::curveTo(1, 2, 3, 4, 5, 6));
    curve->add(Drawing::PathCommand::closePath());
    SmartPtr<Drawing::Font> font = new Drawing::Font("Serif", true, true, 9.5f);
    // In the stroke row the second constructor argument is the opacity and the third the width.
    // The colour is wrapped in a solid brush with an opacity of its own, hence 0.5 outside and 1
    // inside.
    const Case kCases[] = {
        {"matrix", TraceOutputContext::formatMatrix(Drawing::Matrix(1, 2, 3, 4, 5, -6.25f)),
         "1, 2, 3, 4, 5, -6.25"},
        {"cmyk", TraceOutputContext::formatColor(new Drawing::CMYKColor(0.5, 0, 1, 0.25)),
         "cmyk(0.5, 0, 1, 0.25)"},
        {"gray", TraceOutputContext::formatColor(new Drawing::GrayScaleColor(76)), "gray(76)"},
        {"spot", TraceOutputContext::formatColor(RenderTest::spotColor()), "spot(Green Ink, 0.5)"},
        {"null colour", TraceOutputContext::formatColor(nullptr), "null"},
        {"stroke",
         TraceOutputContext::formatStroke(
             new Drawing::Stroke(new Drawing::RGBColor(1, 2, 3), 0.5f, 2.0f)),
         "stroke(width 2, opacity 0.5, solid(opacity 1, rgb(1, 2, 3)))"},
        {"font", TraceOutputContext::formatFont(font), "Serif, 9.5, bold, italic"},
        {"curve", TraceOutputContext::formatPath(curve), "M 0 0.5 C 1 2 3 4 5 6 Z"},
        {"text", TraceOutputContext::formatText("Grüße"), "\"Grüße\""},
        {"image", TraceOutputContext::formatImage(RenderTest::rawImage(3, 7)), "image(3x7)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

}  // namespace
