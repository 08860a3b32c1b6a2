// StaticLayerCache: the layers by digest, with their last use for the least-recently-used bound.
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
    makeRoom(1, layer.contentBytes);
    layer.lastUse = ++clock;
    counters.contentBytes += layer.contentBytes;
    layers.emplace(key, std::move(layer));
    ++counters.layersBuilt;
    counters.entries = layers.size();
}

void StaticLayerCache::setLimit(std::size_t newLimit) {
    limit = newLimit;
    makeRoom(0, 0);
    counters.entries = layers.size();
}

void StaticLayerCache::setByteLimit(std::size_t newLimit) {
    byteLimit = newLimit;
    makeRoom(0, 0);
    counters.entries = layers.size();
}

void StaticLayerCache::makeRoom(std::size_t incoming, std::size_t incomingBytes) {
    while (!layers.empty() &&
           ((limit != 0 && layers.size() + incoming > limit) ||
            (byteLimit != 0 && counters.contentBytes + incomingBytes > byteLimit))) {
        evictOldest();
    }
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
