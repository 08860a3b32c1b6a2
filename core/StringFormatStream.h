// StringFormatStream: fills "{0}", "{1}", ... of a format with the values streamed into it.
#ifndef CORE_STRINGFORMATSTREAM_H
#define CORE_STRINGFORMATSTREAM_H

#include "core/Export.h"
#include "core/String.h"
#include "core/VariantArray.h"
#include "core/Vector.h"

#include <cstdint>

namespace Core {

/// Builds text from a format such as "{0}-{1}". Arguments are taken in the order streamed.
/// "{n}" prints argument n: integers in decimal, floats and doubles as the shortest text that
/// reads back to the same value in their own type ("1", "0.5", "0.1"), independent of the
/// locale. "{n:X}" prints an integer in upper-case hexadecimal without leading zeros. A
/// placeholder without its argument prints nothing; other braces are copied.
class CORE_API StringFormatStream {
public:
    explicit StringFormatStream(const String& format) : format(format) {}

    StringFormatStream& operator<<(int value) { return addInteger(value); }
    StringFormatStream& operator<<(unsigned int value) { return addUnsigned(value); }
    StringFormatStream& operator<<(long value) { return addInteger(value); }
    StringFormatStream& operator<<(unsigned long value) { return addUnsigned(value); }
    StringFormatStream& operator<<(long long value) { return addInteger(value); }
    StringFormatStream& operator<<(unsigned long long value) { return addUnsigned(value); }
    StringFormatStream& operator<<(float value);
    StringFormatStream& operator<<(double value);
    StringFormatStream& operator<<(const String& value);
    StringFormatStream& operator<<(const char* value) { return *this << String(value); }
    /// Each of the values, in order, as if streamed one by one.
    StringFormatStream& operator<<(const VariantArray& values);

    /// The format with every placeholder replaced.
    String getString() const;

private:
    struct Argument {
        enum Kind : std::int32_t { KindSigned = 0, KindUnsigned = 1, KindText = 2 } kind;
        std::int64_t signedValue;
        std::uint64_t unsignedValue;
        String text;
    };

    StringFormatStream& addInteger(long long value);
    StringFormatStream& addUnsigned(unsigned long long value);

    String format;
    Vector<Argument> arguments;
};

}  // namespace Core

#endif  // CORE_STRINGFORMATSTREAM_H
