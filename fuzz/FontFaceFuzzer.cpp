// Opens fuzzed bytes as a face: they are refused with the library's exception, or the face
// answers glyph, advance, extent and metric questions, shapes text and subsets without
// reading outside the bytes.
#include "fonts/FontFace.h"

#include "core/ByteArray.h"
#include "core/SmartPtr.h"

#include "FuzzSupport.h"
#include "fonts/FontMetrics.h"
#include "fonts/FontSubsetter.h"

#include <cmath>
#include <hb.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    if (size < 1) {
        return 0;
    }
    // The first byte picks the face of a collection; the rest are the font's bytes.
    const int index = data[0] % 4;
    const Core::ByteArray bytes(data + 1, size - 1);
    Fuzz::tolerateLibraryExceptions([&] {
        const Core::SmartPtr<Fonts::FontFace> face = Fonts::FontFace::fromBytes(bytes, index);
        FUZZ_CHECK(face->getGlyphCount() > 0);
        FUZZ_CHECK(face->getUnitsPerEm() >= 16 && face->getUnitsPerEm() <= 16384);
        Fonts::FontSubsetter subsetter(face);
        for (char32_t c : std::u32string(U"Aa0 ffi\u00E9\u05D0\u65E5")) {
            const uint32_t glyph = face->getGlyph(c);
            FUZZ_CHECK(glyph < static_cast<uint32_t>(face->getGlyphCount()) || glyph == 0);
            face->getAdvance(glyph);
            Fonts::GlyphExtents extents;
            if (face->getExtents(glyph, extents)) {
                FUZZ_CHECK(extents.xMin <= extents.xMax && extents.yMin <= extents.yMax);
            }
            subsetter.addGlyph(glyph, Core::String(std::u16string(1, static_cast<char16_t>(c))));
        }
        const Fonts::FontMetrics metrics = Fonts::FontMetrics::of(*face, 12);
        FUZZ_CHECK(std::isfinite(metrics.getLineHeight()));

        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, "office AVATAR", -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(face->getHarfBuzzFont(), buffer, nullptr, 0);
        hb_buffer_destroy(buffer);

        const Fonts::FontSubset subset = subsetter.subset(index % 2 == 0);
        for (const auto& entry : subset.glyphMap) {
            (void)entry;
        }
    });
    return 0;
}
