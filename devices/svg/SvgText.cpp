// SvgText: text as SVG elements. With the fonts module, each cluster sits where the shared
// shaper put it, and the faces used can be embedded as subsets; without it, the run is one
// <text> the viewer lays out, fitted to its extent.
#include "devices/svg/SvgText.h"

#include "core/Encoder.h"
#include "drawing/text/Font.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/svg/SvgSyntax.h"
#if DRAWING_SVG_SHAPED_TEXT
#include "fonts/TextShaper.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Devices {

using Core::SmartPtr;
using Internal::escapeXml;

void SvgText::setEmbedding(bool newEmbed) {
    embed = newEmbed;
}

#if DRAWING_SVG_SHAPED_TEXT

Fonts::FontSubsetter& SvgText::subsetterOf(const Core::SmartPtr<Fonts::FontFace>& face) {
    auto found = faceIndex.find(face->getKey());
    if (found == faceIndex.end()) {
        found = faceIndex.emplace(face->getKey(), subsetters.size()).first;
        subsetters.emplace_back(face);
    }
    return subsetters[found->second];
}

std::string SvgText::fontAttributes(const Core::SmartPtr<Fonts::FontFace>& face) {
    std::string family = "'" + face->getFamilyName().replaceAll("'", "").toUTF8() + "'";
    if (embed) {
        subsetterOf(face);
        family = "'drawing-font-" + std::to_string(faceIndex[face->getKey()] + 1) + "', " + family;
    }
    std::string text = " font-family=\"" + escapeXml(family) + "\"";
    if (face->isBold()) {
        text += " font-weight=\"bold\"";
    }
    if (face->isItalic()) {
        text += " font-style=\"italic\"";
    }
    return text;
}

std::string SvgText::embeddedFonts() const {
    if (!embed || subsetters.empty()) {
        return std::string();
    }
    std::string style = "<style>\n";
    for (std::size_t i = 0; i < subsetters.size(); ++i) {
        const Fonts::FontSubsetter& subsetter = subsetters[i];
        const Fonts::FontSubset subset = subsetter.subset(false);
        const bool cff = subset.data.size() >= 4 && std::memcmp(subset.data.ptr(), "OTTO", 4) == 0;
        style += "@font-face{font-family:'drawing-font-" + std::to_string(i + 1) + "';";
        style += subsetter.getFace()->isBold() ? "font-weight:bold;" : "";
        style += subsetter.getFace()->isItalic() ? "font-style:italic;" : "";
        style += std::string("src:url(data:font/") + (cff ? "otf" : "ttf") + ";base64," +
                 Core::Encoder::encodeBase64(subset.data).toUTF8() + ")}\n";
    }
    return style + "</style>\n";
}

// Chunks of text positioned character by character: a character shaped as one glyph joins the
// chunk before it; a ligature, a mark or a surrogate pair is a chunk of its own, so the viewer
// shapes it whole. A right-to-left segment is one chunk placed at its left end, so that viewers
// join its letters: a position per character would cut it apart.
std::vector<SvgText::Chunk> SvgText::chunksOf(const Fonts::ShapedRun& shaped, float x, float y) {
    const std::vector<Fonts::ShapedGlyph>& glyphs = shaped.getGlyphs();
    const double scale = shaped.getHorizontalScale();
    std::vector<Chunk> chunks;
    for (const Fonts::ShapedSegment& segment : shaped.getSegments()) {
        if (embed) {
            subsetterOf(shaped.getFaces()[segment.face]).addRun(shaped);
        }
        const uint32_t end = segment.firstGlyph + segment.glyphCount;
        if (segment.rightToLeft && segment.glyphCount > 0) {
            const Fonts::ShapedGlyph& g = glyphs[segment.firstGlyph];
            // Right-to-left marks at both ends keep the segment's neutrals (a closing space or
            // "!") right to left too, where the viewer's own bidi would move them.
            const Core::String marked =
                Core::String(u"\u200F") +
                shaped.getText().subString(
                    static_cast<int>(segment.textStart),
                    static_cast<int>(segment.textStart + segment.textLength) - 1) +
                Core::String(u"\u200F");
            chunks.push_back(Chunk{marked,
                                   svgNumber(x + (g.x - g.xOffset) / scale),
                                   {svgNumber(y + g.y - g.yOffset)},
                                   segment.face,
                                   false});
            continue;
        }
        for (uint32_t i = segment.firstGlyph; i < end;) {
            uint32_t next = i + 1;
            while (next < end && glyphs[next].cluster == glyphs[i].cluster) {
                ++next;
            }
            const Core::String cluster = shaped.getClusterText(i);
            const bool single = next == i + 1 && cluster.length() == 1;
            // A fitted run is drawn inside a horizontal scale about x: positions go unscaled.
            const Fonts::ShapedGlyph& g = glyphs[i];
            const std::string gx = svgNumber(x + (g.x - g.xOffset) / scale);
            const std::string gy = svgNumber(y + g.y - g.yOffset);
            if (!cluster.empty()) {
                if (chunks.empty() || !chunks.back().open || !single ||
                    chunks.back().face != segment.face) {
                    chunks.push_back(
                        Chunk{Core::String(), std::string(), {}, segment.face, single});
                }
                Chunk& chunk = chunks.back();
                chunk.text += cluster;
                chunk.x += (chunk.x.empty() ? "" : " ") + gx;
                chunk.y.push_back(gy);
            }
            i = next;
        }
    }
    return chunks;
}

