// Text drawn by the Cairo device lands where the shaper says: PDF word boxes read back with
// pdftotext, and the last inked column of PNG pages, with the static layer reused and not.
#include "DeviceTextSupport.h"
#include "devices/cairo/CairoOutputContext.h"
#include "fonts/TextShaper.h"
#include "tests/devices/PngDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using Core::SmartPtr;
using Devices::CairoOutputContext;
using Drawing::Font;
using FontTest::processFolder;

// Cairo's PDF writer rounds glyph widths to whole thousandths of an em and skips position
// corrections under three thousandths, so a PDF viewer's pen drifts from the exact positions
// by up to that much per glyph; the page is the same with the static layer reused or not.
TEST(DeviceText, PdfWordsEndWhereTheShaperSays) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::vector<FontTest::Line> lines = FontTest::deviceLines();
    std::vector<FontTest::LineBox> boxes[2];
    for (bool vdp : {false, true}) {
        ASSERT_TRUE(FontTest::drawnLineBoxes(
            "text-pdf", vdp,
            [](const std::string& path) {
                return SmartPtr<Drawing::IOutputContext>(
                    new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
            },
            boxes[vdp]));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FontTest::Line& line = lines[i];
        SCOPED_TRACE(line.text);
        const SmartPtr<Fonts::ShapedRun> run =
            Fonts::TextShaper::shared()->shape(line.text, line.font, line.extent);
        // Thousandths of the em in glyph space, which a fitted run stretches.
        const double drift = line.font.getFontSize() * run->getHorizontalScale() *
                             (0.0005 * run->getGlyphs().size() + 0.003);
        for (const std::vector<FontTest::LineBox>& mode : boxes) {
            const FontTest::LineBox& box = mode[i];
            EXPECT_EQ(box.text, line.text);  // the ffi ligature extracts as "office"
            EXPECT_NEAR(box.first, line.x, 0.01);
            EXPECT_NEAR(box.last, line.x + run->getWidth(), drift);
        }
        EXPECT_NEAR(boxes[0][i].last, boxes[1][i].last, 0.001);
    }
}

TEST(DeviceText, PngInkEndsWhereTheShaperSays) {
    // Ten pixels per point; the run ends in a vertical stem, so the coverage of the last inked
    // column is the fraction of it the outline covers.
    // Fitted to an extent, the outlines stretch with the advances.
    const FontTest::Line line{"Hill", Font("DejaVu Sans", 12), 10.3f, 20};
    struct Case {
        const char* name;
        bool vdp;
        float extent;
    };
    const Case kCases[] = {
        {"drawn directly", false, 0},
        {"static layer reused", true, 0},
        {"fitted to 40", false, 40},
        {"fitted to 40, reused", true, 40},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool vdp = c.vdp;
        const Drawing::RectF ink =
            Fonts::TextShaper::shared()->shape(line.text, line.font, c.extent)->getInkBounds();
        const double expected = line.x + ink.x + ink.width;
        const std::string folder = processFolder("text-png");
        SmartPtr<CairoOutputContext> device(
            new CairoOutputContext(CairoOutputContext::OutputFormatPNG, folder, 720));
        SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
            SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
        if (vdp) {
            context->enableVDP(0);
        }
        for (int page = 0; page < 2; ++page) {
            context->startPage(Drawing::SizeF(60, 30));
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
                context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
                context->setFont(SmartPtr<Font>(new Font(line.font)));
                context->drawText(line.text, -1, line.x, line.y, c.extent, false);
            }
            context->endPage();
        }
        ASSERT_EQ(device->getWrittenFiles().size(), 2u);
        DeviceTests::DecodedPng png;
        const bool decoded = DeviceTests::decodePng(device->getWrittenFiles()[1], png);
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(decoded);
        int lastColumn = -1;
        double coverage = 0;
        for (int x = 0; x < png.width; ++x) {
            double column = 0;
            for (int y = 0; y < png.height; ++y) {
                column = std::max(column, (255 - png.at(x, y)[0]) / 255.0);
            }
            if (column > 0) {
                lastColumn = x;
                coverage = column;
            }
        }
        ASSERT_GE(lastColumn, 0);
        EXPECT_NEAR((lastColumn + coverage) / 10.0, expected, 0.01);
    }
}

// issue 27: on a 200-character line at 11 pt Cairo's PDF drew the last word 1.8 pt short, the
// width rounding of every glyph added up; now it never outgrows one word's.
TEST(DeviceText, PdfDriftDoesNotAccumulateAlongALine) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += "Wavy text ";
    }
    text += "END";
    const Font font("DejaVu Serif", 11);
    const std::string folder = processFolder("text-drift");
    const std::string path = folder + "/drift.pdf";
    {
        SmartPtr<CairoOutputContext> device(
            new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
        device->startPage(Drawing::SizeF(1300, 60));
        device->setFont(SmartPtr<Font>(new Font(font)));
        device->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
        device->drawText(text.c_str(), -1, 10, 30, 0, false);
        device->endPage();
        device->endDocument();
    }
    int status = 0;
    const std::string html = DeviceTests::runCommand("pdftotext -bbox '" + path + "' -", status);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);
    const FontTest::LineBox box = FontTest::wordsOnBaseline(html, 30, 11);
    EXPECT_EQ(box.text, text);
    const double end = 10 + Fonts::TextShaper::shared()->shape(text.c_str(), font)->getWidth();
    EXPECT_NEAR(box.last, end, 0.06);
}

// issue 27: one failed run (Cairo refused the text of every Hebrew run) left Cairo's context in
// error, so every later call failed and the PDF ended with the pages before it. Text Cairo
// would refuse (noncharacters, which it takes for invalid UTF-8) is drawn, and the document
// goes on.
TEST(DeviceText, TextCairoWouldRefuseIsDrawnAndTheDocumentGoesOn) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::string folder = processFolder("text-refused");
    const std::string path = folder + "/refused.pdf";
    {
        SmartPtr<CairoOutputContext> device(
            new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
        device->startPage(Drawing::SizeF(200, 60));
        device->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 10)));
        device->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
        const char16_t kRefused[] = {u'a', 0xFFFF, u'b', 0xFDD0, u'c', 0xD83F, 0xDFFE, 0};
        EXPECT_NO_THROW(device->drawText(Core::String(kRefused), -1, 10, 20, 0, false));
        device->drawText("next", -1, 10, 40, 0, false);
        device->endPage();
        device->startPage(Drawing::SizeF(200, 60));
        device->drawText("page two", -1, 10, 40, 0, false);
        device->endPage();
        device->endDocument();
    }
    int status = 0;
    const std::string text = DeviceTests::runCommand("pdftotext '" + path + "' -", status);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);
    EXPECT_NE(text.find("next"), std::string::npos);
    EXPECT_NE(text.find("page two"), std::string::npos);
}
