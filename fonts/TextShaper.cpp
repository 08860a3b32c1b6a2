// TextShaper: itemises the text into (script, face) sub-runs, shapes each with HarfBuzz over
// the whole text as context, and lays the glyphs out in user units. The cache sits in front.
#include "fonts/TextShaper.h"

#include "core/Exception.h"

#include <hb.h>

#include <cmath>
#include <string>
#include <vector>

namespace Fonts {

namespace {

const char* const kSource = "TextShaper";

// One HarfBuzz buffer per thread, reused: creating one per run costs more than some shapes.
class ThreadBuffer {
public:
    ThreadBuffer() : buffer(hb_buffer_create()) {}
    ~ThreadBuffer() { hb_buffer_destroy(buffer); }
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;
    hb_buffer_t* get() {
        hb_buffer_clear_contents(buffer);
        return buffer;
    }

private:
    hb_buffer_t* buffer;
};

struct Character {
    char32_t codepoint;
    uint32_t start;
    uint32_t units;
    hb_script_t script;
    uint32_t face;
};

bool isNeutral(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// UTF-16 to code points; an unpaired surrogate becomes U+FFFD, as HarfBuzz reads it too.
std::vector<Character> decode(const std::u16string& units) {
    std::vector<Character> chars;
    chars.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const char32_t u = units[i];
        Character c{u, static_cast<uint32_t>(i), 1, HB_SCRIPT_COMMON, 0};
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c.codepoint = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            c.units = 2;
        } else if (u >= 0xD800 && u < 0xE000) {
            c.codepoint = 0xFFFD;
        }
        chars.push_back(c);
        i += c.units;
    }
    return chars;
}

// Neutral characters take the script of the strong character before them, or, at the start,
// of the first strong one after.
void assignScripts(std::vector<Character>& chars) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t last = HB_SCRIPT_INVALID;
    for (Character& c : chars) {
        const hb_script_t script = hb_unicode_script(unicode, c.codepoint);
        if (!isNeutral(script)) {
            last = script;
        }
        c.script = isNeutral(script) && last != HB_SCRIPT_INVALID ? last : script;
    }
    hb_script_t next = HB_SCRIPT_INVALID;
    for (auto c = chars.rbegin(); c != chars.rend(); ++c) {
        if (!isNeutral(c->script)) {
            next = c->script;
        } else if (next != HB_SCRIPT_INVALID) {
            c->script = next;
        }
    }
}

void checkSize(double size, const char* operation) {
    if (!(size >= TextShaper::kMinimumFontSize && size <= TextShaper::kMaximumFontSize)) {
        CORE_THROW(Core::Exception(std::string("TextShaper::") + operation + ": font size " +
                                   std::to_string(size) +
                                   " is not usable: it must be a finite number from 0.00001 "
                                   "to 100000"),
                   kSource);
    }
}

bool fits(float extent) {
    return extent > 0 && std::isfinite(extent);
}

}  // namespace

TextShaper::TextShaper(const Core::SmartPtr<FontResolver>& newResolver, std::size_t cacheBudget)
    : resolver(newResolver), cache(cacheBudget) {
    if (resolver.isNull()) {
        CORE_THROW(Core::NullPointerException("TextShaper: no font resolver given"), kSource);
    }
}

const Core::SmartPtr<TextShaper>& TextShaper::shared() {
    static const Core::SmartPtr<TextShaper> instance(new TextShaper());
    return instance;
}

Core::SmartPtr<ShapedRun> TextShaper::shape(const Core::String& text,
                                            const Drawing::Font& font,
                                            float extent) {
    const double size = std::fabs(static_cast<double>(font.getFontSize()));
    checkSize(size, "shape");
    const Core::SmartPtr<FontFace> face = resolver->resolve(font);
    ShapedRunKey key;
    key.face = face->getKey();
    key.text = text.units16();
    key.size = static_cast<float>(size);
    key.extent = fits(extent) ? extent : 0;
    key.weight = font.getFontWeight();
    key.style = font.getFontStyle();
    Core::SmartPtr<ShapedRun> run = cache.find(key);
    if (run.isNull()) {
        run = shapeWith(text, font, face, size, extent);
        cache.insert(key, run);
    }
    return run;
}

Core::SmartPtr<ShapedRun> TextShaper::shapeUncached(const Core::String& text,
                                                    const Drawing::Font& font,
                                                    float extent) {
    const double size = std::fabs(static_cast<double>(font.getFontSize()));
    checkSize(size, "shapeUncached");
    return shapeWith(text, font, resolver->resolve(font), size, extent);
}

FontMetrics TextShaper::getMetrics(const Drawing::Font& font) {
    const double size = std::fabs(static_cast<double>(font.getFontSize()));
    checkSize(size, "getMetrics");
    return FontMetrics::of(*resolver->resolve(font), size);
}

