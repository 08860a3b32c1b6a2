// TransformCache: transforms by (profiles, intent, flags, pixel layouts), least recently used
// first out, so that a job with thousands of images builds each transform once.
#ifndef CMS_TRANSFORMCACHE_H
#define CMS_TRANSFORMCACHE_H

#include "core/SmartPtr.h"

#include "cms/Transform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Cms {

/// A thread-safe cache of at most `capacity` transforms. A transform is built under the cache's
/// lock, so threads asking for the same one at once build it once.
class TransformCache {
public:
    /// 64: every (source, destination, intent) pair of a job and its layouts, many times over.
    static const std::size_t kDefaultCapacity = 64;

    explicit TransformCache(std::size_t capacity = kDefaultCapacity);
    TransformCache(const TransformCache&) = delete;
    TransformCache& operator=(const TransformCache&) = delete;

    /// The process's cache, used where no other is given.
    static TransformCache& shared();

    /// The cached transform, or a new one (`Transform::create`, which throws as it does).
    Core::SmartPtr<Transform> get(const std::vector<Core::SmartPtr<Profile>>& profiles,
                                  const TransformOptions& options,
                                  PixelLayout input,
                                  PixelLayout output);
    /// Keeps at most `capacity` transforms (0 keeps none), dropping the oldest.
    void setCapacity(std::size_t capacity);
    std::size_t getCapacity() const;
    std::size_t getSize() const;
    /// Lookups that found a transform, and that built one, since the cache was made.
    std::size_t getHits() const;
    std::size_t getMisses() const;
    void clear();
    /// Changes whenever the cache lets a transform go (trimmed, cleared), so that a caller's
    /// own front of recent transforms knows to ask again rather than keep one alive.
    uint64_t getGeneration() const { return generation.load(std::memory_order_acquire); }

private:
    struct Entry {
        std::string key;
        Core::SmartPtr<Transform> transform;
    };
    using List = std::list<Entry>;

    void trim();

    mutable std::mutex mutex;
    std::atomic<uint64_t> generation;
    std::size_t capacity;
    std::size_t hits;
    std::size_t misses;
    List entries;
    std::unordered_map<std::string, List::iterator> index;
};

}  // namespace Cms

#endif  // CMS_TRANSFORMCACHE_H
