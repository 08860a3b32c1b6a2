// ImageCache: one scaled copy per image key, replaced by the next size stored for that image.
#include "drawing/raster/ImageCache.h"

#include "core/StringFormatStream.h"
#include "drawing/raster/kernels/RasterFast.h"
#include "drawing/raster/kernels/RasterReference.h"

#include <utility>

namespace Drawing {

using Core::ByteArray;
using Core::String;

namespace {

String entryKey(const String& key, int width, int height) {
    return (Core::StringFormatStream("{0}-{1}-{2}") << key << width << height).getString();
}

}  // namespace

const ByteArray& ImageCache::storeBGRA(const String& key,
                                       int sourceWidth,
                                       int sourceHeight,
                                       int width,
                                       int height,
                                       const ByteArray& data) {
    ByteArray result = resampleBGRA(data, sourceWidth, sourceHeight, width, height);
    // Only the prefix is compared, so the first entry of another image whose key continues
    // this one after a hyphen can go too; devices rely on one erase per store.
    const String prefix = (Core::StringFormatStream("{0}-") << key).getString();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first.startsWith(prefix)) {
            entries.erase(it);
            break;
        }
    }
    const auto stored = entries.try_emplace(entryKey(key, width, height), std::move(result));
    if (stored.second) {
        return stored.first->second;
    }
    // The entry present keeps its value; `result` was left alone by try_emplace.
    unstoredResult = std::move(result);
    return unstoredResult;
}

bool ImageCache::getBGRA(const String& key, int width, int height, ByteArray& out) const {
    const auto it = entries.find(entryKey(key, width, height));
    if (it == entries.end()) {
        return false;
    }
    out = it->second;
    return true;
}

float ImageCache::KernelBSpline(float x) {
    return internal::reference::kernelBSpline(x);
}

ByteArray ImageCache::resampleBGRA(
    const ByteArray& data, int sourceWidth, int sourceHeight, int width, int height) {
    return internal::fast::resampleBGRA(data, sourceWidth, sourceHeight, width, height);
}

}  // namespace Drawing
