// The SVG device writes each cluster at the shaper's position in the face it was shaped with,
// and can embed subsets of those faces.
#include "devices/svg/SvgOutputContext.h"
#include "fonts/TextShaper.h"

#include "tests/devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Core::SmartPtr;
using Devices::SvgOutputContext;
using Drawing::Font;

namespace {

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

std::vector<double> numbers(const std::string& list) {
    std::vector<double> values;
    std::istringstream in(list);
    for (double v; in >> v;) {
        values.push_back(v);
    }
    return values;
}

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
    const std::regex x(" x=\"([-0-9. ]+)\"");
    for (std::sregex_iterator it(page.begin(), page.end(), x), end; it != end; ++it) {
        for (double v : numbers((*it)[1])) {
            written.push_back(v);
        }
    }
    ASSERT_EQ(written.size(), run->getGlyphs().size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_NEAR(written[i], 20 + run->getGlyphs()[i].x, 1e-3) << "glyph " << i;
    }
    EXPECT_NE(page.find(">ffi</tspan>"), std::string::npos);
    EXPECT_NE(page.find("font-family=\"&apos;DejaVu Sans&apos;\""), std::string::npos);
}

TEST(SvgText, FallbackFaceAndFitAreWritten) {
    const std::string page = drawPage(Font("DejaVu Sans", 10), u"Sum 合計", false, 150);
    EXPECT_NE(page.find("font-family=\"&apos;WenQuanYi Micro Hei&apos;\">合計</tspan>"),
              std::string::npos);
    // Fitted: a horizontal scale about x = 20.
    const std::regex scale("matrix\\(([0-9.]+) 0 0 1 (-?[0-9.]+) 0\\)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, scale));
    const double s = std::stod(m[1]);
    EXPECT_NEAR(20 * s + std::stod(m[2]), 20, 1e-3);
    EXPECT_GT(s, 1);
}

TEST(SvgText, EmbeddedSubsetsHoldTheGlyphsDrawn) {
    EXPECT_EQ(drawPage(Font("DejaVu Sans", 10), u"plain", false).find("@font-face"),
              std::string::npos);
    const std::string page = drawPage(Font("DejaVu Sans", 10), u"Sum 合計", true);
    const std::regex face(
        "@font-face\\{font-family:'(drawing-font-[0-9]+)';src:url\\(data:font/ttf;base64,([^)]+)\\)\\}");
    std::vector<SmartPtr<Fonts::FontFace>> subsets;
    for (std::sregex_iterator it(page.begin(), page.end(), face), end; it != end; ++it) {
        const std::vector<uint8_t> bytes = decodeBase64((*it)[2]);
        subsets.push_back(Fonts::FontFace::fromBytes(Core::ByteArray(bytes.data(), bytes.size()), 0));
        EXPECT_NE(page.find("&apos;" + (*it)[1].str() + "&apos;, &apos;"), std::string::npos);
    }
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_NE(subsets[0]->getGlyph(U'S'), 0u);
    EXPECT_EQ(subsets[0]->getGlyph(U'Q'), 0u);  // only what was drawn
    EXPECT_NE(subsets[1]->getGlyph(U'合'), 0u);
    EXPECT_LT(subsets[1]->getData().size(), 10000u);
}
