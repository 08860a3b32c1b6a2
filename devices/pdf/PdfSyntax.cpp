// PdfSyntax: numbers go through std::to_chars so that the output never depends on the locale.
#include "devices/pdf/PdfSyntax.h"

#include "drawing/geometry/Matrix.h"

#include "devices/internal/DeviceSupport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Devices {

namespace {

const char* const kSource = "PdfSyntax";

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

}  // namespace

void PdfSyntax::appendNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value) || std::fabs(value) > kCoordinateLimit) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        DEVICES_FAIL(
            std::string("writing a number: ") + text + " is not finite or beyond the limit of ±1e7",
            kSource);
    }
    char buffer[64];
    // The range check above keeps every value within 64 characters.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        out += '0';
        return;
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
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, end);
}

void PdfSyntax::appendNumberSpace(std::string& out, double value, int decimals) {
    appendNumber(out, value, decimals);
    out += ' ';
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
    bool ascii = true;
    for (char16_t c : value.units16()) {
        ascii = ascii && c >= 0x20 && c < 0x7F;
    }
    if (ascii) {
        return literal(value.toUTF8());
    }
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
    appendNumberSpace(out, m.getScaleX(), 6);
    appendNumberSpace(out, m.getShearY(), 6);
    appendNumberSpace(out, m.getShearX(), 6);
    appendNumberSpace(out, m.getScaleY(), 6);
    appendNumberSpace(out, m.getTranslateX(), 4);
    appendNumber(out, m.getTranslateY(), 4);
    return out;
}

void PdfSyntax::checkCoordinate(double value, const char* operation) {
    if (!std::isfinite(value) || std::fabs(value) > kCoordinateLimit) {
        DEVICES_FAIL(std::string(operation) + ": the value " + std::to_string(value) +
                         " is not a usable coordinate (finite, at most 1e7 in magnitude)",
                     kSource);
    }
}

void PdfSyntax::checkMatrix(const Drawing::Matrix& m, const char* operation) {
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
