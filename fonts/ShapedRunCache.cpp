// ShapedRunCache: per shard, a list in recency order and a hash index into it, under the
// shard's lock. One lock for the whole cache kept shaping threads waiting on each other.
#include "fonts/ShapedRunCache.h"

#include "fonts/internal/HashSupport.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace Fonts {

using internal::bitsOf;
using internal::mixHash;

bool ShapedRunKey::operator==(const ShapedRunKey& other) const {
    // Sizes compare by their bits, so a NaN key could never be found twice (it is refused
    // before shaping anyway) and 0 and -0 stay apart.
    return bitsOf(size) == bitsOf(other.size) && bitsOf(extent) == bitsOf(other.extent) &&
           weight == other.weight && style == other.style && text == other.text &&
           face == other.face;
}

std::size_t ShapedRunKeyHash::operator()(const ShapedRunKey& key) const noexcept {
    std::size_t h = std::hash<std::u16string>()(key.text);
    h = mixHash(h, std::hash<std::string>()(key.face));
    h = mixHash(h, bitsOf(key.size));
    h = mixHash(h, bitsOf(key.extent));
    h = mixHash(h, static_cast<std::size_t>(key.weight) * 31 + static_cast<std::size_t>(key.style));
    return h;
}

namespace {

// Shards from the budget: one per `kShardBytes`, within [1, kMaxShards].
std::size_t shardsFor(std::size_t budget) {
    return std::max<std::size_t>(
        1, std::min(budget / ShapedRunCache::kShardBytes, ShapedRunCache::kMaxShards));
}

// The shard of a hash. The high bits are mixed in, as the shard's own index uses the low ones.
std::size_t shardOf(std::size_t hash, std::size_t count) {
    const uint64_t mixed = static_cast<uint64_t>(hash) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(mixed >> 32) % count;
}

}  // namespace

ShapedRunCache::ShapedRunCache(std::size_t newBudget) : shardCount(1), budget(0) {
    setBudget(newBudget);
}

ShapedRunCache::~ShapedRunCache() {
    clear();
}

ShapedRunCache::Shard& ShapedRunCache::lockShard(std::size_t hash,
                                                 std::unique_lock<std::mutex>& lock) {
    for (;;) {
        const std::size_t count = shardCount.load(std::memory_order_acquire);
        Shard& shard = shards[shardOf(hash, count)];
        lock = std::unique_lock<std::mutex>(shard.mutex);
        // The layout changes only under every lock, so it is settled once one is held.
        if (shardCount.load(std::memory_order_relaxed) == count) {
            return shard;
        }
        lock.unlock();
    }
}

std::vector<std::unique_lock<std::mutex>> ShapedRunCache::lockAll() const {
    std::vector<std::unique_lock<std::mutex>> locks;
    locks.reserve(kMaxShards);
    for (const Shard& shard : shards) {
        locks.emplace_back(shard.mutex);
    }
    return locks;
}

template <class Field>
std::size_t ShapedRunCache::sum(Field field) const {
    const auto locks = lockAll();
    std::size_t total = 0;
    for (const Shard& shard : shards) {
        total += field(shard);
    }
    return total;
}

Core::SmartPtr<ShapedRun> ShapedRunCache::find(const ShapedRunKey& key,
                                               Core::SmartPtr<Lease>* lease) {
    std::unique_lock<std::mutex> lock;
    Shard& shard = lockShard(ShapedRunKeyHash()(key), lock);
    const auto found = shard.index.find(key);
    if (found == shard.index.end()) {
        ++shard.misses;
        if (lease != nullptr) {
            *lease = nullptr;
        }
        return Core::SmartPtr<ShapedRun>();
    }
    ++shard.hits;
    shard.entries.splice(shard.entries.begin(), shard.entries, found->second);
    if (lease != nullptr) {
        *lease = found->second->lease;
    }
    return found->second->run;
}

