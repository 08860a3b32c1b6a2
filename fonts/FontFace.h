// FontFace: one face of a font file (or of font bytes in memory), opened once and shared by the
// resolver, the shaper, the devices and the subsetter. Immutable after it is made, so any
// thread may shape with it.
#ifndef FONTS_FONTFACE_H
#define FONTS_FONTFACE_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include <cstdint>
#include <string>

struct hb_face_t;
struct hb_font_t;

namespace Fonts {

/// Ink box of a glyph in font units, y growing upwards as in the font.
struct GlyphExtents {
    int32_t xMin = 0;
    int32_t yMin = 0;
    int32_t xMax = 0;
    int32_t yMax = 0;
};

/// A face validated by FreeType and loaded into HarfBuzz. Glyph ids are the face's own.
class FontFace : public Core::Object {
public:
    /// Face `index` of the font file at `path`. Throws `Core::Exception` when the file cannot
    /// be read or holds no such face.
    static Core::SmartPtr<FontFace> fromFile(const std::string& path, int index);
    /// Face `index` of font bytes (copied). Throws `Core::Exception` when they are not a font,
    /// are cut short before the tables a face needs, or hold no such face.
    static Core::SmartPtr<FontFace> fromBytes(const Core::ByteArray& bytes, int index);
    ~FontFace() override;

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// The file the face came from; empty for bytes in memory.
    const std::string& getPath() const { return path; }
    int getIndex() const { return index; }
    /// "path#index", or "memory:" and a digest of the bytes: equal keys, equal faces.
    const std::string& getKey() const { return key; }
    const Core::String& getFamilyName() const { return familyName; }
    const Core::String& getStyleName() const { return styleName; }
    /// The PostScript name; the family without spaces when the face has none.
    const Core::String& getPostScriptName() const { return postScriptName; }
    bool isBold() const { return bold; }
    bool isItalic() const { return italic; }
    /// Font units per em, 16 to 16384.
    int getUnitsPerEm() const { return unitsPerEm; }
    int getGlyphCount() const { return glyphCount; }
    /// The whole font file (every face of a collection), as the face was opened from it.
    const Core::ByteArray& getData() const { return data; }

    /// The face's glyph for `codepoint`, or 0 (.notdef) when it has none or its character map
    /// names a glyph past the face's last.
    uint32_t getGlyph(char32_t codepoint) const;
    /// Horizontal advance of `glyph` in font units.
    int32_t getAdvance(uint32_t glyph) const;
    /// The ink box of `glyph`; false (and an empty box) for a glyph without outline.
    bool getExtents(uint32_t glyph, GlyphExtents& extents) const;

    /// For code that calls HarfBuzz itself: the face and a font at a scale of one unit per
    /// font unit. They live as long as this object.
    hb_face_t* getHarfBuzzFace() const { return hbFace; }
    hb_font_t* getHarfBuzzFont() const { return hbFont; }

private:
    FontFace(Core::ByteArray bytes, int faceIndex, std::string filePath);

    Core::ByteArray data;
    int index;
    std::string path;
    std::string key;
    Core::String familyName;
    Core::String styleName;
    Core::String postScriptName;
    bool bold;
    bool italic;
    int unitsPerEm;
    int glyphCount;
    hb_face_t* hbFace;
    hb_font_t* hbFont;
};

}  // namespace Fonts

#endif  // FONTS_FONTFACE_H
