// A paragraph drawn through a render context lands where its layout says on every device:
// word boxes read back from our PDF with pdftotext within 0.01 pt, and the ink of Cairo's PNG
// and of the SVG rendered by rsvg-convert within a pixel at 600 dpi, left to right and right
// to left alike.
#include "LayoutTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"
#include "tests/devices/DeviceTestSupport.h"
#include "tests/devices/PngDecode.h"
#include "tests/fonts/RasterPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

using Core::SmartPtr;
using namespace Layout;

namespace {

struct Placed {
    Core::String text;
    SmartPtr<ParagraphLayout> layout;
    double x;
    double y;
};

// A justified, hyphenated English paragraph and a Hebrew one with Latin and digits inside.
std::vector<Placed> paragraphs() {
    ParagraphStyle english;
    english.alignment = TextAlignmentJustify;
    english.language = "en-US";
    english.hyphenate = true;
    english.lineHeightFactor = 1.6;
    ParagraphStyle hebrew;
    hebrew.direction = TextDirectionRightToLeft;
    hebrew.lineHeightFactor = 1.6;
    const Core::String englishText(
        "Payment is due within thirty days of the invoice date; a reminder follows after "
        "forty-five days, and the extraordinary arrangements end.");
    const Core::String hebrewText(
        u"\u05DC\u05E7\u05D5\u05D7 \u05D9\u05E7\u05E8, \u05D4\u05D7\u05E9\u05D1\u05D5\u05E0"
        u"\u05D9\u05EA INV-42 \u05E2\u05DC \u05E1\u05DA 1,234.56 EUR \u05E0\u05E9\u05DC\u05D7"
        u"\u05D4 \u05D0\u05DC Dana Cohen \u05D1\u05D7\u05D9\u05E4\u05D4.");
    return {
        {englishText, LayoutTest::paragraph(englishText, english)->layout(200), 30.25, 20},
        {hebrewText,
         LayoutTest::paragraph(hebrewText, hebrew, LayoutTest::style("DejaVu Sans", 11))
             ->layout(180),
         40.5, 150},
    };
}

void drawPage(const SmartPtr<Drawing::IOutputContext>& device) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->startDocument();
    context->startPage(Drawing::SizeF(280, 260));
    for (const Placed& p : paragraphs()) {
        p.layout->draw(context, p.x, p.y);
    }
    context->endPage();
    context->endDocument();
}

struct Box {
    double left;
    double right;
};

// The words the layout draws on each line, runs that touch joined, left to right.
std::vector<std::vector<Box>> layoutWords(bool ink) {
    std::vector<std::vector<Box>> lines;
    for (const Placed& p : paragraphs()) {
        for (const LayoutLine& line : p.layout->getLines()) {
            std::vector<Box> words;
            bool joined = false;
            for (const LayoutRun& run : line.runs) {
                if (run.blank || run.glyphs.isNull()) {
                    joined = false;
                    continue;
                }
                Box box{p.x + run.x, p.x + run.x + run.width};
                if (ink) {
                    const Drawing::RectF bounds = run.glyphs->getInkBounds();
                    box = Box{p.x + run.x + bounds.x, p.x + run.x + bounds.x + bounds.width};
                }
                if (joined) {
                    words.back().left = std::min(words.back().left, box.left);
                    words.back().right = std::max(words.back().right, box.right);
                } else {
                    words.push_back(box);
                }
                joined = true;
            }
            lines.push_back(words);
        }
    }
    return lines;
}

}  // namespace