Core::SmartPtr<ShapedRunCache::Lease> ShapedRunCache::insert(const ShapedRunKey& key,
                                                             const Core::SmartPtr<ShapedRun>& run) {
    const std::size_t size = run->getByteSize() + sizeof(Entry) +
                             key.text.capacity() * sizeof(char16_t) + key.face.capacity();
    std::unique_lock<std::mutex> lock;
    Shard& shard = lockShard(ShapedRunKeyHash()(key), lock);
    const auto found = shard.index.find(key);
    if (found != shard.index.end()) {
        shard.bytes -= found->second->bytes;
        found->second->lease->over.store(true, std::memory_order_release);
        shard.entries.erase(found->second);
        shard.index.erase(found);
    }
    if (size > shard.budget) {
        return Core::SmartPtr<Lease>();
    }
    Core::SmartPtr<Lease> lease(new Lease());
    shard.entries.push_front(Entry{key, run, lease, size});
    shard.index.emplace(key, shard.entries.begin());
    shard.bytes += size;
    shard.trim();
    return lease;
}

void ShapedRunCache::Shard::trim() {
    // A run whose copies were used since the last look is kept once more, as the most
    // recent: those uses never reach the shard. At most one pass over the shard, since the
    // copies may mark runs again meanwhile.
    std::size_t secondChances = entries.size();
    while (bytes > budget && !entries.empty()) {
        Entry& last = entries.back();
        if (secondChances > 0 && last.lease->used.load(std::memory_order_relaxed)) {
            --secondChances;
            last.lease->used.store(false, std::memory_order_relaxed);
            entries.splice(entries.begin(), entries, std::prev(entries.end()));
            continue;
        }
        bytes -= last.bytes;
        last.lease->over.store(true, std::memory_order_release);
        index.erase(last.key);
        entries.pop_back();
    }
}

void ShapedRunCache::Shard::drop() {
    for (Entry& entry : entries) {
        entry.lease->over.store(true, std::memory_order_release);
    }
    index.clear();
    entries.clear();
    bytes = 0;
}

void ShapedRunCache::setBudget(std::size_t newBudget) {
    const auto locks = lockAll();
    const std::size_t count = shardsFor(newBudget);
    if (count != shardCount.load(std::memory_order_relaxed)) {
        // Runs move to their new shards, each shard's oldest first, so that a shard's order
        // survives the move.
        List moving;
        for (Shard& shard : shards) {
            moving.splice(moving.end(), shard.entries);
            shard.index.clear();
            shard.bytes = 0;
        }
        while (!moving.empty()) {
            Shard& target = shards[shardOf(ShapedRunKeyHash()(moving.back().key), count)];
            target.entries.splice(target.entries.begin(), moving, std::prev(moving.end()));
            target.index.emplace(target.entries.front().key, target.entries.begin());
            target.bytes += target.entries.front().bytes;
        }
        shardCount.store(count, std::memory_order_release);
    }
    budget = newBudget;
    for (std::size_t i = 0; i < kMaxShards; ++i) {
        // The remainder goes to the first shards, so that the shares add up to the budget.
        shards[i].budget = i < count ? newBudget / count + (i < newBudget % count ? 1 : 0) : 0;
        shards[i].trim();
    }
}

std::size_t ShapedRunCache::getBudget() const {
    // Changed only under every lock, so any one of them will do.
    std::lock_guard<std::mutex> lock(shards[0].mutex);
    return budget;
}

std::size_t ShapedRunCache::getShardCount() const {
    return shardCount.load(std::memory_order_acquire);
}

std::size_t ShapedRunCache::getByteSize() const {
    return sum([](const Shard& shard) { return shard.bytes; });
}

std::size_t ShapedRunCache::getRunCount() const {
    return sum([](const Shard& shard) { return shard.entries.size(); });
}

std::size_t ShapedRunCache::getHits() const {
    std::size_t copies = 0;
    for (const Counter& counter : copyHits) {
        copies += counter.value.load(std::memory_order_relaxed);
    }
    return copies + sum([](const Shard& shard) { return shard.hits; });
}

void ShapedRunCache::countCopyHit() {
    // Threads take the counters in turn, so up to `kMaxShards` threads count apart.
    static std::atomic<std::size_t> nextSlot(0);
    static thread_local const std::size_t slot =
        nextSlot.fetch_add(1, std::memory_order_relaxed) % kMaxShards;
    copyHits[slot].value.fetch_add(1, std::memory_order_relaxed);
}

std::size_t ShapedRunCache::getMisses() const {
    return sum([](const Shard& shard) { return shard.misses; });
}

void ShapedRunCache::clear() {
    const auto locks = lockAll();
    for (Shard& shard : shards) {
        shard.drop();
    }
}

}  // namespace Fonts