Core::SmartPtr<ShapedRun> TextShaper::shapeWith(const Core::String& text,
                                                const Drawing::Font& font,
                                                const Core::SmartPtr<FontFace>& primary,
                                                double size,
                                                float extent) {
    const std::u16string& units = text.units16();
    std::vector<Character> chars = decode(units);
    assignScripts(chars);

    // Faces: the font's own first, then fallbacks as characters need them. Marks and
    // controls stay with the face before them, so a base and its marks shape together.
    std::vector<Core::SmartPtr<FontFace>> faces{primary};
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        Character& c = chars[i];
        const uint32_t previous = i > 0 ? chars[i - 1].face : 0;
        const hb_unicode_general_category_t category =
            hb_unicode_general_category(unicode, c.codepoint);
        const bool attached = category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
                              category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
                              isControl(c.codepoint);
        if (attached && i > 0) {
            c.face = previous;
        } else if (primary->getGlyph(c.codepoint) != 0 || attached) {
            c.face = 0;
        } else if (previous != 0 && faces[previous]->getGlyph(c.codepoint) != 0) {
            c.face = previous;
        } else {
            const Core::SmartPtr<FontFace> fallback =
                resolver->resolveFallback(font, c.codepoint);
            c.face = 0;
            for (std::size_t f = 0; !fallback.isNull() && f < faces.size(); ++f) {
                if (faces[f].get() == fallback.get()) {
                    c.face = static_cast<uint32_t>(f);
                }
            }
            if (!fallback.isNull() && c.face == 0 && fallback.get() != primary.get()) {
                c.face = static_cast<uint32_t>(faces.size());
                faces.push_back(fallback);
            }
        }
    }

    static thread_local ThreadBuffer threadBuffer;
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedSegment> segments;
    glyphs.reserve(chars.size());
    double penX = 0;
    double penY = 0;
    const uint16_t* utf16 = reinterpret_cast<const uint16_t*>(units.data());
    for (std::size_t first = 0; first < chars.size();) {
        std::size_t last = first + 1;
        while (last < chars.size() && chars[last].face == chars[first].face &&
               chars[last].script == chars[first].script) {
            ++last;
        }
        const FontFace& face = *faces[chars[first].face];
        const uint32_t begin = chars[first].start;
        const uint32_t end = chars[last - 1].start + chars[last - 1].units;
        hb_buffer_t* buffer = threadBuffer.get();
        hb_buffer_add_utf16(buffer, utf16, static_cast<int>(units.size()), begin,
                            static_cast<int>(end - begin));
        if (isNeutral(chars[first].script)) {
            hb_buffer_guess_segment_properties(buffer);
        } else {
            hb_buffer_set_script(buffer, chars[first].script);
            const hb_direction_t direction =
                hb_script_get_horizontal_direction(chars[first].script);
            hb_buffer_set_direction(
                buffer, direction == HB_DIRECTION_INVALID ? HB_DIRECTION_LTR : direction);
            hb_buffer_set_language(buffer, hb_language_get_default());
        }
        hb_shape(face.getHarfBuzzFont(), buffer, nullptr, 0);

        ShapedSegment segment;
        segment.firstGlyph = static_cast<uint32_t>(glyphs.size());
        segment.textStart = begin;
        segment.textLength = end - begin;
        segment.face = chars[first].face;
        segment.rightToLeft = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;

        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = size / face.getUnitsPerEm();
        for (unsigned int g = 0; g < count; ++g) {
            ShapedGlyph glyph;
            glyph.glyphId = infos[g].codepoint;
            glyph.face = chars[first].face;
            glyph.cluster = infos[g].cluster;
            glyph.xAdvance = static_cast<float>(positions[g].x_advance * scale);
            // Font units grow upwards, the page downwards.
            glyph.yAdvance = static_cast<float>(-positions[g].y_advance * scale);
            glyph.xOffset = static_cast<float>(positions[g].x_offset * scale);
            glyph.yOffset = static_cast<float>(-positions[g].y_offset * scale);
            glyph.x = static_cast<float>(penX + glyph.xOffset);
            glyph.y = static_cast<float>(penY + glyph.yOffset);
            penX += positions[g].x_advance * scale;
            penY -= positions[g].y_advance * scale;
            glyphs.push_back(glyph);
        }
        segment.glyphCount = count;
        segments.push_back(segment);
        first = last;
    }

    double horizontalScale = 1;
    if (fits(extent) && penX > 0) {
        horizontalScale = extent / penX;
        for (ShapedGlyph& g : glyphs) {
            g.x = static_cast<float>(g.x * horizontalScale);
            g.xAdvance = static_cast<float>(g.xAdvance * horizontalScale);
            g.xOffset = static_cast<float>(g.xOffset * horizontalScale);
        }
    }
    return Core::SmartPtr<ShapedRun>(
        new ShapedRun(text, size, horizontalScale, std::move(glyphs), std::move(segments), std::move(faces)));
}

}  // namespace Fonts
