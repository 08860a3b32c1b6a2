// ShapedRunCache: shaped runs by (face, size, fit, text), least recently used first out, within
// a byte budget. A variable-data job that repeats its static text shapes each run once.
#ifndef FONTS_SHAPEDRUNCACHE_H
#define FONTS_SHAPEDRUNCACHE_H

#include "core/SmartPtr.h"

#include "fonts/ShapedRun.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Fonts {

/// What a run was shaped from. `weight` and `style` take part because they steer the choice
/// of fallback faces.
struct ShapedRunKey {
    std::string face;
    std::u16string text;
    float size = 0;
    float extent = 0;
    int32_t weight = 0;
    int32_t style = 0;

    bool operator==(const ShapedRunKey& other) const;
};

struct ShapedRunKeyHash {
    std::size_t operator()(const ShapedRunKey& key) const noexcept;
};

/// A thread-safe LRU cache. A run larger than the whole budget is not kept.
class ShapedRunCache {
public:
    /// 1 MiB: some thousands of typical lines, so that a long job's memory levels off early
    /// while its repeated lines stay cached.
    static const std::size_t kDefaultBudget = 1u << 20;

    explicit ShapedRunCache(std::size_t budget = kDefaultBudget);
    ShapedRunCache(const ShapedRunCache&) = delete;
    ShapedRunCache& operator=(const ShapedRunCache&) = delete;

    /// The cached run, made the most recent; null when absent.
    Core::SmartPtr<ShapedRun> find(const ShapedRunKey& key);
    /// Keeps `run` under `key` (replacing an older one) and drops the least recently used
    /// runs until the cache fits its budget again.
    void insert(const ShapedRunKey& key, const Core::SmartPtr<ShapedRun>& run);
    /// Sets the budget in bytes and drops runs until the cache fits it; 0 keeps nothing.
    void setBudget(std::size_t budget);
    std::size_t getBudget() const;
    /// Bytes held: the runs' own sizes plus their keys' text.
    std::size_t getByteSize() const;
    std::size_t getRunCount() const;
    /// Lookups that found a run, and that did not, since the cache was made.
    std::size_t getHits() const;
    std::size_t getMisses() const;
    void clear();

private:
    struct Entry {
        ShapedRunKey key;
        Core::SmartPtr<ShapedRun> run;
        std::size_t bytes;
    };
    using List = std::list<Entry>;

    void trim();

    mutable std::mutex mutex;
    std::size_t budget;
    std::size_t bytes;
    std::size_t hits;
    std::size_t misses;
    List entries;
    std::unordered_map<ShapedRunKey, List::iterator, ShapedRunKeyHash> index;
};

}  // namespace Fonts

#endif  // FONTS_SHAPEDRUNCACHE_H
