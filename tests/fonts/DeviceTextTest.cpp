// Text drawn by the Cairo device lands where the shaper says: PDF word boxes read back with
// pdftotext, and the last inked column of PNG pages, with the static layer reused and not.
#include "drawing/render/VDPContextScope.h"

#include "FontTestSupport.h"
#include "devices/cairo/CairoOutputContext.h"
#include "fonts/TextShaper.h"
#include "tests/devices/DeviceTestSupport.h"
#include "tests/devices/PngDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using Core::SmartPtr;
using Devices::CairoOutputContext;
using Drawing::Font;

namespace {

struct Line {
    const char* text;
    Font font;
    float x;
    float y;
};

std::vector<Line> lines() {
    return {
        {"page 300", Font("DejaVu Sans", true, false, 9), 50, 20},
        {"Total amount 1,234.56", Font("DejaVu Serif", 11), 30, 40},
        {"AVATAR office", Font("DejaVu Sans", 14), 20, 64},
        {"Mixed 合計 text", Font("DejaVu Sans", 10), 40, 84},
    };
}

// A folder of this process only: test programs of several builds may run at once.
std::string processFolder(const std::string& name) {
    return DeviceTests::freshFolder(name + "-" + std::to_string(getpid()));
}

// Draws every line once per page, as static content when `vdp` is set, so later pages place
// the layer recorded on the first.
void drawPages(const SmartPtr<CairoOutputContext>& device, bool vdp, int pages) {
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
    if (vdp) {
        context->enableVDP(0);
    }
    for (int page = 0; page < pages; ++page) {
        context->startPage(Drawing::SizeF(300, 100));
        {
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
            context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
            for (const Line& line : lines()) {
                context->setFont(SmartPtr<Font>(new Font(line.font)));
                context->drawText(line.text, -1, line.x, line.y, 0, false);
            }
        }
        context->endPage();
    }
    context->endDocument();
}

}  // namespace

// Cairo's PDF writer rounds glyph widths to whole thousandths of an em and skips position
// corrections under three thousandths, so a PDF viewer's pen drifts from the exact positions
// by up to that much per glyph; the page is the same with the static layer reused or not.
TEST(DeviceText, PdfWordsEndWhereTheShaperSays) {
    if (!DeviceTests::haveTool("pdftotext")) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    struct Box {
        double first = 1e9;
        double last = -1e9;
        std::string text;
    };
    std::vector<Box> boxes[2];
    for (bool vdp : {false, true}) {
        const std::string folder = processFolder(vdp ? "text-pdf-vdp" : "text-pdf");
        const std::string path = folder + "/text.pdf";
        SmartPtr<CairoOutputContext> device(
            new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
        drawPages(device, vdp, 2);
        int status = 0;
        // The second page: with reuse on, it only places the layer recorded on the first.
        const std::string html =
            DeviceTests::runCommand("pdftotext -f 2 -l 2 -bbox '" + path + "' -", status);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(status, 0);
        for (const Line& line : lines()) {
            Box box;
            std::size_t from = 0;
            std::string word;
            while (FontTest::nextBetween(html, "<word ", "</word>", from, word)) {
                // The line's words are those whose box holds its baseline.
                const std::string tag = " " + word.substr(0, word.find('>'));
                const double bottom = std::stod(FontTest::attributeValues(tag, "yMax").at(0));
                if (bottom > line.y && bottom < line.y + line.font.getFontSize()) {
                    box.first = std::min(box.first,
                                         std::stod(FontTest::attributeValues(tag, "xMin").at(0)));
                    box.last =
                        std::max(box.last, std::stod(FontTest::attributeValues(tag, "xMax").at(0)));
                    box.text += (box.text.empty() ? "" : " ") + word.substr(word.find('>') + 1);
                }
            }
            boxes[vdp].push_back(box);
        }
    }
    const std::vector<Line> all = lines();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Line& line = all[i];
        SCOPED_TRACE(line.text);
        const SmartPtr<Fonts::ShapedRun> run =
            Fonts::TextShaper::shared()->shape(line.text, line.font);
        const double drift = line.font.getFontSize() * (0.0005 * run->getGlyphs().size() + 0.003);
        for (const std::vector<Box>& mode : boxes) {
            const Box& box = mode[i];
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
    const Line line{"Hill", Font("DejaVu Sans", 12), 10.3f, 20};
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
