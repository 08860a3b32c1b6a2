// Encoder: Base64 and UTF-8 conversions.
#ifndef CORE_ENCODER_H
#define CORE_ENCODER_H

#include "core/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Core {

class ByteArray;
class String;

class CORE_API Encoder {
public:
    /// Standard alphabet, padded with "=".
    static String encodeBase64(const ByteArray& bytes);
    static String encodeBase64(const std::uint8_t* bytes, std::size_t count);
    /// UTF-8 of the text; an unpaired surrogate becomes U+FFFD.
    static std::string convertStringToUTF8(const String& text);
    /// Decodes UTF-8; every invalid, overlong or truncated sequence becomes U+FFFD. Never
    /// throws.
    static String convertUTF8ToString(const std::string& utf8);
    static String convertUTF8ToString(const ByteArray& utf8);
    static String convertUTF8ToString(const std::uint8_t* bytes, std::size_t count);
};

}  // namespace Core

#endif  // CORE_ENCODER_H