bool SvgText::layout(const Core::String& run,
                     const Drawing::Font& font,
                     float x,
                     float y,
                     float extent,
                     std::string& element,
                     std::string& closing) {
    const double size = std::fabs(font.getFontSize());
    if (!(size >= 0.00001) || !std::isfinite(size)) {
        return false;
    }
    // Every cluster at the position the shaper gave it, in the face it was shaped with, so a
    // viewer draws the run as wide as the shaper measured it whatever its own text layout.
    const SmartPtr<Fonts::ShapedRun> shaped = Fonts::TextShaper::shared()->shape(run, font, extent);
    const double scale = shaped->getHorizontalScale();
    const std::vector<Chunk> chunks = chunksOf(*shaped, x, y);
    const auto positions = [](const Chunk& chunk) {
        std::string ys = chunk.y[0];
        const bool level = std::all_of(chunk.y.begin(), chunk.y.end(),
                                       [&](const std::string& v) { return v == chunk.y[0]; });
        for (std::size_t i = 1; !level && i < chunk.y.size(); ++i) {
            ys += " " + chunk.y[i];
        }
        return " x=\"" + chunk.x + "\" y=\"" + ys + "\"";
    };
    const std::string primary = fontAttributes(shaped->getFaces()[0]);
    element = "<text";
    std::string content;
    if (chunks.size() == 1 && chunks[0].face == 0) {
        element += positions(chunks[0]);
        content = escapeXml(chunks[0].text);
    } else {
        for (const Chunk& chunk : chunks) {
            content +=
                "<tspan" + positions(chunk) +
                (chunk.face == 0 ? std::string() : fontAttributes(shaped->getFaces()[chunk.face])) +
                ">" + escapeXml(chunk.text) + "</tspan>";
        }
    }
    element += primary + " font-size=\"" + svgNumber(size) + "\" xml:space=\"preserve\"";
    if (scale == 1) {
        closing = ">" + content + "</text>";
        return true;
    }
    const std::string fitted = "<text transform=\"matrix(" + svgNumber(scale) + " 0 0 1 " +
                               svgNumber(x - x * scale) + " 0)\"" + element.substr(5);
    element = "<g";
    closing = ">" + fitted + ">" + content + "</text></g>";
    return true;
}

#else

bool SvgText::layout(const Core::String& run,
                     const Drawing::Font& font,
                     float x,
                     float y,
                     float extent,
                     std::string& element,
                     std::string& closing) {
    element = "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" font-family=\"" +
              escapeXml(Internal::fontFamily(font)) + "\" font-size=\"" +
              svgNumber(std::fabs(font.getFontSize())) + "\"";
    if (font.getFontWeight() == Drawing::Font::FontWeightBold) {
        element += " font-weight=\"bold\"";
    }
    if (font.getFontStyle() == Drawing::Font::FontStyleItalic) {
        element += " font-style=\"italic\"";
    }
    if (extent > 0 && std::isfinite(extent)) {
        element += " textLength=\"" + svgNumber(extent) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    element += " xml:space=\"preserve\"";
    closing = ">" + escapeXml(run) + "</text>";
    return true;
}

std::string SvgText::embeddedFonts() const {
    return std::string();
}

#endif

}  // namespace Devices
