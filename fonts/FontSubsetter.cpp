// FontSubsetter: HarfBuzz's subsetter with a plan, whose glyph map tells writers where every
// glyph went. Hinting stays: rasterisers of the embedding document may use it.
#include "fonts/FontSubsetter.h"

#include "core/Exception.h"

#include <hb-subset.h>
#include <hb.h>

namespace Fonts {

namespace {

const char* const kSource = "FontSubsetter";

}  // namespace

FontSubsetter::FontSubsetter(const Core::SmartPtr<FontFace>& newFace) : face(newFace) {
    if (face.isNull()) {
        CORE_THROW(Core::NullPointerException("FontSubsetter: no face given"), kSource);
    }
}

void FontSubsetter::addGlyph(uint32_t glyph, const Core::String& text) {
    if (glyph >= static_cast<uint32_t>(face->getGlyphCount())) {
        return;
    }
    glyphTexts.emplace(glyph, text);
}

void FontSubsetter::addRun(const ShapedRun& run) {
    const std::vector<ShapedGlyph>& glyphs = run.getGlyphs();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (run.getFaces()[glyphs[i].face].get() == face.get()) {
            addGlyph(glyphs[i].glyphId, run.getClusterText(i));
        }
    }
}

FontSubset FontSubsetter::subset(bool retainGlyphIds) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input == nullptr) {
        CORE_THROW(Core::Exception("FontSubsetter::subset: out of memory"), kSource);
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (const auto& entry : glyphTexts) {
        hb_set_add(glyphs, entry.first);
    }
    // The characters stay mapped too, so a viewer that shapes the embedded font itself (an
    // SVG file's) finds the same glyphs; writers that address glyph ids ignore the cmap.
    hb_set_t* characters = hb_subset_input_unicode_set(input);
    hb_buffer_t* decoder = hb_buffer_create();
    for (const auto& entry : glyphTexts) {
        // A buffer not yet shaped holds the text's code points.
        hb_buffer_clear_contents(decoder);
        hb_buffer_add_utf16(decoder, reinterpret_cast<const uint16_t*>(entry.second.data()),
                            entry.second.length(), 0, entry.second.length());
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(decoder, &count);
        for (unsigned int i = 0; i < count; ++i) {
            hb_set_add(characters, infos[i].codepoint);
        }
    }
    hb_buffer_destroy(decoder);
    hb_subset_input_set_flags(
        input, retainGlyphIds ? HB_SUBSET_FLAGS_RETAIN_GIDS : HB_SUBSET_FLAGS_DEFAULT);
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face->getHarfBuzzFace(), input);
    hb_subset_input_destroy(input);
    if (plan == nullptr) {
        CORE_THROW(Core::Exception("FontSubsetter::subset: HarfBuzz cannot plan a subset of " +
                                   face->getKey()),
                   kSource);
    }
    hb_face_t* result = hb_subset_plan_execute_or_fail(plan);
    if (result == nullptr) {
        hb_subset_plan_destroy(plan);
        CORE_THROW(
            Core::Exception("FontSubsetter::subset: HarfBuzz cannot subset " + face->getKey()),
            kSource);
    }
    FontSubset out;
    const hb_map_t* mapping = hb_subset_plan_old_to_new_glyph_mapping(plan);
    out.glyphMap.emplace(0, hb_map_get(mapping, 0));
    for (const auto& entry : glyphTexts) {
        out.glyphMap.emplace(entry.first, hb_map_get(mapping, entry.first));
    }
    hb_blob_t* blob = hb_face_reference_blob(result);
    unsigned int length = 0;
    const char* bytes = hb_blob_get_data(blob, &length);
    out.data = Core::ByteArray(reinterpret_cast<const uint8_t*>(bytes), length);
    hb_blob_destroy(blob);
    hb_face_destroy(result);
    hb_subset_plan_destroy(plan);
    return out;
}

}  // namespace Fonts
