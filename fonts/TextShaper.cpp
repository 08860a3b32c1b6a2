// TextShaper: itemises the text into (script, face) sub-runs, shapes each with HarfBuzz over
// the whole text as context, and lays the glyphs out in user units. The cache sits in front.
#include "fonts/TextShaper.h"

#include "core/Exception.h"

#include "fonts/BidiOrder.h"
#include "fonts/internal/ShapedRunFront.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <fribidi.h>
#include <hb.h>
#include <string>
#include <vector>

namespace Fonts {

namespace {

const char* const kSource = "TextShaper";
// The text a thread's lookup key keeps room for between runs.
const std::size_t kKeptKeyUnits = 4096;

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
    // Bidi embedding level: odd levels run right to left.
    uint8_t level;
};

// A stretch of text shaped in one go: one face, one script, one bidi level.
struct Item {
    uint32_t start;
    uint32_t end;
    hb_script_t script;
    uint32_t face;
    uint8_t level;
};

bool isNeutral(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// UTF-16 to code points; an unpaired surrogate becomes U+FFFD, as HarfBuzz reads it too.
void decode(const std::u16string& units, std::vector<Character>& chars) {
    chars.clear();
    chars.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const char32_t u = units[i];
        chars.emplace_back();
        Character& c = chars.back();
        c.codepoint = u;
        c.start = static_cast<uint32_t>(i);
        c.units = 1;
        c.script = HB_SCRIPT_COMMON;
        c.face = 0;
        c.level = 0;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c.codepoint = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            c.units = 2;
        } else if (u >= 0xD800 && u < 0xE000) {
            c.codepoint = 0xFFFD;
        }
        i += c.units;
    }
}

