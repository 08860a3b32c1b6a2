// ImageCache: 4-byte-per-pixel images scaled to the sizes a device draws them at, one scaled
// copy per image, so that a device scales once and reuses the result.
#ifndef DRAWING_IMAGECACHE_H
#define DRAWING_IMAGECACHE_H

#include "core/ByteArray.h"
#include "core/String.h"
#include "drawing/Export.h"

#include <map>

namespace Drawing {

/// Entries keyed "{image key}-{width}-{height}", ordered by `String::compare`. No capacity limit
/// and no lock: one thread at a time.
class DRAWING_API ImageCache {
public:
    ImageCache() = default;

    /// Scales `data` (`sourceWidth` x `sourceHeight` pixels of 4 bytes) to `width` x `height`
    /// with the B-spline filter, stores the result and returns it. The first entry, in key
    /// order, whose key starts with `key` followed by "-" is erased first; an entry still
    /// present under the new key keeps its value. Negative sizes and data shorter than the
    /// source size throw `Exception`. The result is stored, not copied: the reference holds
    /// until the next `storeBGRA` or the cache's end.
    const Core::ByteArray& storeBGRA(const Core::String& key,
                                     int sourceWidth,
                                     int sourceHeight,
                                     int width,
                                     int height,
                                     const Core::ByteArray& data);
    /// True, with the bytes in `out`, when `key` is stored at exactly that size; otherwise
    /// false and `out` unchanged.
    bool getBGRA(const Core::String& key, int width, int height, Core::ByteArray& out) const;

private:
    /// The cubic B-spline: 2/3 at 0, 1/6 at +-1, 0 at +-2 and beyond; in float. The resampling
    /// of bitmaps uses the same kernel.
    static float KernelBSpline(float x);
    /// `data` of 4-byte pixels scaled with the B-spline filter; `width` x `height` x 4 bytes.
    static Core::ByteArray resampleBGRA(
        const Core::ByteArray& data, int sourceWidth, int sourceHeight, int width, int height);

    std::map<Core::String, Core::ByteArray> entries;
    /// The last result of `storeBGRA` whose key was still present, so that it has a home.
    Core::ByteArray unstoredResult;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGECACHE_H
