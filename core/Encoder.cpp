/*
 * Converts bytes to Base64 text, and text between UTF-16 and UTF-8. The overloads taking a
 * container pass pointer and length to the one that does the work. Both UTF-8 directions put
 * U+FFFD in place of input they cannot convert and carry on, so malformed text costs characters
 * and does not stop the conversion.
 */
#include "core/Encoder.h"

#include "core/ByteArray.h"
#include "core/String.h"

namespace Core {

String Encoder::encodeBase64(const ByteArray& bytes) {
    return encodeBase64(bytes.ptr(), bytes.size());
}

String Encoder::encodeBase64(const std::uint8_t* bytes, std::size_t count) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::u16string out;
    // Four characters for each started group of three bytes: 4 bytes give 6 / 3 * 4 = 8.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // Three bytes make 24 bits, cut into four 6-bit indexes: 4D 61 6E gives 19, 22, 5 and 46,
        // so "TWFu".
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) |
                                (std::uint32_t{bytes[i + 1]} << 8) | std::uint32_t{bytes[i + 2]};
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left, and the missing ones count as zero bits: 4D alone gives "TQ==",
    // 4D 61 gives "TWE=".
    if (i < count) {
        const bool two = i + 1 < count;
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0u);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return String(std::move(out));
}

std::string Encoder::convertStringToUTF8(const String& text) {
    const std::u16string& u = text.units16();
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        std::uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
            u[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is used up here, so
            // the index skips it.
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

String Encoder::convertUTF8ToString(const std::string& utf8) {
    return convertUTF8ToString(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
}

String Encoder::convertUTF8ToString(const ByteArray& utf8) {
    return convertUTF8ToString(utf8.ptr(), utf8.size());
}

String Encoder::convertUTF8ToString(const std::uint8_t* s, std::size_t count) {
    // No byte gives more than one unit (four give two), so the units are written in place and
    // the text is cut to length once rather than grown a unit at a time.
    std::u16string out(count, u'\0');
    char16_t* next = &out[0];
    std::size_t i = 0;
    while (i < count) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            *next++ = static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Lead byte: sequence length and the smallest code point it may encode (no overlongs).
        std::size_t n = 0;
        std::uint32_t c = 0;
        std::uint32_t minimum = 0;
        // C0 and C1 could only start overlong forms, and F5 upwards would exceed 0x10FFFF. These
        // and stray continuation bytes leave `n` at 0.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2, c = b & 0x1F, minimum = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3, c = b & 0x0F, minimum = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4, c = b & 0x07, minimum = 0x10000;
        }
        std::size_t k = 1;
        if (n != 0) {
            // Stops at the first byte that is not a continuation, leaving it to be decoded on its
            // own: E2 82 41 gives U+FFFD and then "A".
            for (; k < n && i + k < count && (s[i + k] & 0xC0) == 0x80; ++k) {
                c = (c << 6) | (s[i + k] & 0x3F);
            }
        }
        // A complete sequence can still be refused: E0 80 80 is 0, below 0x800; ED A0 80 is the
        // surrogate D800; F4 90 80 80 is 0x110000.
        if (n == 0 || k < n || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // One replacement for the lead byte and the continuation bytes it consumed.
            *next++ = u'\uFFFD';
            i += n == 0 ? 1 : k;
            continue;
        }
        if (c >= 0x10000) {
            // 0x1F600 less 0x10000 is 0xF600, split into ten bits each: D83D and DE00.
            c -= 0x10000;
            *next++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *next++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *next++ = static_cast<char16_t>(c);
        }
        i += n;
    }
    out.resize(static_cast<std::size_t>(next - out.data()));
    return String(std::move(out));
}

}  // namespace Core
