#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Core {

namespace {

template <class F>
std::string shortest(F value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// The trimmed text as ASCII without a leading "+", or empty when it holds anything else.
std::string numberText(const String& text) {
    const String trimmed = text.trim();
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(trimmed.length()));
    for (char16_t c : trimmed.units16()) {
        if (c >= 0x80) {
            return std::string();
        }
        ascii += static_cast<char>(c);
    }
    if (ascii.size() > 1 && ascii[0] == '+' && ascii[1] != '-' && ascii[1] != '+') {
        ascii.erase(0, 1);
    }
    return ascii;
}

}  // namespace

bool Format::parseInt(const String& text, int& value) {
    const std::string s = numberText(text);
    int parsed = 0;
    const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    value = parsed;
    return true;
}

bool Format::parseFloat(const String& text, float& value) {
    const std::string s = numberText(text);
    float parsed = 0;
    const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return false;
    }
    value = parsed;
    return true;
}

std::string Format::formatNumber(float value) {
    return shortest(value);
}

std::string Format::formatNumber(double value) {
    return shortest(value);
}

}  // namespace Core
