// CairoText: Cairo faces opened through fontconfig from the shaper's font files, and shaped
// segments as Cairo glyphs and text clusters.
#include "devices/cairo/CairoText.h"

#include "core/String.h"

#include "fonts/FontFace.h"
#include "fonts/ShapedRun.h"

#include <algorithm>
#include <cairo-ft.h>
#include <iterator>
#include <utility>

namespace Devices {

namespace {

// A long word is lowered by turns every this many glyphs too (see kCairoPdfNudge).
const int kCairoPdfPiece = 32;

// A cluster's text as Cairo takes it. Cairo refuses noncharacters (U+FDD0 to U+FDEF and the
// last two code points of every plane) as invalid UTF-8 and leaves the context in error, so
// they go as U+FFFD: the glyphs are drawn all the same.
std::string clusterUtf8(std::u16string units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            if ((c & 0xFFFE) == 0xFFFE) {
                units.replace(i, 2, 1, u'\uFFFD');
            } else {
                ++i;
            }
        } else if ((u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE) {
            units[i] = u'\uFFFD';
        }
    }
    return Core::String(units).toUTF8();
}

}  // namespace

CairoFaces::~CairoFaces() {
    for (auto& entry : faces) {
        cairo_font_face_destroy(entry.second);
    }
}

cairo_font_face_t* CairoFaces::get(const Fonts::FontFace& face) {
    const auto found = faces.find(face.getKey());
    if (found != faces.end()) {
        return found->second;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face.getPath().c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, face.getIndex());
    cairo_font_face_t* created = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    faces.emplace(face.getKey(), created);
    return created;
}

CairoGlyphs cairoGlyphs(const Fonts::ShapedRun& run,
                        const Fonts::ShapedSegment& segment,
                        double x,
                        double y,
                        double nudge) {
    CairoGlyphs out;
    const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
    const std::u16string& units = run.getText().units16();
    // Consecutive glyphs of one cluster, in drawing order.
    std::vector<std::pair<uint32_t, int>> groups;
    bool raised = false;
    int piece = 0;
    for (uint32_t i = segment.firstGlyph; i < segment.firstGlyph + segment.glyphCount; ++i) {
        const Fonts::ShapedGlyph& g = glyphs[i];
        const bool space = g.cluster < units.size() && units[g.cluster] == u' ';
        if (nudge != 0 && !space &&
            (++piece > kCairoPdfPiece ||
             (i > segment.firstGlyph && groups.back().first != g.cluster &&
              units[groups.back().first] == u' '))) {
            raised = !raised;
            piece = 1;
        }
        out.glyphs.push_back(cairo_glyph_t{g.glyphId, x + g.x, y + g.y + (raised ? nudge : 0)});
        if (groups.empty() || groups.back().first != g.cluster) {
            groups.emplace_back(g.cluster, 1);
        } else {
            ++groups.back().second;
        }
    }
    // Each cluster's text runs to the next cluster start; the first also takes any text before
    // it. The text is in logical order, the clusters in drawing order (backwards for RTL).
    std::map<uint32_t, int> bytes;
    for (const auto& group : groups) {
        bytes.emplace(group.first, 0);
    }
    if (bytes.size() != groups.size()) {
        // A cluster split by another: no clean mapping, so the glyphs go without text.
        out.clusters.clear();
        return out;
    }
    const std::u16string& text = run.getText().units16();
    const uint32_t end = segment.textStart + segment.textLength;
    for (auto it = bytes.begin(); it != bytes.end(); ++it) {
        const uint32_t from = it == bytes.begin() ? segment.textStart : it->first;
        const auto next = std::next(it);
        const uint32_t to = next == bytes.end() ? end : next->first;
        const std::string piece = clusterUtf8(text.substr(from, to > from ? to - from : 0));
        it->second = static_cast<int>(piece.size());
        out.utf8 += piece;
    }
    for (const auto& group : groups) {
        out.clusters.push_back(cairo_text_cluster_t{bytes[group.first], group.second});
    }
    if (segment.rightToLeft) {
        // Backward clusters follow the text forwards and the glyphs from the last one back,
        // so the first cluster is the one drawn rightmost.
        std::reverse(out.clusters.begin(), out.clusters.end());
        out.flags = CAIRO_TEXT_CLUSTER_FLAG_BACKWARD;
    }
    return out;
}

void cairoSetTextOptions(cairo_t* cr) {
    // Unhinted metrics everywhere, recording surfaces included, so that Cairo's own glyph
    // widths (the PDF's /Widths) agree with the shaper's advances; outlines hinted only
    // vertically, so that no stem moves sideways from where the shaper put its glyph.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void cairoShowGlyphs(cairo_t* cr, const CairoGlyphs& g) {
    if (g.clusters.empty()) {
        cairo_show_glyphs(cr, g.glyphs.data(), static_cast<int>(g.glyphs.size()));
    } else {
        cairo_show_text_glyphs(cr, g.utf8.data(), static_cast<int>(g.utf8.size()), g.glyphs.data(),
                               static_cast<int>(g.glyphs.size()), g.clusters.data(),
                               static_cast<int>(g.clusters.size()), g.flags);
    }
}

}  // namespace Devices
