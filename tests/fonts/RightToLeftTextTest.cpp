// Right-to-left and mixed text: the shaper orders it by the bidi algorithm, and every device
// draws it where the shaper says, joined, with its text extractable in logical order.
#include "DeviceTextSupport.h"
#include "RasterPages.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"
#include "fonts/TextShaper.h"
#include "tests/devices/PngDecode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using Core::SmartPtr;
using Drawing::Font;

namespace {

const char16_t* const kHebrewWorld = u"\u05E9\u05DC\u05D5\u05DD world";
// "marhaban bialealam": two joined Arabic words.
const char16_t* const kArabic =
    u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";

// The clusters of a run's glyphs, left to right.
std::vector<uint32_t> visualClusters(const Fonts::ShapedRun& run) {
    std::vector<uint32_t> clusters;
    for (const Fonts::ShapedGlyph& g : run.getGlyphs()) {
        clusters.push_back(g.cluster);
    }
    return clusters;
}

}  // namespace

// issue 27: the space of "shalom world" was shaped inside the Hebrew segment and drawn at its
// left end, so the Hebrew word touched "world".
TEST(RightToLeftText, NeutralsTakeTheirDirectionFromTheBidiAlgorithm) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<uint32_t> clusters;
    };
    const Case kCases[] = {
        // Right-to-left paragraph: "world", the space, then the Hebrew word from its end.
        {"hebrew first", kHebrewWorld, {5, 6, 7, 8, 9, 4, 3, 2, 1, 0}},
        {"latin first", u"abc \u05E9\u05DC\u05D5\u05DD", {0, 1, 2, 3, 7, 6, 5, 4}},
        // Digits inside Hebrew stay left to right.
        {"digits", u"\u05E9\u05DC\u05D5\u05DD 123", {5, 6, 7, 4, 3, 2, 1, 0}},
        // The bracket pair belongs to the Hebrew and is mirrored, not left behind.
        {"brackets", u"\u05D0 (\u05D1) c", {6, 5, 4, 3, 2, 1, 0}},
        {"no strong character", u"12 (3)", {0, 1, 2, 3, 4, 5}},
    };
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Fonts::ShapedRun> run = shaper->shape(c.text, Font("DejaVu Sans", 10));
        EXPECT_EQ(visualClusters(*run), c.clusters);
        for (std::size_t i = 1; i < run->getGlyphs().size(); ++i) {
            EXPECT_GE(run->getGlyphs()[i].x, run->getGlyphs()[i - 1].x);
        }
    }
}

namespace {

struct RtlLine {
    const char16_t* text;
    float x;
    float y;
};

std::vector<RtlLine> rtlLines() {
    return {{kHebrewWorld, 20.5f, 30}, {kArabic, 20.25f, 70}};
}

const Font kRtlFont("DejaVu Sans", 24);

// Two pages: the right-to-left lines, then a Latin line, so a device that a right-to-left run
// broke shows it on the second page.
void drawRtlPages(const SmartPtr<Drawing::IOutputContext>& device) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->startDocument();
    context->startPage(Drawing::SizeF(300, 100));
    context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
    context->setFont(SmartPtr<Font>(new Font(kRtlFont)));
    for (const RtlLine& line : rtlLines()) {
        context->drawText(line.text, -1, line.x, line.y, 0, false);
    }
    context->endPage();
    context->startPage(Drawing::SizeF(300, 100));
    context->drawText("after", -1, 20, 30, 0, false);
    context->endPage();
    context->endDocument();
}

}  // namespace

// Drops the embedding marks pdftotext puts around right-to-left words, and the spaces when
// `spaces` is false.
std::string plainText(const std::string& text, bool spaces) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+202A to U+202E are E2 80 AA to E2 80 AE in UTF-8.
        if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 2]) >= 0xAA &&
            static_cast<unsigned char>(text[i + 2]) <= 0xAE) {
            i += 2;
        } else if (spaces || text[i] != ' ') {
            out += text[i];
        }
    }
    return out;
}

// issue 27: Cairo threw on every right-to-left run and every later page failed. Both PDF
// writers now draw it, each word where the shaper put it, and extract it in logical order.
TEST(RightToLeftText, PdfDevicesDrawItWhereTheShaperSaysAndExtractItInLogicalOrder) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    struct Case {
        const char* name;
        std::function<SmartPtr<Drawing::IOutputContext>(const std::string&)> make;
        // Cairo rounds its widths to thousandths of an em and spaces Arabic letters apart.
        double tolerance;
        bool exactSpaces;
    };
    const Case kCases[] = {
        {"pdf",
         [](const std::string& path) {
             return SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(path));
         },
         0.01, true},
        {"cairo-pdf",
         [](const std::string& path) {
             return SmartPtr<Drawing::IOutputContext>(new Devices::CairoOutputContext(
                 Devices::CairoOutputContext::OutputFormatPDF, path));
         },
         0.3, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = FontTest::processFolder(std::string("rtl-") + c.name);
        const std::string path = folder + "/rtl.pdf";
        drawRtlPages(c.make(path));
        int status = 0;
        const std::string text = DeviceTests::runCommand("pdftotext '" + path + "' -", status);
        ASSERT_EQ(status, 0);
        const std::string html =
            DeviceTests::runCommand("pdftotext -l 1 -bbox '" + path + "' -", status);
        std::filesystem::remove_all(folder);
        std::string expected;
        for (const RtlLine& line : rtlLines()) {
            expected += Core::String(line.text).toUTF8() + "\n";
        }
        expected += "\n\fafter\n\n\f";
        EXPECT_EQ(plainText(text, c.exactSpaces), plainText(expected, c.exactSpaces));
        for (const RtlLine& line : rtlLines()) {
            const SmartPtr<Fonts::ShapedRun> run =
                Fonts::TextShaper::shared()->shape(line.text, kRtlFont);
            const FontTest::LineBox box = FontTest::wordsOnBaseline(html, line.y, 24);
            EXPECT_NEAR(box.first, line.x, c.tolerance);
            EXPECT_NEAR(box.last, line.x + run->getWidth(), c.tolerance);
        }
    }
}

// The inked columns of each line, on a Cairo PNG page and on an SVG page rendered by
// rsvg-convert, at 600 dpi: within a pixel of the shaper's ink bounds. An SVG viewer that drew
// Arabic letters apart drew the word 54 px too wide.
TEST(RightToLeftText, PngAndSvgInkLandsWhereTheShaperSays) {
    const double scale = 600.0 / 72;
    const std::string folder = FontTest::processFolder("rtl-raster");
    const std::vector<std::string> pages = FontTest::rasterPages600(folder, drawRtlPages);
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        DeviceTests::DecodedPng decoded;
        ASSERT_TRUE(DeviceTests::decodePng(page, decoded));
        for (const RtlLine& line : rtlLines()) {
            const Drawing::RectF ink =
                Fonts::TextShaper::shared()->shape(line.text, kRtlFont)->getInkBounds();
            // The band of the line's own ink.
            const int top = static_cast<int>((line.y + ink.y) * scale);
            const int bottom = static_cast<int>((line.y + ink.y + ink.height) * scale);
            int first = -1;
            int last = -1;
            for (int x = 0; x < decoded.width; ++x) {
                for (int y = std::max(top, 0); y <= bottom && y < decoded.height; ++y) {
                    if (decoded.at(x, y)[0] < 128) {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
                }
            }
            EXPECT_NEAR(first, (line.x + ink.x) * scale, 1.5);
            EXPECT_NEAR(last + 1, (line.x + ink.x + ink.width) * scale, 1.5);
        }
    }
    std::filesystem::remove_all(folder);
}
