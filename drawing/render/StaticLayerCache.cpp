#include "drawing/render/StaticLayerCache.h"

#include <utility>

namespace Drawing {

const StaticLayerCache::Layer* StaticLayerCache::find(const Key& key) {
    const auto found = layers.find(key);
    if (found == layers.end()) {
        return nullptr;
    }
    found->second.lastUse = ++clock;
    return &found->second;
}

void StaticLayerCache::insert(const Key& key, Layer layer) {
    const auto existing = layers.find(key);
    if (existing != layers.end()) {
        counters.contentBytes -= existing->second.contentBytes;
        layers.erase(existing);
    }
    if (limit != 0) {
        while (layers.size() >= limit) {
            evictOldest();
        }
    }
    layer.lastUse = ++clock;
    counters.contentBytes += layer.contentBytes;
    layers.emplace(key, std::move(layer));
    ++counters.layersBuilt;
    counters.entries = layers.size();
}

void StaticLayerCache::setLimit(std::size_t newLimit) {
    limit = newLimit;
    if (limit != 0) {
        while (layers.size() > limit) {
            evictOldest();
        }
    }
    counters.entries = layers.size();
}

// A linear search: it runs only when a new layer is built into a full cache, and building the
// layer costs far more.
void StaticLayerCache::evictOldest() {
    auto oldest = layers.begin();
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        if (it->second.lastUse < oldest->second.lastUse) {
            oldest = it;
        }
    }
    counters.contentBytes -= oldest->second.contentBytes;
    layers.erase(oldest);
    ++counters.layersEvicted;
    counters.entries = layers.size();
}

}  // namespace Drawing
