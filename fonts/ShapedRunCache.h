// ShapedRunCache: shaped runs by (face, size, fit, text), least recently used first out, within
// a byte budget. A variable-data job that repeats its static text shapes each run once.
#ifndef FONTS_SHAPEDRUNCACHE_H
#define FONTS_SHAPEDRUNCACHE_H

#include "core/Object.h"
#include "core/SmartPtr.h"

#include "fonts/ShapedRun.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

/// A thread-safe LRU cache. It is split into shards, each under its own lock with its share
/// of the budget, chosen by the key's hash, so that shaping threads seldom wait for each other;
/// recency is kept per shard. A budget under `kShardBytes` times two is one shard, an exact LRU.
/// A run larger than its shard's share of the budget is not kept.
class ShapedRunCache {
public:
    /// What a copy of a cached run kept outside the cache holds (a thread's own, found without
    /// a lock): whether the cache still keeps the run, and whether the copy was used since the
    /// cache last looked. A used run that would be dropped as the oldest is kept once more.
    class Lease : public Core::Object {
    public:
        /// True once the cache has let the run go (trimmed, replaced, cleared, or the cache
        /// ended): the copy is to be given up.
        bool isOver() const { return over.load(std::memory_order_acquire); }
        /// Notes a use; writes only when the cache has looked since the last one.
        void markUsed() {
            if (!used.load(std::memory_order_relaxed)) {
                used.store(true, std::memory_order_relaxed);
            }
        }

    private:
        friend class ShapedRunCache;
        std::atomic<bool> over{false};
        std::atomic<bool> used{false};
    };

    /// 1 MiB: some thousands of typical lines, so that a long job's memory levels off early
    /// while its repeated lines stay cached.
    static const std::size_t kDefaultBudget = 1u << 20;
    /// The least budget of a shard, and the most shards: a shard holds hundreds of lines, and
    /// 16 locks keep 15 threads' lookups mostly apart.
    static constexpr std::size_t kShardBytes = 64u << 10;
    static constexpr std::size_t kMaxShards = 16;

    explicit ShapedRunCache(std::size_t budget = kDefaultBudget);
    /// Ends every lease.
    ~ShapedRunCache();
    ShapedRunCache(const ShapedRunCache&) = delete;
    ShapedRunCache& operator=(const ShapedRunCache&) = delete;

    /// The cached run, made the most recent; null when absent. With `lease`, also the run's
    /// lease (null when absent).
    Core::SmartPtr<ShapedRun> find(const ShapedRunKey& key, Core::SmartPtr<Lease>* lease = nullptr);
    /// Keeps `run` under `key` (replacing an older one) and drops the least recently used
    /// runs until the cache fits its budget again. Returns the run's lease; null when the run
    /// is too large to keep.
    Core::SmartPtr<Lease> insert(const ShapedRunKey& key, const Core::SmartPtr<ShapedRun>& run);
    /// Sets the budget in bytes and drops runs until the cache fits it; 0 keeps nothing.
    void setBudget(std::size_t budget);
    std::size_t getBudget() const;
    /// Bytes held: the runs' own sizes plus their keys' text.
    std::size_t getByteSize() const;
    std::size_t getRunCount() const;
    /// Lookups that found a run, and that did not, since the cache was made; runs found among a
    /// thread's own copies of the cache's runs count as found.
    std::size_t getHits() const;
    std::size_t getMisses() const;
    void clear();
    /// Counts a lookup answered by a thread's own copy of a run the cache keeps, without a lock
    /// and without a cache line that other threads write.
    void countCopyHit();

    /// Shards in use, from the budget.
    std::size_t getShardCount() const;

private:
    struct Entry {
        ShapedRunKey key;
        Core::SmartPtr<ShapedRun> run;
        Core::SmartPtr<Lease> lease;
        std::size_t bytes;
    };
    using List = std::list<Entry>;

    // On its own cache lines, so that threads working in different shards share none.
    struct alignas(64) Shard {
        mutable std::mutex mutex;
        std::size_t budget = 0;
        std::size_t bytes = 0;
        std::size_t hits = 0;
        std::size_t misses = 0;
        List entries;
        std::unordered_map<ShapedRunKey, List::iterator, ShapedRunKeyHash> index;

        void trim();
        // Drops every entry, ending their leases.
        void drop();
    };

    // The shard of `hash`, locked; `lock` holds it.
    Shard& lockShard(std::size_t hash, std::unique_lock<std::mutex>& lock);
    // Every shard's lock, in order, for changes of the layout and for the totals.
    std::vector<std::unique_lock<std::mutex>> lockAll() const;
    template <class Field>
    std::size_t sum(Field field) const;

    Shard shards[kMaxShards];
    // Hits of the threads' copies, summed on reading; each thread counts into its own line,
    // two lines apart, since processors fetch neighbouring lines in pairs.
    struct alignas(128) Counter {
        std::atomic<std::size_t> value{0};
    };
    Counter copyHits[kMaxShards];
    // Changed only under every shard's lock; read before taking one and checked after.
    std::atomic<std::size_t> shardCount;
    std::size_t budget;
};

}  // namespace Fonts

#endif  // FONTS_SHAPEDRUNCACHE_H
