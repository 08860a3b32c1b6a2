/*
 * Checks the string class, which takes UTF-8 text in and works in UTF-16 code units, so lengths,
 * positions and ordering count units and not characters. The table-driven tests name the failing
 * case with SCOPED_TRACE. Positions are signed: a failed search gives -1, and indexing outside the
 * text throws IndexOutOfBoundsException.
 */
#include "core/String.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

using Core::String;

namespace {

std::vector<std::string> pieces(const Core::Vector<String>& parts) {
    std::vector<std::string> result;
    for (const String& s : parts) {
        result.push_back(s.toUTF8());
    }
    return result;
}

}  // namespace

TEST(String, SplitDropsEmptyPiecesOnlyWithFlag) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* separator;
        bool removeEmpty;
        Pieces expected;
    };
    // Separators are matched from the left: in "a::b:::c" the first two of the three colons are
    // taken and ":c" remains. An empty separator never cuts. Empty text is one empty piece, which
    // the flag then drops.
    const Case kCases[] = {
        {"a;;b;", ";", true, {"a", "b"}},
        {"a;;b;", ";", false, {"a", "", "b", ""}},
        {"", ";", true, {}},
        {"", ";", false, {""}},
        {"abc", ";", true, {"abc"}},
        {";", ";", false, {"", ""}},
        {"a::b:::c", "::", false, {"a", "b", ":c"}},
        {"abc", "", true, {"abc"}},
        {"", "", true, {}},
        {"convert-to-cmyk();resample(300)", ";", true, {"convert-to-cmyk()", "resample(300)"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " by " + c.separator);
        EXPECT_EQ(pieces(String(c.text).split(c.separator, c.removeEmpty)), c.expected);
    }
}

TEST(String, TrimRemovesWhiteSpaceAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // The bytes C2 A0 are the no-break space U+00A0, which counts as white space here; white space
    // between other characters stays.
    const Case kCases[] = {
        {"  a b  ", "a b"},
        {"\r\n\tkey = value\r\n", "key = value"},
        {"\v\f\xC2\xA0x\xC2\xA0", "x"},
        {" \t\r\n ", ""},
        {"", ""},
        {"a\tb", "a\tb"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).trim(), String(c.trimmed));
    }
}

TEST(String, ToUpperMapsSimpleCasesIndependentOfTheLocale) {
    struct Case {
        const char* text;
        const char* upper;
    };
    const Case kCases[] = {
        {"cmyk-Rgb 1.5", "CMYK-RGB 1.5"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // é -> É
        {"\xC3\xBF", "\xC5\xB8"},                    // ÿ -> Ÿ
        {"\xC2\xB5", "\xCE\x9C"},                    // µ -> Greek capital mu
        {"stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F"
         "E"},                                     // ß has no single upper-case letter
        {"\xC3\xB7\xC3\x97", "\xC3\xB7\xC3\x97"},  // ÷ and × are not letters
        {"\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},  // σ and final ς -> Σ
        {"\xD0\xB0\xD1\x8F\xD1\x91", "\xD0\x90\xD0\xAF\xD0\x81"},  // а я ё -> А Я Ё
        {"i", "I"},                                                // never the Turkish dotted İ
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
    };
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the storage that old points
    // to.
    const std::string previous = old != nullptr ? old : "C";
    // If the locale is missing the call fails and changes nothing, so the cases then run under the
    // old one.
    std::setlocale(LC_ALL, "tr_TR.UTF-8");  // used when installed
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String(c.text).toUpper(), String(c.upper));
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(String, FindAndRFind) {
    const String s = "abcabc";
    struct Case {
        const char* needle;
        int from;
        int found;
        int last;
    };
    // The third column is for a search from the given start; the fourth is for rFind over the
    // whole text and so does not depend on the start. An empty needle matches at the start itself,
    // up to the length 6. Starts of 7 and -1 are outside and find nothing; they are not moved into
    // range.
    const Case kCases[] = {
        {"bc", 0, 1, 4}, {"bc", 2, 4, 4}, {"bc", 5, -1, 4}, {"x", 0, -1, -1},       {"", 0, 0, 6},
        {"", 6, 6, 6},   {"a", 7, -1, 3}, {"a", -1, -1, 3}, {"abcabcd", 0, -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.needle) + " from " + std::to_string(c.from));
        EXPECT_EQ(s.find(c.needle, c.from), c.found);
        EXPECT_EQ(s.rFind(c.needle), c.last);
    }
}

TEST(String, SubStringIncludesLastAndChecksBounds) {
    // The last index is included: (1, 3) gives three units. An empty result is therefore written
    // with last one below first, as in (3, 2) or (0, -1).
    const String s = "abcdef";
    EXPECT_EQ(s.subString(1, 3), String("bcd"));
    EXPECT_EQ(s.subString(0, 5), s);
    EXPECT_EQ(s.subString(5, 5), String("f"));
    EXPECT_EQ(s.subString(3, 2), String());
    EXPECT_EQ(String().subString(0, -1), String());
    EXPECT_THROW(s.subString(-1, 2), Core::IndexOutOfBoundsException);
    EXPECT_THROW(s.subString(2, 6), Core::IndexOutOfBoundsException);
    // Index 6 is the length, so even this start is refused.
    EXPECT_THROW(s.subString(6, 6), Core::IndexOutOfBoundsException);
    EXPECT_EQ(s.substringBefore("cd"), String("ab"));
    EXPECT_EQ(s.substringBefore("x"), s);
}

TEST(String, IndexingOutsideThrows) {
    String s = "ab";
    const String& view = s;
    s[1] = u'z';
    EXPECT_EQ(view[1], u'z');
    EXPECT_THROW(s[2], Core::IndexOutOfBoundsException);
    EXPECT_THROW(view[-1], Core::IndexOutOfBoundsException);
    EXPECT_THROW(String()[0], Core::IndexOutOfBoundsException);
}

TEST(String, ReplaceAllReplacesNonOverlappingLeftToRight) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* result;
    };
    // After a match the scan goes on behind it: in "aaa" the first two letters become X and the
    // last a is left alone. An empty search text replaces nothing.
    const Case kCases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "aa", "X", "Xa"},
        {"abab", "ab", "abab", "abababab"},  // the replacement is not searched again
        {"abc", "", "X", "abc"},
        {"abc", "abc", "", ""},
        {"", "a", "b", ""},
        {"x", "xy", "z", "x"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.from);
        EXPECT_EQ(String(c.text).replaceAll(c.from, c.to), String(c.result));
    }
}

