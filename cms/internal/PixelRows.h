// Runs a transform over a whole bitmap, its rows split into bands over threads for large ones.
#ifndef CMS_INTERNAL_PIXELROWS_H
#define CMS_INTERNAL_PIXELROWS_H

#include "cms/Transform.h"

#include <cstddef>
#include <cstdint>

namespace Cms {
namespace internal {

/// `height` rows of `width` pixels from `in` to `out`, in `threads` bands (0: one a core, at
/// most one a row). Each pixel's result depends on that pixel alone, so every split gives the
/// same bytes.
void applyByRows(const Transform& transform,
                 const uint8_t* in,
                 uint8_t* out,
                 std::size_t width,
                 std::size_t height,
                 unsigned threads);

}  // namespace internal
}  // namespace Cms

#endif  // CMS_INTERNAL_PIXELROWS_H
