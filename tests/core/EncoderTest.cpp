/*
 * Checks Base64 output and the conversion between UTF-8 and UTF-16 strings in both directions.
 * Well-formed text must survive the round trip unchanged, while malformed input must turn into
 * U+FFFD without an exception. Tables hold the chosen edge cases, and one loop walks through the
 * code points to confirm the length of each encoding.
 */
#include "core/Encoder.h"

#include "core/ByteArray.h"
#include "core/String.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <string>

using Core::ByteArray;
using Core::Encoder;
using Core::String;

// The inputs grow by one byte at a time to go through the padding cases: one byte left over gives
// two equals signs, two give one, and a full group of three gives none. For "f", 0x66 splits into
// 25 and 32, written as Z and g.
TEST(Encoder, Base64MatchesTheStandardVectors) {
    struct Case {
        const char* input;
        const char* encoded;
    };
    const Case kCases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.input);
        const std::string in(c.input);
        const ByteArray bytes(reinterpret_cast<const std::uint8_t*>(in.data()), in.size());
        EXPECT_EQ(Encoder::encodeBase64(bytes), String(c.encoded));
    }
}

// Bytes from 0x80 up must be taken as unsigned, or sign bits would spill into neighbouring groups.
// 0xFB 0xFF splits into 62, 63 and 60, which gives "+/8" and one equals sign.
TEST(Encoder, Base64UsesTheWholeAlphabetForHighBytes) {
    EXPECT_EQ(Encoder::encodeBase64(ByteArray{0xFF, 0xFF, 0xFF}), String("////"));
    EXPECT_EQ(Encoder::encodeBase64(ByteArray{0xFB, 0xFF}), String("+/8="));
    EXPECT_EQ(Encoder::encodeBase64(ByteArray{0x80}), String("gA=="));
    EXPECT_EQ(Encoder::encodeBase64(nullptr, 0), String());
}

TEST(Encoder, UTF8RoundTrips) {
    struct Case {
        const char* name;
        const char* utf8;
        std::u16string units;
    };
    const Case kCases[] = {
        {"ASCII", "Cyan 100%", u"Cyan 100%"},
        {"Latin-1", "caf\xC3\xA9 \xC3\xBF", u"caf\u00E9 \u00FF"},
        {"euro", "\xE2\x82\xAC", u"\u20AC"},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
        {"emoji", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const String text = Encoder::convertUTF8ToString(std::string(c.utf8));
        // The UTF-16 units are compared as well as the round trip, because two conversions with
        // matching mistakes would still restore the bytes.
        EXPECT_EQ(text.units16(), c.units);
        EXPECT_EQ(Encoder::convertStringToUTF8(text), std::string(c.utf8));
    }
}

TEST(Encoder, EveryCodePointRoundTrips) {
    // Below 0x10000 each code point is tried, above it one in 97 to keep the run short. As 97 is
    // odd, the steps still reach each value of the low ten bits. Zero is left out.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 97)) {
        // Surrogates are no characters of their own. Alone they would be written as U+FFFD and
        // could not come back.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::u16string units;
        if (c < 0x10000) {
            units += static_cast<char16_t>(c);
        } else {
            // Subtracting 0x10000 leaves 20 bits, ten for each half. U+1F600 leaves 0xF600, whose
            // upper part 0x3D gives 0xD83D and lower part 0x200 gives 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        const std::string utf8 = Encoder::convertStringToUTF8(String(units));
        // ASSERT ends the test at the first mismatch, where EXPECT could print a failure for each
        // of many thousands of code points.
        ASSERT_EQ(utf8.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << c;
        ASSERT_EQ(Encoder::convertUTF8ToString(utf8).units16(), units) << c;
    }
}

TEST(Encoder, InvalidUTF8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string units;
    };
    // The number of replacements is part of the contract. A cut-off, overlong or out-of-range
    // sequence with a lead from E0 to F4 gives one, but C0, C1, F5 and FF cannot start a sequence,
    // so each of their bytes counts alone. A broken sequence must not swallow what follows: E2 C3
    // A9 still yields U+00E9. The letter z follows the escapes because a letter from a to f would
    // be read as another hex digit.
    const Case kCases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"two continuations", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"overlong NUL C0 80", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong C1 BF", "\xC1\xBF", u"\uFFFD\uFFFD"},
        {"overlong E0 80 80", "\xE0\x80\x80z", u"\uFFFDz"},
        {"overlong F0 80 80 80", "\xF0\x80\x80\x80", u"\uFFFD"},
        {"surrogate ED A0 80", "\xED\xA0\x80z", u"\uFFFDz"},
        {"surrogate ED BF BF", "\xED\xBF\xBF", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"F5 lead", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"FF byte", "\xFFz", u"\uFFFDz"},
        {"truncated 2 at end", "z\xC3", u"z\uFFFD"},
        {"truncated 3 at end", "z\xE2\x82", u"z\uFFFD"},
        {"truncated 4 at end", "z\xF0\x9F\x98", u"z\uFFFD"},
        {"truncated before ASCII", "\xE2\x82z", u"\uFFFDz"},
        {"truncated before a lead", "\xE2\xC3\xA9", u"\uFFFD\u00E9"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        String text;
        EXPECT_NO_THROW(text = Encoder::convertUTF8ToString(c.bytes));
        EXPECT_EQ(text.units16(), c.units);
        // Constructing a String from bytes has to follow the same replacement rules as the
        // encoder.
        EXPECT_EQ(String(c.bytes).units16(), c.units);
    }
}

TEST(Encoder, UnpairedSurrogatesWriteReplacementCharacters) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string utf8;
    };
    const Case kCases[] = {
        {"lone high", u"\xD800", "\xEF\xBF\xBD"},
        {"lone low", u"\xDC00z", "\xEF\xBF\xBDz"},
        {"high at end", u"z\xD83D", "z\xEF\xBF\xBD"},
        {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high then ASCII", u"\xD83Dz", "\xEF\xBF\xBDz"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoder::convertStringToUTF8(String(c.units)), c.utf8);
    }
}