TEST(ParagraphDevices, PdfWordsLandWhereTheLayoutSays) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    const std::string folder = DeviceTests::freshFolder("paragraph-pdf");
    const std::string path = folder + "/paragraph.pdf";
    drawPage(SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(path)));
    int status = 0;
    const std::string html = DeviceTests::runCommand("pdftotext -bbox '" + path + "' -", status);
    ASSERT_EQ(status, 0);
    // In the order of the content, the words come in the order of the text.
    const std::string raw = DeviceTests::runCommand("pdftotext -raw '" + path + "' -", status);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);
    const auto words = [](std::string text) {
        // A hyphen that ends a line joins the halves of the word.
        for (std::size_t at = text.find("-\n"); at != std::string::npos; at = text.find("-\n")) {
            text.erase(at, 2);
        }
        std::string cleaned;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "\xE2\x80") == 0 && i + 2 < text.size() &&
                (static_cast<unsigned char>(text[i + 2]) & 0xF8) == 0xA8) {
                i += 2;  // the embedding marks pdftotext adds, U+202A to U+202E
            } else if (text[i] != ',' && text[i] != '.' && text[i] != ';') {
                cleaned += text[i] == '\n' || text[i] == '\f' ? ' ' : text[i];
            }
        }
        std::vector<std::string> out;
        std::istringstream in(cleaned);
        for (std::string word; in >> word;) {
            out.push_back(word);
        }
        return out;
    };
    std::string logical;
    for (const Placed& p : paragraphs()) {
        logical += p.text.toUTF8() + " ";
    }
    EXPECT_EQ(words(raw), words(logical));
    // pdftotext's words grouped into lines by their bottoms, top to bottom.
    std::vector<std::pair<double, Box>> found;
    for (std::size_t at = html.find("<word "); at != std::string::npos;
         at = html.find("<word ", at + 1)) {
        const auto value = [&](const char* name) {
            const std::size_t from = html.find(std::string(name) + "=\"", at) + strlen(name) + 2;
            return std::stod(html.substr(from, html.find('"', from) - from));
        };
        found.push_back({value("yMax"), Box{value("xMin"), value("xMax")}});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first - 0.5; });
    std::vector<std::vector<Box>> lines;
    double lastY = -1;
    for (const auto& word : found) {
        if (lines.empty() || word.first > lastY + 0.5) {
            lines.emplace_back();
        }
        lastY = word.first;
        lines.back().push_back(word.second);
    }
    for (std::vector<Box>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const Box& a, const Box& b) { return a.left < b.left; });
    }
    const std::vector<std::vector<Box>> expected = layoutWords(false);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        ASSERT_EQ(lines[i].size(), expected[i].size());
        for (std::size_t w = 0; w < lines[i].size(); ++w) {
            EXPECT_NEAR(lines[i][w].left, expected[i][w].left, 0.01);
            EXPECT_NEAR(lines[i][w].right, expected[i][w].right, 0.01);
        }
    }
}

TEST(ParagraphDevices, PngAndSvgInkLandsWhereTheLayoutSays) {
    const double scale = 600.0 / 72;
    const std::string folder = DeviceTests::freshFolder("paragraph-raster");
    const std::vector<std::string> pages = FontTest::rasterPages600(folder, drawPage);
    ASSERT_FALSE(pages.empty());
    std::vector<std::pair<double, double>> bands;
    for (const Placed& p : paragraphs()) {
        for (const LayoutLine& line : p.layout->getLines()) {
            bands.emplace_back(p.y + line.top, p.y + line.top + line.height);
        }
    }
    const std::vector<std::vector<Box>> expected = layoutWords(true);
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        DeviceTests::DecodedPng decoded;
        ASSERT_TRUE(DeviceTests::decodePng(page, decoded));
        for (std::size_t i = 0; i < bands.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            // Stretches of inked columns in the line's band, apart where a gap is wider than
            // two points.
            std::vector<Box> words;
            int lastInk = -1000;
            for (int x = 0; x < decoded.width; ++x) {
                bool ink = false;
                for (int y = static_cast<int>(bands[i].first * scale);
                     y < static_cast<int>(bands[i].second * scale) && y < decoded.height && !ink;
                     ++y) {
                    ink = decoded.at(x, y)[0] < 128;
                }
                if (!ink) {
                    continue;
                }
                if (x - lastInk > 2 * scale) {
                    words.push_back(Box{x / scale, (x + 1) / scale});
                }
                words.back().right = (x + 1) / scale;
                lastInk = x;
            }
            // Each word's inked stretches span the word's ink, and none lies outside a word.
            const double pixel = 1 / scale;
            std::size_t claimed = 0;
            for (const Box& word : expected[i]) {
                Box ink{1e9, -1e9};
                for (const Box& stretch : words) {
                    if (stretch.left >= word.left - pixel && stretch.right <= word.right + pixel) {
                        ink.left = std::min(ink.left, stretch.left);
                        ink.right = std::max(ink.right, stretch.right);
                        ++claimed;
                    }
                }
                EXPECT_NEAR(ink.left, word.left, pixel);
                EXPECT_NEAR(ink.right, word.right, pixel);
            }
            EXPECT_EQ(claimed, words.size());
        }
    }
    std::filesystem::remove_all(folder);
}
