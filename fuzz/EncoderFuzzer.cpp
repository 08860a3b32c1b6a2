// Fuzzes the UTF-8 conversions and Base64: decoding any bytes and encoding any UTF-16 text give
// well-formed results, valid input survives a round trip unchanged, and replacement characters
// appear exactly where the input is malformed.
#include "core/Encoder.h"

#include "core/ByteArray.h"
#include "core/String.h"

#include "FuzzSupport.h"

#include <string>

using Core::Encoder;
using Core::String;

namespace {

// A strict UTF-8 check: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUTF8(const std::string& text) {
    // Walks one sequence per pass, with i on a lead byte each time. An empty string passes. For E2
    // 82 AC the lead gives code 2, the next two bytes make it 0x82 and then 0x20AC, and i moves on
    // by 3.
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0Fu, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07u, minimum = 0x10000;
        } else {
            // Reached for a stray continuation byte (0x80 to 0xBF) and for leads from 0xF8 up,
            // which start no sequence.
            return false;
        }
        // i + extra is the index of the last continuation byte, so this refuses a sequence cut off
        // by the end and keeps the reads below in range.
        if (i + extra >= text.size()) {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const uint8_t next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // The bit patterns alone let these through: C0 80 decodes to 0, below its minimum 0x80; ED
        // A0 80 gives 0xD800; F4 90 80 80 gives 0x110000.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// The text with every unpaired surrogate replaced by U+FFFD, as UTF-8 encoding must treat it.
std::u16string withoutLoneSurrogates(const std::u16string& units) {
    std::u16string result;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // The pair test must come before the lone test, which would match its high half too. D800
        // D800 DC00 becomes FFFD D800 DC00: the first unit has no low half after it, the second
        // does.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            result.push_back(unit);
            result.push_back(units[++i]);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            result.push_back(u'\uFFFD');
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

// A decoder separate from the library's encoder, so the two can be checked against each other. For
// "TWE=" the values 19, 22, 4 yield 0x4D once 12 bits are held and 0x61 at 10 bits; the last 2
// bits are padding.
std::string decodeBase64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        const size_t value = kAlphabet.find(c);
        // Any character outside the alphabet aborts, so the encoder's output may hold no line
        // breaks or spaces.
        FUZZ_CHECK(value != std::string::npos);
        // Old bits shift out of the top harmlessly: at most 12 bits are pending at a time, and the
        // mask below drops those already written.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

void checkDecoding(const std::string& bytes) {
    const String text = Encoder::convertUTF8ToString(bytes);
    FUZZ_CHECK(Encoder::convertUTF8ToString(Core::ByteArray(
                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) == text);
    FUZZ_CHECK(Encoder::convertUTF8ToString(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            bytes.size()) == text);
    // Decoding never leaves a lone surrogate behind.
    FUZZ_CHECK(withoutLoneSurrogates(text.units16()) == text.units16());

    const std::string encoded = Encoder::convertStringToUTF8(text);
    FUZZ_CHECK(validUTF8(encoded));
    FUZZ_CHECK(text.toUTF8() == encoded);
    // Holds for malformed input too: the replacements were made in the first decoding, so a second
    // trip has nothing left to change.
    FUZZ_CHECK(Encoder::convertUTF8ToString(encoded) == text);
    // Only well-formed input must come back byte for byte; elsewhere replacement characters may
    // stand in for the original bytes.
    if (validUTF8(bytes)) {
        FUZZ_CHECK(encoded == bytes);
        FUZZ_CHECK(String(bytes) == text);
    }
}

// Takes text that may hold unpaired surrogates, which checkDecoding cannot produce, and expects
// each to come back as one U+FFFD.
void checkEncoding(const String& text) {
    const std::string encoded = Encoder::convertStringToUTF8(text);
    FUZZ_CHECK(validUTF8(encoded));
    FUZZ_CHECK(Encoder::convertUTF8ToString(encoded).units16() ==
               withoutLoneSurrogates(text.units16()));
}

void checkBase64(const std::string& bytes) {
    const std::string text =
        Encoder::encodeBase64(
            Core::ByteArray(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
            .toUTF8();
    // Integer division rounds up to whole groups of three: 0 bytes give 0 characters, 1 to 3 give
    // 4, and 4 give 8.
    FUZZ_CHECK(text.size() == (bytes.size() + 2) / 3 * 4);
    FUZZ_CHECK(decodeBase64(text) == bytes);
    FUZZ_CHECK(Encoder::encodeBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
                   .toUTF8() == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    Fuzz::mustNotThrow("Encoder", [&] {
        // The low bit of the first byte picks the direction. Empty input reads as mode 0 and
        // checks the empty string.
        if ((mode & 1) == 0) {
            const std::string bytes = input.rest();
            checkDecoding(bytes);
            checkBase64(bytes);
        } else {
            // Two bytes make one unit, so an odd last byte stays unread.
            checkEncoding(input.units16(input.remaining() / 2));
        }
    });
    return 0;
}
