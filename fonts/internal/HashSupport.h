// HashSupport: what the run caches' keys hash and compare with: a float's bits and a
// hash combiner.
#ifndef FONTS_INTERNAL_HASHSUPPORT_H
#define FONTS_INTERNAL_HASHSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Fonts {
namespace internal {

/// The bits of `value`: keys compare sizes by them, so that 0 and -0 stay apart and a NaN
/// never matches itself.
inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// `seed` with `value` mixed in.
inline std::size_t mixHash(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace internal
}  // namespace Fonts

#endif  // FONTS_INTERNAL_HASHSUPPORT_H
