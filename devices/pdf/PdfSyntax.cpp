// PdfSyntax: numbers go through std::to_chars so that the output never depends on the locale.
#include "devices/pdf/PdfSyntax.h"

#include "drawing/geometry/Matrix.h"

#include "devices/internal/DeviceSupport.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Devices {

namespace {

// Turns numbers, names, strings, matrices and functions into PDF tokens, without keeping any state
// between calls. Numbers with a fraction all pass through appendNumber, so trimming and the
// handling of negative zero are the same everywhere. The check methods are separate: the
// formatting methods do not call them, so callers must check values before writing them. This
// constant is the source name attached to the errors those checks raise.
const char* const kSource = "PdfSyntax";

// True for bytes a name may hold as they are. Blanks, control bytes and non-ASCII bytes fail the
// range test; the switch rejects the delimiters, and '#' because it starts an escape.
bool isRegular(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) {
        return false;
    }
    switch (c) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%':
        case '#': return false;
        default: return true;
    }
}

// The digits of a whole number of at most 8 digits, the most common coordinates; -0 is "0".
// Written from the last digit back, so that no copy is needed.
char* writeWhole(char* at, std::int64_t whole) {
    if (whole < 0) {
        *at++ = '-';
    }
    std::uint32_t rest =
        static_cast<std::uint32_t>(whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : whole);
    const int length = rest < 10         ? 1
                       : rest < 100      ? 2
                       : rest < 1000     ? 3
                       : rest < 10000    ? 4
                       : rest < 100000   ? 5
                       : rest < 1000000  ? 6
                       : rest < 10000000 ? 7
                                         : 8;
    for (int i = length - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    return at + length;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// What the general path below writes for a value within the coordinate limit, from integers:
// the value is mantissa x 2^exponent exactly, so value x 10^decimals rounded half to even, as
// std::to_chars rounds, is a shift of mantissa x 10^decimals and a look at the bits shifted
// out. Content streams are mostly such numbers, and the general path costs several times more.
// Null when `decimals` is beyond the table. The caller has checked that |value| <= 1e7 and
// gives room for 32 characters.
char* writeFixed(char* at, double value, int decimals) {
    if (decimals < 0 || decimals > 6) {
        return nullptr;
    }
    // Whole numbers, the most common coordinates, are their digits; -0 is "0".
    const auto whole = static_cast<std::int64_t>(value);
    if (static_cast<double>(whole) == value) {
        return writeWhole(at, whole);
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    // Within the limit of 1e7 every value has bits below the point; whole ones go the
    // general way.
    if (exponent >= 0) {
        return nullptr;
    }
    const std::uint64_t power = kPowersOfTen[decimals];
    std::uint64_t scaled = 0;
    if (exponent > -100) {
        // mantissa x 10^6 < 2^73: from a shift of 75 on, all of it is below one half.
        const int shift = -exponent;
        const Wide product = static_cast<Wide>(mantissa) * power;
        const Wide whole = product >> shift;
        const Wide rest = product - (whole << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        scaled = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (scaled & 1) != 0)) {
            ++scaled;
        }
    }
    // Zero, and whatever rounds to it, is "0" without a sign.
    if (scaled == 0) {
        *at = '0';
        return at + 1;
    }
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* begin = end;
    std::uint64_t fraction = scaled % power;
    std::uint64_t integer = scaled / power;
    if (fraction != 0) {
        int digits = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (; digits > 0; --digits) {
            *--begin = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--begin = '.';
    }
    do {
        *--begin = static_cast<char>('0' + integer % 10);
        integer /= 10;
    } while (integer != 0);
    if (negative) {
        *--begin = '-';
    }
    const std::size_t length = static_cast<std::size_t>(end - begin);
    std::memcpy(at, begin, length);
    return at + length;
}
#else
char* writeFixed(char*, double, int) {
    return nullptr;
}
#endif

}  // namespace

char* PdfSyntax::writeNumber(char* at, double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) > kCoordinateLimit) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        DEVICES_FAIL(
            std::string("writing a number: ") + text + " is not finite or beyond the limit of ±1e7",
            kSource);
    }
    if (char* end = writeFixed(at, value, decimals)) {
        return end;
    }
    // The range check above keeps every value within the room the caller gives.
    const std::to_chars_result result =
        std::to_chars(at, at + kMaxNumberLength, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        *at = '0';
        return at + 1;
    }
    char* end = result.ptr;
    if (decimals > 0) {
        while (end[-1] == '0') {
            --end;
        }
        if (end[-1] == '.') {
            --end;
        }
    }
    // "-0" reads as zero but differs from one run to the next in hash keys.
    if (end - at == 2 && at[0] == '-' && at[1] == '0') {
        *at = '0';
        return at + 1;
    }
    return end;
}

