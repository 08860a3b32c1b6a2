// ShapedRunCache: a list in recency order and a hash index into it, under one lock. Lookups
// are short (a hash and a splice), so one lock serves many shaping threads.
#include "fonts/ShapedRunCache.h"

#include <cstring>
#include <functional>

namespace Fonts {

namespace {

// Looks up shaped runs by key and evicts old ones to stay within a byte budget. A hit moves its
// entry to the front of the list, an insert adds one there, and trimming takes entries off the
// back. The list, the index and the byte total describe the same entries, so they must change
// together while the mutex is held.
uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::size_t mix(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

bool ShapedRunKey::operator==(const ShapedRunKey& other) const {
    // Sizes compare by their bits, so a NaN key could never be found twice (it is refused
    // before shaping anyway) and 0 and -0 stay apart.
    return bitsOf(size) == bitsOf(other.size) && bitsOf(extent) == bitsOf(other.extent) &&
           weight == other.weight && style == other.style && text == other.text &&
           face == other.face;
}

// Hashes the same float bits that equality compares, so equal keys hash alike. Different keys may
// collide, as weight 400 with style 32 and weight 401 with style 1 do (both 12432); equality then
// tells them apart.
std::size_t ShapedRunKeyHash::operator()(const ShapedRunKey& key) const noexcept {
    std::size_t h = std::hash<std::u16string>()(key.text);
    h = mix(h, std::hash<std::string>()(key.face));
    h = mix(h, bitsOf(key.size));
    h = mix(h, bitsOf(key.extent));
    h = mix(h, static_cast<std::size_t>(key.weight) * 31 + static_cast<std::size_t>(key.style));
    return h;
}

ShapedRunCache::ShapedRunCache(std::size_t newBudget)
    : budget(newBudget), bytes(0), hits(0), misses(0) {}

Core::SmartPtr<ShapedRun> ShapedRunCache::find(const ShapedRunKey& key) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = index.find(key);
    if (found == index.end()) {
        ++misses;
        return Core::SmartPtr<ShapedRun>();
    }
    ++hits;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    entries.splice(entries.begin(), entries, found->second);
    return found->second->run;
}

// Two threads that miss the same key may both shape it; the later insert replaces the earlier run.
// The run must not be null, as its size is read first.
void ShapedRunCache::insert(const ShapedRunKey& key, const Core::SmartPtr<ShapedRun>& run) {
    const std::size_t size = run->getByteSize() + sizeof(Entry) +
                             key.text.capacity() * sizeof(char16_t) + key.face.capacity();
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = index.find(key);
    if (found != index.end()) {
        bytes -= found->second->bytes;
        entries.erase(found->second);
        index.erase(found);
    }
    // Checked after the old entry is gone, so an oversized run still removes its predecessor. A
    // run that passes fits the budget alone, so trimming never drops the one just added.
    if (size > budget) {
        return;
    }
    entries.push_front(Entry{key, run, size});
    index.emplace(key, entries.begin());
    bytes += size;
    trim();
}

// The caller must hold the mutex, which cannot be locked twice by one thread. With a budget of
// 1000 and 1200 bytes held, dropping a last entry of 250 leaves 950 and ends the loop.
void ShapedRunCache::trim() {
    while (bytes > budget && !entries.empty()) {
        const Entry& last = entries.back();
        bytes -= last.bytes;
        // The key lives inside the list entry, so the index lets go of it before the entry is
        // destroyed.
        index.erase(last.key);
        entries.pop_back();
    }
}

void ShapedRunCache::setBudget(std::size_t newBudget) {
    std::lock_guard<std::mutex> lock(mutex);
    budget = newBudget;
    trim();
}

std::size_t ShapedRunCache::getBudget() const {
    std::lock_guard<std::mutex> lock(mutex);
    return budget;
}

std::size_t ShapedRunCache::getByteSize() const {
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
}

std::size_t ShapedRunCache::getRunCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return entries.size();
}

std::size_t ShapedRunCache::getHits() const {
    std::lock_guard<std::mutex> lock(mutex);
    return hits;
}

std::size_t ShapedRunCache::getMisses() const {
    std::lock_guard<std::mutex> lock(mutex);
    return misses;
}

// The budget and the hit and miss counts stay as they are.
void ShapedRunCache::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    index.clear();
    entries.clear();
    bytes = 0;
}

}  // namespace Fonts
