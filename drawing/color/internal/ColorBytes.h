// Helpers of the colour classes: the byte and integer truncations their formulas are written
// in, and the warning of an unsupported conversion.
#ifndef DRAWING_COLOR_INTERNAL_COLORBYTES_H
#define DRAWING_COLOR_INTERNAL_COLORBYTES_H

#include "core/Log.h"
#include "core/String.h"
#include "core/StringFormatStream.h"

#include <cmath>
#include <cstdint>

namespace Drawing {
namespace internal {

/// `x` truncated toward zero to a 32-bit integer. Values past the range saturate and NaN gives
/// 0, where a plain cast would be undefined.
inline int32_t truncateToInt32(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= 2147483647.0) {
        return INT32_MAX;
    }
    if (x <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(x);
}

/// The low eight bits of `x` truncated toward zero.
inline uint8_t byteOf(double x) {
    return static_cast<uint8_t>(static_cast<uint32_t>(truncateToInt32(x)) & 0xFFu);
}

/// A unit value (a CMYK component, an RGB share) as a 0-255 byte: clamped to [0, 1] (NaN as 0),
/// times 255, truncated.
inline uint8_t unitToByte(double value) {
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 1.0) {
        return 255;
    }
    return static_cast<uint8_t>(value * 255.0);
}

/// Logs message 1005 for a conversion of `className` to `target` that is not supported.
inline void warnUnsupportedConversion(const char* className, const char* target) {
    Core::Log::warning(
        (Core::StringFormatStream(Core::String::loadString(1005)) << className << target)
            .getString());
}

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_COLOR_INTERNAL_COLORBYTES_H
