// String: text as UTF-16 code units on every platform, so lengths, indices and digests agree
// everywhere.
#ifndef CORE_STRING_H
#define CORE_STRING_H

#include "core/Export.h"
#include "core/Vector.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Core {

/// A sequence of UTF-16 code units. Indices and lengths count code units. Indexing and
/// `subString` throw `IndexOutOfBoundsException` (source "String") outside the text.
class CORE_API String {
public:
    String() = default;
    /// From UTF-8; invalid sequences become U+FFFD.
    String(const char* utf8);
    String(const std::string& utf8);
    String(const char16_t* text);
    String(const char16_t* text, std::size_t count);
    String(std::u16string text) : units(std::move(text)) {}

    int length() const noexcept { return static_cast<int>(units.size()); }
    bool empty() const noexcept { return units.empty(); }
    void clear() noexcept { units.clear(); }
    /// Cuts or pads with `fill` to `count` code units.
    void resize(int count, char16_t fill = u'\0');

    char16_t operator[](int index) const { return units[check(index)]; }
    char16_t& operator[](int index) { return units[check(index)]; }

    String& operator+=(const String& other) { return append(other); }
    String& operator+=(char16_t unit) { return append(unit); }
    String& append(const String& other);
    String& append(char16_t unit);
    friend String operator+(String left, const String& right) { return left.append(right); }

    /// 0 when equal, negative when this sorts first, positive otherwise; by code unit.
    int compare(const String& other) const noexcept;
    bool operator==(const String& other) const noexcept { return units == other.units; }
    bool operator!=(const String& other) const noexcept { return units != other.units; }
    bool operator<(const String& other) const noexcept { return compare(other) < 0; }

    /// Index of the first occurrence at or after `from`, or -1.
    int find(const String& text, int from = 0) const noexcept;
    /// Index of the last occurrence, or -1.
    int rFind(const String& text) const noexcept;
    /// The code units from `first` to `last`, both included; empty when `last` < `first`.
    String subString(int first, int last) const;
    /// The text before the first occurrence of `separator`, or the whole text without one.
    String substringBefore(const String& separator) const;
    bool startsWith(const String& prefix) const noexcept;
    bool endsWith(const String& suffix) const noexcept;
    /// The pieces between occurrences of `separator`; empty pieces are dropped when
    /// `removeEmpty` is set. An empty separator gives the whole text as one piece.
    Vector<String> split(const String& separator, bool removeEmpty) const;
    /// Without leading and trailing white space (space, tab, CR, LF, VT, FF, NBSP).
    String trim() const;
    /// Simple upper-case mapping of ASCII, Latin-1, Greek and Cyrillic; locale-independent.
    String toUpper() const;
    /// Every non-overlapping occurrence of `from`, left to right, replaced by `to`.
    String replaceAll(const String& from, const String& to) const;

    std::string toUTF8() const;
    const std::u16string& units16() const noexcept { return units; }
    const char16_t* data() const noexcept { return units.c_str(); }

    /// The runtime's message text of a numbered message, with its "{n}" placeholders; an
    /// unknown number gives "Message N".
    static String loadString(int messageNumber);

private:
    std::size_t check(int index) const;

    std::u16string units;
};

}  // namespace Core

template <>
struct std::hash<Core::String> {
    std::size_t operator()(const Core::String& s) const noexcept {
        return std::hash<std::u16string>()(s.units16());
    }
};

#endif  // CORE_STRING_H
