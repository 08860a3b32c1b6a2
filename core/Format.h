// Format: locale-independent parsing of numbers from text.
#ifndef CORE_FORMAT_H
#define CORE_FORMAT_H

#include "core/Export.h"
#include "core/String.h"

namespace Core {

class CORE_API Format {
public:
    /// Parses a decimal 32-bit integer with an optional sign; white space around it is
    /// allowed. False, with `value` unchanged, unless the whole text is such a number.
    static bool parseInt(const String& text, int& value);
    /// Parses a decimal floating-point number ("1", "-2.5", "1e3", "inf", "nan"); white space
    /// around it is allowed. False, with `value` unchanged, unless the whole text is one.
    static bool parseFloat(const String& text, float& value);
};

}  // namespace Core

#endif  // CORE_FORMAT_H
