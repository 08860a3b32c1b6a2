// ImageConversionCache: a map into a recency list; conversions run outside the lock.
#include "drawing/render/ImageConversionCache.h"

#include "core/String.h"
#include "drawing/raster/ConvertedImage.h"
#include "drawing/raster/Image.h"

#include <string>
#include <utility>

namespace Drawing {

using Core::SmartPtr;

namespace {

std::size_t pixelBytesOf(const SmartPtr<Image>& image) {
    const auto* converted = dynamic_cast<const ConvertedImage*>(image.get());
    return converted != nullptr ? converted->getPixelBytes() : 0;
}

}  // namespace

SmartPtr<Image> ImageConversionCache::convert(const ImageFilter& filter,
                                              const SmartPtr<Image>& image,
                                              int frame) {
    if (filter.isDefault() || image.isNull()) {
        return filter.convertImage(image, frame);
    }
    const std::string key = filter.getResultKey(*image, frame).toUTF8();
    if (key.empty()) {
        SmartPtr<Image> converted = filter.convertImage(image, frame);
        Core::CriticalSection::Lock hold(lock);
        ++counters.conversions;
        return converted;
    }
    {
        Core::CriticalSection::Lock hold(lock);
        const auto found = index.find(key);
        if (found != index.end()) {
            order.splice(order.begin(), order, found->second);
            ++counters.hits;
            return found->second->image;
        }
        ++counters.misses;
        ++counters.conversions;
    }
    // Converted without the lock: other threads keep finding their images meanwhile.
    SmartPtr<Image> converted = filter.convertImage(image, frame);
    const std::size_t bytes = pixelBytesOf(converted);
    Core::CriticalSection::Lock hold(lock);
    const auto raced = index.find(key);
    if (raced != index.end()) {
        return raced->second->image;
    }
    if (bytes > byteLimit) {
        return converted;
    }
    makeRoom(bytes);
    order.push_front(Entry{key, converted, bytes});
    index.emplace(key, order.begin());
    counters.bytes += bytes;
    counters.entries = order.size();
    return converted;
}

void ImageConversionCache::setByteLimit(std::size_t newLimit) {
    Core::CriticalSection::Lock hold(lock);
    byteLimit = newLimit;
    makeRoom(0);
}

std::size_t ImageConversionCache::getByteLimit() const {
    Core::CriticalSection::Lock hold(lock);
    return byteLimit;
}

ImageConversionCounters ImageConversionCache::getCounters() const {
    Core::CriticalSection::Lock hold(lock);
    return counters;
}

void ImageConversionCache::clear() {
    Core::CriticalSection::Lock hold(lock);
    index.clear();
    order.clear();
    counters.bytes = 0;
    counters.entries = 0;
}

void ImageConversionCache::makeRoom(std::size_t incomingBytes) {
    while (!order.empty() && counters.bytes + incomingBytes > byteLimit) {
        const Entry& oldest = order.back();
        counters.bytes -= oldest.bytes;
        index.erase(oldest.key);
        order.pop_back();
        ++counters.evictions;
    }
    counters.entries = order.size();
}

}  // namespace Drawing
