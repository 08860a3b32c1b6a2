#include "drawing/text/Font.h"

#include "core/Exception.h"

namespace Drawing {

using Core::String;

namespace {

String withoutQuotes(const String& family) {
    return family.replaceAll("'", "").replaceAll("\"", "");
}

bool isFamilyList(const String& family) {
    return family.split(",", true).size() >= 2;
}

}  // namespace

Font::Font()
    : fontSize(0), fontStyle(FontStyleNormal), fontWeight(FontWeightNormal), composed(false) {
    updateHashKey();
}

Font::Font(const String& family, float size)
    : fontFamily(withoutQuotes(family)),
      fontSize(size),
      fontStyle(FontStyleNormal),
      fontWeight(FontWeightNormal),
      composed(false) {
    updateHashKey();
}

Font::Font(const String& family, bool bold, bool italic, float size)
    : fontFamily(withoutQuotes(family)),
      fontSize(size),
      fontStyle(italic ? FontStyleItalic : FontStyleNormal),
      fontWeight(bold ? FontWeightBold : FontWeightNormal),
      // The list test sees the family with its quotes, as the caller wrote it.
      composed(isFamilyList(family)) {
    updateHashKey();
}

Font::Font(const Core::SmartPtr<Font>& other)
    : fontSize(0), fontStyle(FontStyleNormal), fontWeight(FontWeightNormal), composed(false) {
    if (other.isNull()) {
        CORE_THROW(Core::NullPointerException("Font: no font to copy"), "Font");
    }
    fontFamily = withoutQuotes(other->fontFamily);
    fontSize = other->fontSize;
    fontStyle = other->fontStyle;
    fontWeight = other->fontWeight;
    composed = other->composed;
    updateHashKey();
}

void Font::setFontFamily(const String& family) {
    fontFamily = family;
    composed = isFamilyList(family);
    updateHashKey();
}

// The size takes no part in the key, which therefore stays as it is.
void Font::setFontSize(float size) {
    fontSize = size;
}

void Font::setFontStyle(FontStyle style) {
    fontStyle = style;
    updateHashKey();
}

void Font::setFontWeight(FontWeight weight) {
    fontWeight = weight;
    updateHashKey();
}

// Computed when the font changes rather than on first use: a font is shared by every thread
// that draws with it, and a getter that fills a cache would be a write those threads race on.
void Font::updateHashKey() {
    String key(fontWeight == FontWeightBold ? "B" : "-");
    key += String(fontStyle == FontStyleItalic ? "I" : "-");
    key += fontFamily;
    hashKey = key.toUpper();
}

bool Font::familyMatches(const String& name) const {
    if (composed) {
        return false;
    }
    const int comma = name.find(",");
    if (comma < 0) {
        return name.compare(fontFamily) == 0;
    }
    // "Arial," still names one family; anything after the comma makes it a list.
    if (comma == name.length() - 1) {
        return name.subString(0, comma - 1).compare(fontFamily) == 0;
    }
    return false;
}

bool Font::operator==(const Font& other) const {
    return fontFamily.compare(other.fontFamily) == 0 && fontStyle == other.fontStyle &&
           fontWeight == other.fontWeight && fontSize == other.fontSize;
}

}  // namespace Drawing
