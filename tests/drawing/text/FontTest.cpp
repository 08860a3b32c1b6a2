/*
 * Pins down how a font treats its family text and which fields feed its key, its matching and its
 * equality. Quote removal and list detection depend on the way in: the two-argument constructor
 * only strips quotes, the four-argument one does both, and setFontFamily only detects lists. The
 * key is cached on first use, so setters that change a part of it have to clear it. Equality and
 * key differ on purpose in the tests: size and letter case count for the first only.
 */
#include "drawing/text/Font.h"

#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Core::String;
using Drawing::Font;

// A family is composed when splitting it at commas leaves more than one nonempty part. The flag is
// set only by the constructors and setter that look for lists, so the same text can give either
// result.
TEST(Font, ConstructorsRemoveQuotesAndDetectListsBeforeRemoval) {
    struct Case {
        const char* name;
        Font font;
        const char* family;
        bool composed;
        Font::FontWeight weight;
        Font::FontStyle style;
    };
    const Case kCases[] = {
        {"two-argument, single quotes", Font("'Times New Roman'", 12), "Times New Roman", false,
         Font::FontWeightNormal, Font::FontStyleNormal},
        {"two-argument does not detect lists", Font("Arial,Helvetica", 12), "Arial,Helvetica",
         false, Font::FontWeightNormal, Font::FontStyleNormal},
        {"four-argument, quoted list", Font("\"Arial\", Helvetica", true, false, 10),
         "Arial, Helvetica", true, Font::FontWeightBold, Font::FontStyleNormal},
        {"four-argument, one family", Font("'Arial'", false, true, 10), "Arial", false,
         Font::FontWeightNormal, Font::FontStyleItalic},
        // Empty parts are dropped before counting, so a trailing comma is not a list.
        {"four-argument, trailing comma", Font("Arial,", false, false, 10), "Arial,", false,
         Font::FontWeightNormal, Font::FontStyleNormal},
        {"four-argument, quotes around a comma", Font("'a',\"b\"", false, false, 10), "a,b", true,
         Font::FontWeightNormal, Font::FontStyleNormal},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.getFontFamily().toUTF8(), c.family);
        EXPECT_EQ(c.font.isComposed(), c.composed);
        EXPECT_EQ(c.font.getFontWeight(), c.weight);
        EXPECT_EQ(c.font.getFontStyle(), c.style);
    }
}

TEST(Font, DefaultIsEmptyNormalAndSizeZero) {
    const Font font;
    EXPECT_TRUE(font.getFontFamily().empty());
    EXPECT_EQ(font.getFontSize(), 0.0f);
    EXPECT_EQ(font.getFontStyle(), Font::FontStyleNormal);
    EXPECT_EQ(font.getFontWeight(), Font::FontWeightNormal);
    EXPECT_FALSE(font.isComposed());
    // Weight and style each take one character, "-" when normal, and the empty family adds
    // nothing.
    EXPECT_EQ(font.getHashKey().toUTF8(), "--");
}

TEST(Font, CopyFromPointerRemovesQuotesAgainAndRecomputesKey) {
    SmartPtr<Font> source(new Font("Arial", true, false, 9));
    source->setFontFamily("'Arial', Helvetica");  // kept with its quotes
    // Reading the key here caches it in the source before the copy is made. The copy must still
    // build its own, because its family has lost the quotes.
    const String sourceKey = source->getHashKey();
    const Font copy(source);
    EXPECT_EQ(copy.getFontFamily().toUTF8(), "Arial, Helvetica");
    EXPECT_TRUE(copy.isComposed());
    EXPECT_EQ(copy.getFontSize(), 9.0f);
    EXPECT_EQ(copy.getFontWeight(), Font::FontWeightBold);
    EXPECT_EQ(sourceKey.toUTF8(), "B-'ARIAL', HELVETICA");
    EXPECT_EQ(copy.getHashKey().toUTF8(), "B-ARIAL, HELVETICA");

    // The constructor reads its fields from the source, so a null pointer is refused with an
    // exception.
    EXPECT_THROW(Font(SmartPtr<Font>()), Core::NullPointerException);
}

TEST(Font, MemberwiseCopyKeepsCachedKeyAndNotTheCount) {
    SmartPtr<Font> source(new Font("Arial", true, false, 9));
    // Fills the cache first, so that the copy and the assignment below are made from a font that
    // already has a key.
    EXPECT_EQ(source->getHashKey().toUTF8(), "B-ARIAL");
    SmartPtr<Font> copy(new Font(*source));
    // The count is not part of the copied value; only the new pointer is counted.
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getHashKey().toUTF8(), "B-ARIAL");
    EXPECT_TRUE(*copy == *source);

    SmartPtr<Font> assigned(new Font());
    *assigned = *source;
    EXPECT_EQ(assigned->getRefCount(), 1);
    EXPECT_EQ(assigned->getFontFamily().toUTF8(), "Arial");
    EXPECT_EQ(assigned->getHashKey().toUTF8(), "B-ARIAL");
}

