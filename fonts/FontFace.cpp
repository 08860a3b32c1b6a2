// FontFace: FreeType checks the bytes and reads the names; HarfBuzz, which sanitises every
// table it reads, serves glyphs, advances and extents from then on.
#include "fonts/FontFace.h"

#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/MD5MessageDigest.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <utility>

namespace Fonts {

namespace {

// Turns font bytes, read from a file or handed over, into a face ready for shaping. FreeType runs
// first and only inside the constructor: it accepts or rejects the bytes and supplies names, style
// flags and units per em. HarfBuzz then opens the same bytes and answers the later glyph, advance
// and extents queries. It reads them in place, so `data` must stay unchanged while its objects
// live.
const char* const kSource = "FontFace";

[[noreturn]] void fail(const std::string& message) {
    CORE_THROW(Core::Exception(Core::String(message)), kSource);
}

std::string describe(const std::string& path) {
    return path.empty() ? std::string("font bytes") : "font file " + path;
}

// Owns the FreeType objects for the duration of the check.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        // The face goes first, since closing the library also frees the faces still open in it.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

}  // namespace

Core::SmartPtr<FontFace> FontFace::fromFile(const std::string& path, int index) {
    Core::ByteArray bytes;
    // Only the read is inside the try, so the constructor's own complaints about the content reach
    // the caller unwrapped.
    try {
        bytes = Core::ByteArray::loadFromUrl(Core::String(path));
    } catch (const Core::Exception& e) {
        fail("FontFace::fromFile: cannot read font file " + path + ": " + e.getMessage().toUTF8());
    }
    return Core::SmartPtr<FontFace>(new FontFace(std::move(bytes), index, path));
}

Core::SmartPtr<FontFace> FontFace::fromBytes(const Core::ByteArray& bytes, int index) {
    return Core::SmartPtr<FontFace>(new FontFace(bytes, index, std::string()));
}

FontFace::FontFace(Core::ByteArray bytes, int faceIndex, std::string filePath)
    : data(std::move(bytes)),
      index(faceIndex),
      path(std::move(filePath)),
      bold(false),
      italic(false),
      unitsPerEm(0),
      glyphCount(0),
      hbFace(nullptr),
      hbFont(nullptr) {
    const std::string what = describe(path);
    if (index < 0) {
        fail("FontFace: face index " + std::to_string(index) + " of " + what + " is negative");
    }
    if (data.empty()) {
        fail("FontFace: " + what + " is empty");
    }
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) {
        fail("FontFace: FreeType could not start");
    }
    if (FT_New_Memory_Face(ft.library, data.ptr(), static_cast<FT_Long>(data.size()), index,
                           &ft.face) != 0) {
        fail("FontFace: " + what + " is not a font, or has no face " + std::to_string(index));
    }
    // Bitmap-only faces stop here. The range also keeps the units per em above zero, which code
    // that divides by it relies on.
    if (!FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM < 16 || ft.face->units_per_EM > 16384) {
        fail("FontFace: " + what + " has no scalable outlines");
    }
    unitsPerEm = ft.face->units_per_EM;
    bold = (ft.face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    italic = (ft.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    familyName = Core::String(ft.face->family_name != nullptr ? ft.face->family_name : "");
    styleName = Core::String(ft.face->style_name != nullptr ? ft.face->style_name : "");
    const char* postScript = FT_Get_Postscript_Name(ft.face);
    if (postScript != nullptr) {
        postScriptName = Core::String(postScript);
    } else {
        postScriptName = familyName.replaceAll(" ", "");
    }

    // The blob borrows `data`, which outlives it: the face is destroyed first.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.ptr()),
                                     static_cast<unsigned int>(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hbFace = hb_face_create(blob, static_cast<unsigned int>(index));
    hb_blob_destroy(blob);
    glyphCount = static_cast<int>(hb_face_get_glyph_count(hbFace));
    // HarfBuzz reports unreadable tables through default values and not as an error, so a face
    // without glyphs, or with an em unlike FreeType's, gives them away: an unreadable head table
    // reads as 1000 units.
    if (glyphCount <= 0 || hb_face_get_upem(hbFace) != static_cast<unsigned int>(unitsPerEm)) {
        // The destructor does not run when the constructor throws, so the face is released by
        // hand; `ft` frees itself.
        hb_face_destroy(hbFace);
        fail("FontFace: " + what + " is cut short or damaged: its glyph tables are unreadable");
    }
    hb_face_make_immutable(hbFace);
    // A new font's scale is the face's units per em, so results come out in font units: an advance
    // of 600 in a 1000-unit em is returned as 600.
    hbFont = hb_font_create(hbFace);
    hb_font_make_immutable(hbFont);

    if (path.empty()) {
        Core::MD5MessageDigest md5;
        // The digest covers all the bytes, so two loads of the same bytes share it and the index
        // tells a collection's faces apart.
        md5.update(data);
        key = "memory:" + Core::Encoder::encodeBase64(md5.digest()).toUTF8() + "#" +
              std::to_string(index);
    } else {
        key = path + "#" + std::to_string(index);
    }
}

FontFace::~FontFace() {
    // Both objects go before `data`, which they read and which is destroyed after this body.
    hb_font_destroy(hbFont);
    hb_face_destroy(hbFace);
}

// The resolver takes 0 as "character missing". With 500 glyphs, id 499 passes and a mapping to 500
// gives 0.
uint32_t FontFace::getGlyph(char32_t codepoint) const {
    hb_codepoint_t glyph = 0;
    // A damaged character map may name glyphs the face does not have.
    if (!hb_font_get_nominal_glyph(hbFont, codepoint, &glyph) ||
        glyph >= static_cast<hb_codepoint_t>(glyphCount)) {
        return 0;
    }
    return glyph;
}

int32_t FontFace::getAdvance(uint32_t glyph) const {
    return hb_font_get_glyph_h_advance(hbFont, glyph);
}

bool FontFace::getExtents(uint32_t glyph, GlyphExtents& extents) const {
    hb_glyph_extents_t e;
    extents = GlyphExtents();
    if (!hb_font_get_glyph_extents(hbFont, glyph, &e) || e.width == 0 || e.height == 0) {
        return false;
    }
    // HarfBuzz gives the top-left bearing and a negative height for outlines going down.
    const int32_t x0 = e.x_bearing;
    // With a left bearing of 50, width 500, top 700 and height -710, the box is x 50 to 550 and y
    // -10 to 700. Ordering each pair below also covers the opposite signs.
    const int32_t x1 = e.x_bearing + e.width;
    const int32_t y0 = e.y_bearing + e.height;
    const int32_t y1 = e.y_bearing;
    extents.xMin = x0 < x1 ? x0 : x1;
    extents.xMax = x0 < x1 ? x1 : x0;
    extents.yMin = y0 < y1 ? y0 : y1;
    extents.yMax = y0 < y1 ? y1 : y0;
    return true;
}

}  // namespace Fonts
