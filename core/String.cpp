#include "core/String.h"

#include "core/Encoder.h"
#include "core/Throw.h"

#include <algorithm>

namespace Core {

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
           c == u'\u00A0';
}

char16_t upper(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    if (c == 0x00B5) {
        return 0x039C;  // micro sign
    }
    if (c == 0x00FF) {
        return 0x0178;
    }
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x03B1 && c <= 0x03CB) ||
        (c >= 0x0430 && c <= 0x044F)) {
        // Latin-1 (without the division sign), Greek and basic Cyrillic sit 0x20 above.
        return c == 0x03C2 ? char16_t(0x03A3) : static_cast<char16_t>(c - 0x20);
    }
    if (c >= 0x0450 && c <= 0x045F) {
        return static_cast<char16_t>(c - 0x50);
    }
    return c;
}

}  // namespace

String::String(const char* utf8) : String(std::string(utf8 != nullptr ? utf8 : "")) {}

String::String(const std::string& utf8) : units(Encoder::convertUTF8ToString(utf8).units) {}

String::String(const char16_t* text) : units(text != nullptr ? text : u"") {}

String::String(const char16_t* text, std::size_t count) : units(text, count) {}

void String::resize(int count, char16_t fill) {
    units.resize(static_cast<std::size_t>(std::max(count, 0)), fill);
}

String& String::append(const String& other) {
    units += other.units;
    return *this;
}

String& String::append(char16_t unit) {
    units += unit;
    return *this;
}

int String::compare(const String& other) const noexcept {
    const int c = units.compare(other.units);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int String::find(const String& text, int from) const noexcept {
    if (from < 0 || static_cast<std::size_t>(from) > units.size()) {
        return -1;
    }
    const std::size_t at = units.find(text.units, static_cast<std::size_t>(from));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int String::rFind(const String& text) const noexcept {
    const std::size_t at = units.rfind(text.units);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

String String::subString(int first, int last) const {
    if (last < first) {
        return String();
    }
    check(first);
    check(last);
    return String(units.substr(static_cast<std::size_t>(first),
                               static_cast<std::size_t>(last - first + 1)));
}

String String::substringBefore(const String& separator) const {
    const int at = find(separator);
    return at < 0 ? *this : String(units.substr(0, static_cast<std::size_t>(at)));
}

bool String::startsWith(const String& prefix) const noexcept {
    return units.size() >= prefix.units.size() &&
           units.compare(0, prefix.units.size(), prefix.units) == 0;
}

bool String::endsWith(const String& suffix) const noexcept {
    return units.size() >= suffix.units.size() &&
           units.compare(units.size() - suffix.units.size(), suffix.units.size(), suffix.units) ==
               0;
}

Vector<String> String::split(const String& separator, bool removeEmpty) const {
    Vector<String> parts;
    if (separator.empty()) {
        if (!(removeEmpty && units.empty())) {
            parts.push_back(*this);
        }
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = units.find(separator.units, start);
        const std::size_t end = at == std::u16string::npos ? units.size() : at;
        if (!(removeEmpty && end == start)) {
            parts.push_back(String(units.substr(start, end - start)));
        }
        if (at == std::u16string::npos) {
            break;
        }
        start = at + separator.units.size();
    }
    return parts;
}

String String::trim() const {
    std::size_t first = 0;
    std::size_t last = units.size();
    while (first < last && isSpace(units[first])) {
        ++first;
    }
    while (last > first && isSpace(units[last - 1])) {
        --last;
    }
    return String(units.substr(first, last - first));
}

String String::toUpper() const {
    std::u16string result(units);
    for (char16_t& c : result) {
        c = upper(c);
    }
    return String(std::move(result));
}

String String::replaceAll(const String& from, const String& to) const {
    if (from.empty()) {
        return *this;
    }
    std::u16string result;
    result.reserve(units.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = units.find(from.units, start);
        if (at == std::u16string::npos) {
            result.append(units, start, std::u16string::npos);
            break;
        }
        result.append(units, start, at - start);
        result += to.units;
        start = at + from.units.size();
    }
    return String(std::move(result));
}

std::string String::toUTF8() const { return Encoder::convertStringToUTF8(*this); }

String String::loadString(int messageNumber) {
    switch (messageNumber) {
        case 1001: return "The pixel data holds {0} bytes where {1} are required";
        case 1003: return "No path services provider is installed";
        case 1004: return "Reusing the static layer of page {0}";
        case 1005: return "{0} cannot be converted to {1}";
        default: return "Message " + std::to_string(messageNumber);
    }
}

std::size_t String::check(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= units.size()) {
        detail::throwIndexOutOfBounds("String", __LINE__, index,
                                      units.size());
    }
    return static_cast<std::size_t>(index);
}

}  // namespace Core