void PdfSyntax::appendNumber(std::string& out, double value, int decimals) {
    char buffer[kMaxNumberLength];
    out.append(buffer, writeNumber(buffer, value, decimals));
}

void PdfSyntax::appendNumberSpace(std::string& out, double value, int decimals) {
    char buffer[kMaxNumberLength + 1];
    char* end = writeNumber(buffer, value, decimals);
    *end++ = ' ';
    out.append(buffer, end);
}

std::string PdfSyntax::number(double value, int decimals) {
    std::string out;
    appendNumber(out, value, decimals);
    return out;
}

std::string PdfSyntax::name(const std::string& utf8) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "/";
    for (unsigned char c : utf8) {
        if (c == 0) {
            // Names cannot hold a NUL even as #00; it becomes U+FFFD, as text does elsewhere.
            out += "#EF#BF#BD";
        } else if (isRegular(c)) {
            out += static_cast<char>(c);
        } else {
            out += '#';
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0F];
        }
    }
    return out;
}

std::string PdfSyntax::literal(const std::string& bytes) {
    std::string out = "(";
    for (char c : bytes) {
        // Parentheses are escaped even when balanced, so no matching is needed.
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            // A bare carriage return in a literal reads back as a line feed.
            out += "\\r";
        } else {
            out += c;
        }
    }
    out += ')';
    return out;
}

std::string PdfSyntax::text(const Core::String& value) {
    // A single unit outside printable ASCII, even a line break, moves the whole string to UTF-16.
    bool ascii = true;
    for (char16_t c : value.units16()) {
        ascii = ascii && c >= 0x20 && c < 0x7F;
    }
    if (ascii) {
        return literal(value.toUTF8());
    }
    // The byte order mark comes first and each unit follows high byte first, so U+00E9 alone gives
    // <FEFF00E9>. Surrogate pairs pass through as two units, and hex needs no escaping.
    std::string bytes = "\xFE\xFF";
    for (char16_t c : value.units16()) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return "<" + hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + ">";
}

std::string PdfSyntax::box(double x0, double y0, double x1, double y1) {
    std::string out = "[";
    appendNumberSpace(out, x0);
    appendNumberSpace(out, y0);
    appendNumberSpace(out, x1);
    appendNumber(out, y1);
    return out + "]";
}

std::string PdfSyntax::reference(int object) {
    return std::to_string(object) + " 0 R";
}

std::string PdfSyntax::matrix(const Drawing::Matrix& m) {
    std::string out;
    // PDF order puts shear Y before shear X. The four factors get more decimals than the
    // translation because their rounding error is multiplied by the coordinates.
    appendNumberSpace(out, m.getScaleX(), 6);
    appendNumberSpace(out, m.getShearY(), 6);
    appendNumberSpace(out, m.getShearX(), 6);
    appendNumberSpace(out, m.getScaleY(), 6);
    appendNumberSpace(out, m.getTranslateX(), 4);
    appendNumber(out, m.getTranslateY(), 4);
    return out;
}

void PdfSyntax::refuseCoordinate(double value, const char* operation) {
    DEVICES_FAIL(std::string(operation) + ": the value " + std::to_string(value) +
                     " is not a usable coordinate (finite, at most 1e7 in magnitude)",
                 kSource);
}

void PdfSyntax::checkMatrix(const Drawing::Matrix& m, const char* operation) {
    // The one limit applies to scale and shear factors as well as to translations.
    for (double element : {m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(),
                           m.getTranslateX(), m.getTranslateY()}) {
        if (!std::isfinite(element) || std::fabs(element) > kCoordinateLimit) {
            DEVICES_FAIL(std::string(operation) + ": the transform element " +
                             std::to_string(element) + " is not finite or out of range",
                         kSource);
        }
    }
}

std::string PdfSyntax::exponentialFunction(const std::vector<double>& c0,
                                           const std::vector<double>& c1,
                                           int exponent) {
    std::string out = "<</FunctionType 2/Domain[0 1]";
    // By position, not by address: a flat segment passes one vector as both ends.
    const std::vector<double>* ends[2] = {&c0, &c1};
    for (int end = 0; end < 2; ++end) {
        out += end == 0 ? "/C0[" : "/C1[";
        for (std::size_t i = 0; i < ends[end]->size(); ++i) {
            if (i > 0) {
                out += ' ';
            }
            appendNumber(out, (*ends[end])[i], 4);
        }
        out += ']';
    }
    return out + "/N " + std::to_string(exponent) + ">>";
}

// Writes two digits per byte, high half first, so 0x0A keeps its leading zero. A count of 0 reads
// nothing and gives an empty string; callers add the angle brackets.
std::string PdfSyntax::hex(const uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

}  // namespace Devices
