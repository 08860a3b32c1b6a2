/*
 * Fills a UTF-16 format with values collected beforehand. Each insertion appends one argument, so
 * its position in the list is the number a placeholder refers to. Floats and doubles become text
 * on entry, while integers keep their value because getString decides between decimal and
 * hexadecimal. A VariantArray is replayed through the same insertions and cannot be told apart
 * afterwards. getString changes neither format nor arguments, so it may be called again after more
 * values were streamed.
 */
#include "core/StringFormatStream.h"

#include "core/Exception.h"
#include "core/Format.h"

#include <charconv>
#include <cstdio>

namespace Core {

namespace {

// A 64-bit value needs at most 16 hexadecimal digits, so the 24 bytes suffice and the error code
// needs no test. to_chars writes lower-case letters and no terminator, hence the length taken from
// r.ptr and the upper-casing: 255 gives "FF", 0 gives "0".
String hex(std::uint64_t value) {
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, r.ptr);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return String(text);
}

}  // namespace

StringFormatStream& StringFormatStream::operator<<(float value) {
    return *this << String(Format::formatNumber(value));
}

StringFormatStream& StringFormatStream::operator<<(double value) {
    return *this << String(Format::formatNumber(value));
}

StringFormatStream& StringFormatStream::operator<<(const String& value) {
    arguments.push_back(Argument{Argument::KindText, 0, 0, value});
    return *this;
}

StringFormatStream& StringFormatStream::operator<<(const VariantArray& values) {
    for (const VariantArray::Item& item : values.items) {
        switch (item.kind) {
            case VariantArray::Item::KindSigned: addInteger(item.signedValue); break;
            case VariantArray::Item::KindUnsigned: addUnsigned(item.unsignedValue); break;
            // The item widened a float to double, so narrowing it back is exact and picks the
            // float overload. Printed as a double, 0.1f would come out as 0.10000000149011612.
            case VariantArray::Item::KindFloat: *this << static_cast<float>(item.realValue); break;
            case VariantArray::Item::KindDouble: *this << item.realValue; break;
            case VariantArray::Item::KindText: *this << item.text; break;
            default:
                CORE_THROW(UnreacheableCodeException(
                               "StringFormatStream::operator<<: an argument of unknown kind"),
                           "StringFormatStream");
        }
    }
    return *this;
}

StringFormatStream& StringFormatStream::addInteger(long long value) {
    arguments.push_back(Argument{Argument::KindSigned, value, 0, String()});
    return *this;
}

StringFormatStream& StringFormatStream::addUnsigned(unsigned long long value) {
    arguments.push_back(Argument{Argument::KindUnsigned, 0, value, String()});
    return *this;
}

String StringFormatStream::getString() const {
    const std::u16string& f = format.units16();
    std::u16string out;
    // Only an estimate of 16 units per argument; longer text makes the string grow.
    out.reserve(f.size() + 16 * arguments.size());
    std::size_t i = 0;
    while (i < f.size()) {
        // A placeholder is "{" digits [":X"] "}"; anything else is copied as it stands.
        if (f[i] == u'{') {
            std::size_t j = i + 1;
            std::uint64_t index = 0;
            // The bound keeps index from overflowing: it ends at 9999999 at most. A longer number
            // stops on a digit instead of "}", so its brace is copied as ordinary text.
            while (j < f.size() && f[j] >= u'0' && f[j] <= u'9' && index < 1000000) {
                index = index * 10 + (f[j] - u'0');
                ++j;
            }
            bool hexadecimal = false;
            // j > i + 1 demands at least one digit, so "{:X}" is copied unchanged.
            if (j > i + 1 && j + 1 < f.size() && f[j] == u':' && f[j + 1] == u'X') {
                hexadecimal = true;
                j += 2;
            }
            if (j > i + 1 && j < f.size() && f[j] == u'}') {
                if (index < arguments.size()) {
                    const Argument& a = arguments[index];
                    String text;
                    switch (a.kind) {
                        case Argument::KindSigned:
                            if (hexadecimal) {
                                // Negated as unsigned, because the smallest signed value has no
                                // positive counterpart. -255 prints as "-FF".
                                const std::uint64_t magnitude =
                                    a.signedValue < 0 ? 0 - static_cast<std::uint64_t>(a.signedValue)
                                                      : static_cast<std::uint64_t>(a.signedValue);
                                text = (a.signedValue < 0 ? "-" : "") + hex(magnitude);
                            } else {
                                text = std::to_string(a.signedValue);
                            }
                            break;
                        case Argument::KindUnsigned:
                            text = hexadecimal ? hex(a.unsignedValue)
                                               : String(std::to_string(a.unsignedValue));
                            break;
                        case Argument::KindText: text = a.text; break;
                        default:
                            CORE_THROW(UnreacheableCodeException(
                                           "StringFormatStream::getString: an argument of "
                                           "unknown kind"),
                                       "StringFormatStream");
                    }
                    out += text.units16();
                }
                // Inserted text is not scanned again, so an argument holding "{0}" appears
                // literally.
                i = j + 1;
                continue;
            }
        }
        // A brace that opens no placeholder is copied alone and scanning resumes right behind it:
        // "{{0}" gives "{" and then argument 0.
        out += f[i];
        ++i;
    }
    return String(std::move(out));
}

}  // namespace Core
