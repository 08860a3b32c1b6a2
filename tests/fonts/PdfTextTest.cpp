// Text drawn by the PDF device lands where the shaper says: word boxes read back with
// pdftotext, with the static layer reused and not.
#include "DeviceTextSupport.h"
#include "devices/pdf/PdfOutputContext.h"
#include "fonts/TextShaper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Core::SmartPtr;

// The device writes each glyph's width to the hundredth of a thousandth of an em and moves the
// pen by those same widths, so a reader's pen meets the shaper's positions to far below the
// 0.01 pt the layout engine counts on, on pages drawn directly and on pages that place the
// static layer as a form.
TEST(PdfText, WordsEndWhereTheShaperSays) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::vector<FontTest::Line> lines = FontTest::deviceLines();
    std::vector<FontTest::LineBox> boxes[2];
    for (bool vdp : {false, true}) {
        ASSERT_TRUE(FontTest::drawnLineBoxes(
            "pdf-text", vdp,
            [](const std::string& path) {
                return SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(path));
            },
            boxes[vdp]));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FontTest::Line& line = lines[i];
        SCOPED_TRACE(line.text);
        const SmartPtr<Fonts::ShapedRun> run =
            Fonts::TextShaper::shared()->shape(line.text, line.font, line.extent);
        for (const std::vector<FontTest::LineBox>& mode : boxes) {
            const FontTest::LineBox& box = mode[i];
            EXPECT_EQ(box.text, line.text);  // the ffi ligature extracts as "office"
            EXPECT_NEAR(box.first, line.x, 0.01);
            EXPECT_NEAR(box.last, line.x + run->getWidth(), 0.01);
        }
    }
}