TEST(Font, HashKeyIsWeightStyleFamilyUpperCasedAndCleared) {
    Font font("Arial", true, false, 12);
    EXPECT_EQ(font.getHashKey().toUTF8(), "B-ARIAL");
    font.setFontStyle(Font::FontStyleItalic);
    EXPECT_EQ(font.getHashKey().toUTF8(), "BIARIAL");
    font.setFontSize(30);
    // The size is not in the key, so fonts that differ only in size share one.
    EXPECT_EQ(font.getHashKey().toUTF8(), "BIARIAL");
    font.setFontWeight(Font::FontWeightNormal);
    EXPECT_EQ(font.getHashKey().toUTF8(), "-IARIAL");
    font.setFontFamily("Times");
    EXPECT_EQ(font.getHashKey().toUTF8(), "-ITIMES");

    // Weights other than bold are written as "-".
    font.setFontWeight(static_cast<Font::FontWeight>(7));
    EXPECT_EQ(font.getHashKey().toUTF8(), "-ITIMES");
}

// The flag follows the latest family in both directions: "A,B" sets it and "A" clears it again.
TEST(Font, SetFontFamilyDetectsListsEachTime) {
    Font font("A", 10);
    font.setFontFamily("A,B");
    EXPECT_TRUE(font.isComposed());
    font.setFontFamily("A");
    EXPECT_FALSE(font.isComposed());
    font.setFontFamily("\"A\"");
    // The setter keeps quotes, unlike the constructors.
    EXPECT_EQ(font.getFontFamily().toUTF8(), "\"A\"");
}

// A request matches when it is the family exactly, or the family followed by a single comma.
// Nothing is trimmed, unquoted or folded in case.
TEST(Font, FamilyMatches) {
    struct Case {
        const char* name;
        Font font;
        const char* request;
        bool matches;
    };
    // Lists fail on either side. A request for "Arial,Helvetica" is refused even by an uncomposed
    // font with that very text, and a composed font does not answer to its first name. With an
    // empty family, "," is simply the name plus the one allowed comma.
    const Case kCases[] = {
        {"same name", Font("Arial", 10), "Arial", true},
        {"one trailing comma", Font("Arial", 10), "Arial,", true},
        {"list of names", Font("Arial", 10), "Arial,Helvetica", false},
        {"comma then space", Font("Arial", 10), "Arial, ", false},
        {"case differs", Font("Arial", 10), "arial", false},
        {"no trimming", Font("Arial", 10), " Arial", false},
        {"quotes are not removed", Font("Arial", 10), "'Arial'", false},
        {"uncomposed list family, same text", Font("Arial,Helvetica", 10), "Arial,Helvetica",
         false},
        {"composed font, first name", Font("Arial,Helvetica", false, false, 10), "Arial", false},
        {"composed font, whole text", Font("Arial,Helvetica", false, false, 10), "Arial,Helvetica",
         false},
        {"empty family, lone comma", Font("", 10), ",", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.font.familyMatches(c.request), c.matches);
    }
}

// Each unequal row changes one field of the base font. Quotes are gone by the time fonts are
// compared, so 'Arial' equals Arial, while ARIAL does not, although the upper-cased key would be
// the same.
TEST(Font, EqualityComparesFamilyStyleWeightAndExactSize) {
    const Font base("Arial", true, false, 10);
    struct Case {
        const char* name;
        Font other;
        bool equal;
    };
    const Case kCases[] = {
        {"same", Font("Arial", true, false, 10), true},
        {"same after quote removal", Font("'Arial'", true, false, 10), true},
        {"size", Font("Arial", true, false, 10.5f), false},
        {"weight", Font("Arial", false, false, 10), false},
        {"style", Font("Arial", true, true, 10), false},
        {"family case", Font("ARIAL", true, false, 10), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
    }
    // Size takes no part in the key.
    EXPECT_EQ(base.getHashKey(), Font("Arial", true, false, 10.5f).getHashKey());

    // The composed flag takes no part in equality.
    Font listed("a,b", 10);
    // Same text, size, weight and style as the font above, but built by the constructor that
    // detects lists, so only the composed flag differs.
    Font composed("a,b", false, false, 10);
    EXPECT_FALSE(listed.isComposed());
    EXPECT_TRUE(composed.isComposed());
    EXPECT_TRUE(listed == composed);
}
