#include "cms/TransformCache.h"

namespace Cms {

using Core::SmartPtr;

TransformCache::TransformCache(std::size_t newCapacity)
    : generation(0), capacity(newCapacity), hits(0), misses(0) {}

TransformCache& TransformCache::shared() {
    static TransformCache cache;
    return cache;
}

SmartPtr<Transform> TransformCache::get(const std::vector<SmartPtr<Profile>>& profiles,
                                        const TransformOptions& options,
                                        PixelLayout input,
                                        PixelLayout output) {
    for (const SmartPtr<Profile>& profile : profiles) {
        if (profile.isNull()) {
            // Transform::create says why.
            return Transform::create(profiles, options, input, output);
        }
    }
    const std::string key = Transform::makeKey(profiles, options, input, output);
    std::lock_guard<std::mutex> hold(mutex);
    const auto found = index.find(key);
    if (found != index.end()) {
        ++hits;
        entries.splice(entries.begin(), entries, found->second);
        return found->second->transform;
    }
    ++misses;
    SmartPtr<Transform> transform = Transform::create(profiles, options, input, output);
    if (capacity > 0) {
        entries.push_front(Entry{key, transform});
        index.emplace(key, entries.begin());
        trim();
    }
    return transform;
}

void TransformCache::trim() {
    while (entries.size() > capacity) {
        index.erase(entries.back().key);
        entries.pop_back();
        generation.fetch_add(1, std::memory_order_acq_rel);
    }
}

void TransformCache::setCapacity(std::size_t newCapacity) {
    std::lock_guard<std::mutex> hold(mutex);
    capacity = newCapacity;
    trim();
}

std::size_t TransformCache::getCapacity() const {
    std::lock_guard<std::mutex> hold(mutex);
    return capacity;
}

std::size_t TransformCache::getSize() const {
    std::lock_guard<std::mutex> hold(mutex);
    return entries.size();
}

std::size_t TransformCache::getHits() const {
    std::lock_guard<std::mutex> hold(mutex);
    return hits;
}

std::size_t TransformCache::getMisses() const {
    std::lock_guard<std::mutex> hold(mutex);
    return misses;
}

void TransformCache::clear() {
    std::lock_guard<std::mutex> hold(mutex);
    entries.clear();
    index.clear();
    generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace Cms