// Neutral characters take the script of the strong character before them, or, at the start,
// of the first strong one after.
void assignScripts(std::vector<Character>& chars) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    hb_script_t last = HB_SCRIPT_INVALID;
    for (Character& c : chars) {
        // ASCII answers without a call: letters are Latin, the rest is common to all scripts.
        const char32_t lower = c.codepoint | 0x20;
        const hb_script_t script = c.codepoint >= 0x80 ? hb_unicode_script(unicode, c.codepoint)
                                   : lower >= 'a' && lower <= 'z' ? HB_SCRIPT_LATIN
                                                                  : HB_SCRIPT_COMMON;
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

// Bidi levels by the Unicode algorithm, the paragraph direction taken from the first strong
// character (left to right without one). Neutrals between runs, such as the space in
// "shalom world", so resolve to the direction around them and not to the run before them.
void assignLevels(std::vector<Character>& chars) {
    static thread_local std::vector<FriBidiChar> codepoints;
    static thread_local std::vector<FriBidiCharType> types;
    static thread_local std::vector<FriBidiBracketType> brackets;
    static thread_local std::vector<FriBidiLevel> levels;
    const std::size_t n = chars.size();
    codepoints.resize(n);
    bool rightToLeft = false;
    for (std::size_t i = 0; i < n; ++i) {
        codepoints[i] = chars[i].codepoint;
        rightToLeft = rightToLeft || chars[i].codepoint >= 0x590;
    }
    if (!rightToLeft || n == 0) {
        // Nothing before U+0590 is right to left or an embedding control: all level 0.
        return;
    }
    types.resize(n);
    brackets.resize(n);
    levels.resize(n);
    const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(n);
    fribidi_get_bidi_types(codepoints.data(), length, types.data());
    fribidi_get_bracket_types(codepoints.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        chars[i].level = static_cast<uint8_t>(levels[i]);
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

uint64_t nextSerial() {
    static std::atomic<uint64_t> counter(0);
    return ++counter;
}

}  // namespace

TextShaper::TextShaper(const Core::SmartPtr<FontResolver>& newResolver, std::size_t cacheBudget)
    : serial(nextSerial()), resolver(newResolver), cache(cacheBudget) {
    if (resolver.isNull()) {
        CORE_THROW(Core::NullPointerException("TextShaper: no font resolver given"), kSource);
    }
}

const Core::SmartPtr<TextShaper>& TextShaper::shared() {
    // Every paragraph takes a reference, from every thread.
    static const Core::SmartPtr<TextShaper> instance(Core::keptForProcess(new TextShaper()));
    return instance;
}

Core::SmartPtr<ShapedRun> TextShaper::shape(const Core::String& text,
                                            const Drawing::Font& font,
                                            float extent) {
    const double size = std::fabs(static_cast<double>(font.getFontSize()));
    checkSize(size, "shape");
    const float fitted = fits(extent) ? extent : 0;
    internal::ShapedRunFront& front = internal::ShapedRunFront::local();
    if (const Core::SmartPtr<ShapedRun>* mine = front.find(serial, font, text.units16(), fitted)) {
        cache.countCopyHit();
        return *mine;
    }
    Core::SmartPtr<FontFace> face = resolver->resolve(font);
    // The key is built in this thread's own, whose strings keep their storage from run to
    // run, and copied only into the cache.
    static thread_local ShapedRunKey key;
    key.face = face->getKey();
    key.text = text.units16();
    key.size = static_cast<float>(size);
    key.extent = fitted;
    key.weight = font.getFontWeight();
    key.style = font.getFontStyle();
    Core::SmartPtr<ShapedRunCache::Lease> lease;
    Core::SmartPtr<ShapedRun> run = cache.find(key, &lease);
    if (run.isNull()) {
        run = shapeWith(text, font, std::move(face), size, extent);
        lease = cache.insert(key, run);
    } else if (internal::ShapedRunFront::keeps(*run)) {
        // This thread's own copy from now on: another thread's run is shared with every
        // thread, and so is its count.
        run = run->clone();
    }
    front.insert(serial, font, text.units16(), fitted, run, lease);
    if (key.text.capacity() > kKeptKeyUnits) {
        // One very long run does not pin its memory to the thread.
        std::u16string().swap(key.text);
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

namespace {

// Gives each character the face it is shaped with: the font's own when it has the character,
// else the face before it when that has it, else a fallback face found for it. Marks and
// controls stay with the face before them, so a base and its marks shape together.
void assignFaces(std::vector<Character>& chars,
                 const Drawing::Font& font,
                 FontResolver& resolver,
                 std::vector<Core::SmartPtr<FontFace>>& faces) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const FontFace& primary = *faces[0];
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
        c.face = 0;
        if (attached) {
            c.face = previous;
        } else if (primary.getGlyph(c.codepoint) != 0) {
            c.face = 0;
        } else if (previous != 0 && faces[previous]->getGlyph(c.codepoint) != 0) {
            c.face = previous;
        } else {
            const Core::SmartPtr<FontFace> fallback = resolver.resolveFallback(font, c.codepoint);
            if (fallback.isNull() || fallback.get() == &primary) {
                continue;
            }
            std::size_t f = 1;
            while (f < faces.size() && faces[f].get() != fallback.get()) {
                ++f;
            }
            if (f == faces.size()) {
                faces.push_back(fallback);
            }
            c.face = static_cast<uint32_t>(f);
        }
    }
}

struct Layout {
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedSegment> segments;
    // Where the pen ends, in full precision.
    double width = 0;
    // The sum of the glyphs' advances as stored, which is the run's width.
    double advances = 0;
    bool missing = false;
};

// Shapes each run of characters of one face and one script, over the whole text as context,
// and lays the glyphs out one after the other in user units.
Layout layOut(const std::u16string& units,
              const std::vector<Item>& items,
              const std::vector<Core::SmartPtr<FontFace>>& faces,
              double size) {
    static thread_local ThreadBuffer threadBuffer;
    Layout out;
    out.glyphs.reserve(units.size());
    out.segments.reserve(items.size());
    double penY = 0;
    const uint16_t* utf16 = reinterpret_cast<const uint16_t*>(units.data());
    for (const Item& item : items) {
        const FontFace& face = *faces[item.face];
        const uint32_t begin = item.start;
        const uint32_t end = item.end;
        hb_buffer_t* buffer = threadBuffer.get();
        hb_buffer_add_utf16(buffer, utf16, static_cast<int>(units.size()), begin,
                            static_cast<int>(end - begin));
        // The direction is the bidi level's, never the script's: digits and Latin inside
        // Hebrew stay left to right, and brackets in a right-to-left item are mirrored.
        if (!isNeutral(item.script)) {
            hb_buffer_set_script(buffer, item.script);
        }
        hb_buffer_set_direction(buffer,
                                (item.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face.getHarfBuzzFont(), buffer, nullptr, 0);

        ShapedSegment segment;
        segment.firstGlyph = static_cast<uint32_t>(out.glyphs.size());
        segment.textStart = begin;
        segment.textLength = end - begin;
        segment.face = item.face;
        segment.rightToLeft = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const double scale = size / face.getUnitsPerEm();
        const uint32_t glyphCount = static_cast<uint32_t>(face.getGlyphCount());
        // Sized first and filled in place: clearing the new glyphs at once costs less than
        // adding them one by one with a capacity check each, or copying them in.
        const std::size_t first = out.glyphs.size();
        out.glyphs.resize(first + count);
        ShapedGlyph* const laid = out.glyphs.data() + first;
        double penX = out.width;
        double advances = out.advances;
        float baseline = static_cast<float>(penY);
        bool missing = false;
        for (unsigned int g = 0; g < count; ++g) {
            const hb_glyph_info_t& info = infos[g];
            const hb_glyph_position_t& position = positions[g];
            // Devices draw only glyphs the face has; a damaged face may map past its last.
            const uint32_t id = info.codepoint < glyphCount ? info.codepoint : 0;
            missing = missing || id == 0;
            const double xAdvance = position.x_advance * scale;
            const float xOffset = static_cast<float>(position.x_offset * scale);
            // Filled field by field: a glyph assembled aside and copied in stalls on every copy.
            ShapedGlyph& glyph = laid[g];
            glyph.glyphId = id;
            glyph.face = item.face;
            glyph.cluster = info.cluster;
            glyph.x = static_cast<float>(penX + xOffset);
            glyph.xAdvance = static_cast<float>(xAdvance);
            glyph.xOffset = xOffset;
            advances += glyph.xAdvance;
            penX += xAdvance;
            if (position.y_offset == 0 && position.y_advance == 0) {
                // Most glyphs: on the pen's baseline, nothing to scale.
                glyph.y = baseline;
                glyph.yAdvance = 0;
                glyph.yOffset = 0;
            } else {
                // Font units grow upwards, the page downwards.
                glyph.yOffset = static_cast<float>(-position.y_offset * scale);
                glyph.yAdvance = static_cast<float>(-position.y_advance * scale);
                glyph.y = static_cast<float>(penY + glyph.yOffset);
                penY -= position.y_advance * scale;
                baseline = static_cast<float>(penY);
            }
        }
        out.width = penX;
        out.advances = advances;
        out.missing = out.missing || missing;
        segment.glyphCount = count;
        out.segments.push_back(segment);
    }
    return out;
}

// Runs of characters with the same face, script and bidi level, in drawing order.
void itemize(const std::vector<Character>& chars, std::vector<Item>& items) {
    items.clear();
    for (const Character& c : chars) {
        if (items.empty() || items.back().face != c.face || items.back().script != c.script ||
            items.back().level != c.level) {
            items.push_back(Item{c.start, c.start, c.script, c.face, c.level});
        }
        items.back().end = c.start + c.units;
    }
    reorderByLevels(items, [](const Item& item) { return item.level; });
}

// Plain ASCII, the common case, is one item without looking at each character twice: Latin
// when it has a letter, else common to all scripts.
bool itemizeAscii(const std::u16string& units, std::vector<Item>& items) {
    // Without early exits, so that the compiler vectorises the loop.
    unsigned int all = 0;
    unsigned int letter = 0;
    for (char16_t u : units) {
        all |= u;
        letter |= static_cast<uint16_t>((u | 0x20) - u'a') < 26 ? 1u : 0u;
    }
    if (all >= 0x80) {
        return false;
    }
    items.clear();
    if (!units.empty()) {
        items.push_back(Item{0, static_cast<uint32_t>(units.size()),
                             letter != 0 ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON, 0, 0});
    }
    return true;
}

}  // namespace

Core::SmartPtr<ShapedRun> TextShaper::shapeWith(const Core::String& text,
                                                const Drawing::Font& font,
                                                Core::SmartPtr<FontFace> primary,
                                                double size,
                                                float extent) {
    const std::u16string& units = text.units16();
    // Scratch space of this thread, kept between runs.
    static thread_local std::vector<Character> chars;
    static thread_local std::vector<Item> items;
    const bool ascii = itemizeAscii(units, items);
    if (!ascii) {
        decode(units, chars);
        assignScripts(chars);
        assignLevels(chars);
        itemize(chars, items);
    }
    // Most runs need no fallback: shaped with the font's face first, they are looked at
    // character by character only when a glyph came out as .notdef.
    std::vector<Core::SmartPtr<FontFace>> faces;
    faces.push_back(std::move(primary));
    Layout layout = layOut(units, items, faces, size);
    if (layout.missing) {
        if (ascii) {
            decode(units, chars);
            assignScripts(chars);
        }
        assignFaces(chars, font, *resolver, faces);
        if (faces.size() > 1) {
            itemize(chars, items);
            layout = layOut(units, items, faces, size);
        }
    }

    double horizontalScale = 1;
    if (fits(extent) && layout.width > 0) {
        horizontalScale = extent / layout.width;
        layout.advances = 0;
        for (ShapedGlyph& g : layout.glyphs) {
            g.x = static_cast<float>(g.x * horizontalScale);
            g.xAdvance = static_cast<float>(g.xAdvance * horizontalScale);
            g.xOffset = static_cast<float>(g.xOffset * horizontalScale);
            layout.advances += g.xAdvance;
        }
    }
    return Core::SmartPtr<ShapedRun>(new ShapedRun(text, size, horizontalScale, layout.advances,
                                                   std::move(layout.glyphs),
                                                   std::move(layout.segments), std::move(faces)));
}

}  // namespace Fonts
