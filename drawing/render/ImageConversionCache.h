// ImageConversionCache: the images a filter has converted, kept by the key of their result, so
// that an image drawn on every page (the photo of a form letter) is converted once. Bounded by
// the pixel bytes it holds; the least recently used image goes first.
#ifndef DRAWING_IMAGECONVERSIONCACHE_H
#define DRAWING_IMAGECONVERSIONCACHE_H

#include "core/CriticalSection.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/render/ImageFilter.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace Drawing {

class Image;

/// What an image-conversion cache has done so far.
struct ImageConversionCounters {
    /// Images found converted already.
    int64_t hits = 0;
    /// Images with a hash key that were not in the cache.
    int64_t misses = 0;
    /// Conversions made: the misses, and the images without a hash key, which are never kept.
    int64_t conversions = 0;
    /// Images dropped to stay within the byte limit.
    int64_t evictions = 0;
    /// Images held now.
    std::size_t entries = 0;
    /// The pixel bytes of the images held now.
    std::size_t bytes = 0;
};

/// Converted images by `ImageFilter::getResultKey`, which holds everything that changes the
/// result, so a hit gives the same pixels a new conversion would. Thread-safe: render contexts
/// on several threads may share one. Two threads missing the same image at once may both
/// convert it; the cache keeps the first and both get the same object.
class DRAWING_API ImageConversionCache : public Core::Object {
public:
    /// 64 MiB: the images of a long job's forms several times over.
    static constexpr std::size_t kDefaultByteLimit = std::size_t{64} << 20;

    /// `filter.convertImage(image)`, from the cache when it was converted before. The default
    /// filter returns `image` itself and counts nothing. Throws what `convertImage` throws.
    /// `frame` is the frame `image` has selected, part of the key of an image of several
    /// frames (`ImageFilter::getResultKey`).
    Core::SmartPtr<Image> convert(const ImageFilter& filter,
                                  const Core::SmartPtr<Image>& image,
                                  int frame = 0);

    /// Drops the least recently used images until at most `newLimit` pixel bytes are held; 0
    /// keeps nothing. An image larger than the limit is converted and returned but not kept.
    void setByteLimit(std::size_t newLimit);
    std::size_t getByteLimit() const;
    ImageConversionCounters getCounters() const;
    /// Drops every image; the counters stay.
    void clear();

private:
    struct Entry {
        std::string key;
        Core::SmartPtr<Image> image;
        std::size_t bytes;
    };
    using Order = std::list<Entry>;

    void makeRoom(std::size_t incomingBytes);

    mutable Core::CriticalSection lock;
    /// Most recently used first.
    Order order;
    std::unordered_map<std::string, Order::iterator> index;
    std::size_t byteLimit = kDefaultByteLimit;
    ImageConversionCounters counters;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGECONVERSIONCACHE_H
