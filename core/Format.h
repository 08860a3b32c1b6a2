// Format: locale-independent parsing of numbers from text, and the shortest text of a number.
#ifndef CORE_FORMAT_H
#define CORE_FORMAT_H

#include "core/Export.h"
#include "core/String.h"

#include <string>

namespace Core {

class CORE_API Format {
public:
    /// Parses a decimal 32-bit integer with an optional sign; white space around it is
    /// allowed. False, with `value` unchanged, unless the whole text is such a number.
    static bool parseInt(const String& text, int& value);
    /// Parses a decimal floating-point number ("1", "-2.5", "1e3", "inf", "nan"); white space
    /// around it is allowed. False, with `value` unchanged, unless the whole text is one.
    static bool parseFloat(const String& text, float& value);
    /// The shortest decimal text that reads back to `value` in its own type ("1", "0.5",
    /// "0.1"), independent of the locale; "NaN", "Infinity" or "-Infinity" for the others.
    static std::string formatNumber(float value);
    static std::string formatNumber(double value);
};

}  // namespace Core

#endif  // CORE_FORMAT_H
