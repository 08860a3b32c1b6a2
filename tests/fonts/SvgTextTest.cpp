// The SVG device writes each cluster at the shaper's position in the face it was shaped with,
// and can embed subsets of those faces.
#include "FontTestSupport.h"
#include "devices/svg/SvgOutputContext.h"
#include "fonts/TextShaper.h"
#include "tests/devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using Core::SmartPtr;
using Devices::SvgOutputContext;
using Drawing::Font;

namespace {

// Draws one text at x = 20, y = 50 and returns the finished page's markup. The font and fill are
// set before the text that uses them, and the page is ended before its text is read. An extent of
// 0 leaves the text at its natural width.
std::string drawPage(const Font& font, const char16_t* text, bool embed, float extent = 0) {
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(""));
    device->setFontEmbedding(embed);
    device->startPage(Drawing::SizeF(300, 100));
    device->setFont(SmartPtr<Font>(new Font(font)));
    device->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
    device->drawText(Core::String(text), -1, 20, 50, extent, false);
    device->endPage();
    return device->getPageTexts()[0];
}

// Reads numbers separated by white space and stops at the first thing that is not one: "20 27.5"
// gives two values, while "20,27.5" gives only 20.
std::vector<double> numbers(const std::string& list) {
    std::vector<double> values;
    std::istringstream in(list);
    for (double v; in >> v;) {
        values.push_back(v);
    }
    return values;
}

// Each character adds six bits, and a byte is taken from the top as soon as eight are waiting.
// "QUI=" gives A after two characters, with 4 bits left, and B after the third, with 2 left. The
// first character outside the alphabet ends the data, so padding or the rest of a CSS rule may
// follow it.
std::vector<uint8_t> decodeBase64(const std::string& text) {
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const std::size_t v = kDigits.find(c);
        if (v == std::string::npos) {
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

}  // namespace

TEST(SvgText, ClustersSitAtTheShapedPositions) {
    const Font font("DejaVu Sans", 12);
    const std::string page = drawPage(font, u"AVATAR office", false);
    SmartPtr<Fonts::ShapedRun> run = Fonts::TextShaper::shared()->shape("AVATAR office", font);
    // Every x written, in order, is the pen position of a cluster: kerned AVATAR, then the
    // ligature alone in its span so that the viewer forms it again.
    std::vector<double> written;
    for (const std::string& list : FontTest::attributeValues(page, "x")) {
        for (double v : numbers(list)) {
            written.push_back(v);
        }
    }
    // One x for each glyph, spaces included; the loop below relies on equal sizes to pair them by
    // index.
    ASSERT_EQ(written.size(), run->getGlyphs().size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_NEAR(written[i], 20 + run->getGlyphs()[i].x, 1e-3) << "glyph " << i;
    }
    EXPECT_NE(page.find(">ffi</tspan>"), std::string::npos);
    // The family name is quoted inside the attribute, so its quotes appear as XML entities.
    EXPECT_NE(page.find("font-family=\"&apos;DejaVu Sans&apos;\""), std::string::npos);
}

TEST(SvgText, FallbackFaceAndFitAreWritten) {
    const std::string page = drawPage(Font("DejaVu Sans", 10), u"Sum 合計", false, 150);
    EXPECT_NE(page.find("font-family=\"&apos;WenQuanYi Micro Hei&apos;\">合計</tspan>"),
              std::string::npos);
    // Fitted: a horizontal scale about x = 20.
    std::size_t from = 0;
    std::string matrix;
    ASSERT_TRUE(FontTest::nextBetween(page, "matrix(", ")", from, matrix));
    const std::vector<double> m = numbers(matrix);
    ASSERT_EQ(m.size(), 6u);
    // In matrix(a b c d e f) x becomes a * x + e when c is 0, so x = 20 must map to itself: a
    // scale of 2 would need e = -20. The checks below want a wider text at unchanged height.
    EXPECT_NEAR(20 * m[0] + m[4], 20, 1e-3);
    EXPECT_GT(m[0], 1);
    EXPECT_EQ(m[3], 1);
}

TEST(SvgText, EmbeddedSubsetsHoldTheGlyphsDrawn) {
    EXPECT_EQ(drawPage(Font("DejaVu Sans", 10), u"plain", false).find("@font-face"),
              std::string::npos);
    const std::string page = drawPage(Font("DejaVu Sans", 10), u"Sum 合計", true);
    std::vector<SmartPtr<Fonts::FontFace>> subsets;
    std::size_t from = 0;
    std::string rule;
    // Each pass takes one rule and moves from past it. Base64 has no closing brace, so the font
    // data cannot end a rule early. The rule starts right after the opening quote, which is why
    // the family name is everything up to the next quote.
    while (FontTest::nextBetween(page, "@font-face{font-family:'", "}", from, rule)) {
        const std::string family = rule.substr(0, rule.find('\''));
        const std::string data = "src:url(data:font/ttf;base64,";
        ASSERT_NE(rule.find(data), std::string::npos);
        const std::vector<uint8_t> bytes = decodeBase64(rule.substr(rule.find(data) + data.size()));
        subsets.push_back(
            Fonts::FontFace::fromBytes(Core::ByteArray(bytes.data(), bytes.size()), 0));
        // The embedded family comes first in the list, with another family after it for viewers
        // that do not load the subset.
        EXPECT_NE(page.find("&apos;" + family + "&apos;, &apos;"), std::string::npos);
    }
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_NE(subsets[0]->getGlyph(U'S'), 0u);
    EXPECT_EQ(subsets[0]->getGlyph(U'Q'), 0u);  // only what was drawn
    EXPECT_NE(subsets[1]->getGlyph(U'合'), 0u);
    EXPECT_LT(subsets[1]->getData().size(), 10000u);
}
