// Font: the face text is drawn with (family, size, style, weight), its hash key and family
// matching. Fonts are shared objects; the render context hands the current one to devices.
#ifndef DRAWING_FONT_H
#define DRAWING_FONT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"

#include <cstdint>

namespace Drawing {

/// A font request. The family may be a comma-separated list ("composed"); such a font matches
/// no single family.
class DRAWING_API Font : public Core::Object {
public:
    enum FontStyle : int32_t {
        FontStyleNormal = 0,
        /// Written as "I" in the hash key.
        FontStyleItalic = 1,
    };

    enum FontWeight : int32_t {
        FontWeightNormal = 2,
        /// Written as "B" in the hash key.
        FontWeightBold = 4,
    };

    /// Empty family, size 0, normal style and weight.
    Font();
    /// Removes every "'" and "\"" from `family`. A list of families is not detected here.
    Font(const Core::String& family, float size);
    /// Composed when `family` (before its quotes are removed) splits at "," into two or more
    /// non-empty parts; then removes every "'" and "\"" from the stored family.
    Font(const Core::String& family, bool bold, bool italic, float size);
    /// Copies family (removing quotes again), size, style, weight and the composed flag of
    /// `other`; the hash key is computed afresh. Throws `NullPointerException` when empty.
    explicit Font(const Core::SmartPtr<Font>& other);

    Core::String getFontFamily() const { return fontFamily; }
    /// Stores `family` as it stands (quotes kept) and detects a list in it.
    void setFontFamily(const Core::String& family);
    float getFontSize() const { return fontSize; }
    void setFontSize(float size);
    FontStyle getFontStyle() const { return fontStyle; }
    void setFontStyle(FontStyle style);
    FontWeight getFontWeight() const { return fontWeight; }
    void setFontWeight(FontWeight weight);
    /// True when the family is a list of two or more names.
    bool isComposed() const { return composed; }

    /// "B" or "-" for the weight, "I" or "-" for the style, then the family, all upper-cased;
    /// the size takes no part. Kept up to date by the constructors and setters, so reading it
    /// writes nothing and many threads may read one font at once; the reference lives as long
    /// as the font is not changed.
    const Core::String& getHashKey() const { return hashKey; }

    /// False for a composed font. Otherwise `name` must equal the family exactly; a `name`
    /// ending in its only comma is compared without it, and a list of names never matches.
    bool familyMatches(const Core::String& name) const;

    /// Same family, style, weight and exactly the same size; the composed flag and the cached
    /// key take no part.
    bool operator==(const Font& other) const;
    bool operator!=(const Font& other) const { return !(*this == other); }

private:
    void updateHashKey();

    Core::String fontFamily;
    float fontSize;
    FontStyle fontStyle;
    FontWeight fontWeight;
    Core::String hashKey;
    bool composed;
};

}  // namespace Drawing

#endif  // DRAWING_FONT_H
