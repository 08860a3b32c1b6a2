// FontSubsetter: for writers that embed fonts. Collects the glyphs a document uses from one
// face, with the text each stands for, and makes a subset of the face holding only those.
#ifndef FONTS_FONTSUBSETTER_H
#define FONTS_FONTSUBSETTER_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include "fonts/FontFace.h"
#include "fonts/ShapedRun.h"

#include <cstdint>
#include <map>

namespace Fonts {

/// A subset face: an OpenType (TrueType or CFF) font program, and where each glyph id of the
/// original face went.
struct FontSubset {
    Core::ByteArray data;
    /// Each glyph added (and .notdef) to its id in `data`; with retained ids, to itself.
    std::map<uint32_t, uint32_t> glyphMap;
};

/// One subsetter per face and document. Not thread-safe.
class FontSubsetter {
public:
    /// Throws `Core::NullPointerException` for a null face.
    explicit FontSubsetter(const Core::SmartPtr<FontFace>& face);

    const Core::SmartPtr<FontFace>& getFace() const { return face; }
    /// Adds `glyph` with the text it stands for; the first text given for a glyph stays (a
    /// glyph drawn for several texts can only map back to one). Glyphs outside the face are
    /// ignored.
    void addGlyph(uint32_t glyph, const Core::String& text);
    /// Adds every glyph of `run` drawn with this face, each with its cluster's text.
    void addRun(const ShapedRun& run);
    /// The glyphs added so far and their text (empty for a glyph that stands for none, such as
    /// the second glyph of a cluster): the content of a ToUnicode map.
    const std::map<uint32_t, Core::String>& getGlyphTexts() const { return glyphTexts; }

    /// The subset holding .notdef, the glyphs added, the glyphs of their texts' characters
    /// (kept in its character map) and what composites and substitutions of those need. With
    /// `retainGlyphIds` the glyphs keep their ids, so a writer may use the original ids directly.
    /// Throws `Core::Exception` when the face cannot be subset.
    FontSubset subset(bool retainGlyphIds) const;

private:
    Core::SmartPtr<FontFace> face;
    std::map<uint32_t, Core::String> glyphTexts;
};

}  // namespace Fonts

#endif  // FONTS_FONTSUBSETTER_H
