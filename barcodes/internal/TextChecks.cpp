// TextChecks: the well-formedness rules of Unicode's table of UTF-8 byte sequences.
#include "barcodes/internal/TextChecks.h"

#include <cstdint>

namespace Barcodes {
namespace internal {

std::size_t findInvalidUTF8(const std::string& bytes) {
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        uint8_t low = 0x80;
        uint8_t high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        } else {
            return i;
        }
        if (i + length > n) {
            return i;
        }
        const uint8_t second = static_cast<uint8_t>(bytes[i + 1]);
        if (second < low || second > high) {
            return i;
        }
        for (std::size_t k = 2; k < length; ++k) {
            const uint8_t next = static_cast<uint8_t>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF) {
                return i;
            }
        }
        i += length;
    }
    return std::string::npos;
}

std::size_t findUnpairedSurrogate(const char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return i;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            return i;
        }
    }
    return std::string::npos;
}

bool isAscii(const std::string& bytes) {
    for (const char c : bytes) {
        if (static_cast<uint8_t>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace internal
}  // namespace Barcodes