TEST(String, CompareOrdersByCodeUnit) {
    struct Case {
        std::u16string left;
        std::u16string right;
        int sign;
    };
    // The first differing unit decides. U+1F600 is the higher code point, but its first unit
    // 0xD83D is below 0xFFFD; e is 0x65, below 0xE9.
    const Case kCases[] = {
        {u"", u"", 0},
        {u"a", u"a", 0},
        {u"a", u"b", -1},
        {u"a", u"aa", -1},
        {u"", u"a", -1},
        {u"B", u"a", -1},                  // no case folding
        {u"z", u"\u00E9", -1},             // é is above every ASCII unit
        {u"\xD83D\xDE00", u"\uFFFD", -1},  // a surrogate unit sorts below U+FFFD
        {u"\u00E9", u"e\u0301", 1},        // no normalisation
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(String(c.left).toUTF8() + " ? " + String(c.right).toUTF8());
        const int forward = String(c.left).compare(String(c.right));
        const int backward = String(c.right).compare(String(c.left));
        // Only the sign of compare() is checked, not its size, and swapping the sides must turn it
        // round.
        EXPECT_EQ(forward < 0 ? -1 : forward > 0 ? 1 : 0, c.sign);
        EXPECT_EQ(backward < 0 ? -1 : backward > 0 ? 1 : 0, -c.sign);
        EXPECT_EQ(String(c.left) < String(c.right), c.sign < 0);
    }
}

TEST(String, LengthCountsUTF16CodeUnits) {
    // Four UTF-8 bytes for one character outside the 16-bit range become a surrogate pair, two
    // units.
    EXPECT_EQ(String("\xF0\x9F\x98\x80").length(), 2);
    EXPECT_EQ(String("\xC3\xA9").length(), 1);
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).length(), 0);
    String s = "ab";
    s.resize(4, u'.');
    EXPECT_EQ(s, String("ab.."));
    // A negative length is taken as 0.
    s.resize(-1);
    EXPECT_TRUE(s.empty());
}

TEST(String, LoadStringGivesNumberedMessages) {
    // The placeholders are checked and not the wording; 42 has no text of its own and falls back
    // to "Message" and the number.
    EXPECT_NE(String::loadString(1001).find("{0}"), -1);
    EXPECT_NE(String::loadString(1001).find("{1}"), -1);
    EXPECT_NE(String::loadString(1004).find("{0}"), -1);
    EXPECT_NE(String::loadString(1005).find("{1}"), -1);
    EXPECT_EQ(String::loadString(42), String("Message 42"));
}

TEST(String, PrintsToGoogleTestAsQuotedUTF8) {
    EXPECT_EQ(testing::PrintToString(String("gr\xC3\xBCn")), "\"gr\xC3\xBCn\"");
}
