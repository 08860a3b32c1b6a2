// StaticLayerCache: the static layers a render context has built in variable-data mode, keyed by
// the digest of their content, so that a page with the same static content places the same
// fragment again. Bounded: the least recently used layer goes first.
#ifndef DRAWING_STATICLAYERCACHE_H
#define DRAWING_STATICLAYERCACHE_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/render/IOutputContext.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace Drawing {

/// What a render context's static-layer cache has done so far.
struct StaticLayerCounters {
    /// Layers built: pages whose static content matched no cached layer.
    int64_t layersBuilt = 0;
    /// Pages that placed a cached layer again.
    int64_t layersReused = 0;
    /// Layers dropped to keep the cache within its limit.
    int64_t layersEvicted = 0;
    /// Layers held now.
    std::size_t entries = 0;
    /// The bytes of static content the held layers were built from, as digested: a measure of
    /// what they hold (the fragments' own memory belongs to the device).
    std::size_t contentBytes = 0;
};

/// Layers by the 16 bytes of their content digest. Holds at most `getLimit()` layers and at most
/// `getByteLimit()` bytes of content, 0 meaning no limit; adding one more drops the least
/// recently found or added until both hold.
class DRAWING_API StaticLayerCache {
public:
    using Key = std::array<uint8_t, 16>;

    struct Layer {
        Core::SmartPtr<IOutputContext> fragment;
        /// The page it was built on.
        int page = 0;
        /// The line logged each time it is placed again.
        Core::String reuseLine;
        std::size_t contentBytes = 0;
        uint64_t lastUse = 0;
    };

    /// The default limit: enough for the forms of a long job, bounded against content that
    /// changes every page.
    static constexpr std::size_t kDefaultLimit = 256;

    /// The layer under `key`, marked as just used, or null.
    const Layer* find(const Key& key);
    /// Adds a layer, first dropping the least recently used one when the cache is full. A key
    /// already present is replaced.
    void insert(const Key& key, Layer layer);
    /// Drops the least recently used layers beyond `newLimit`; 0 means no limit.
    void setLimit(std::size_t newLimit);
    std::size_t getLimit() const { return limit; }
    /// Drops the least recently used layers until their content bytes are at most `newLimit`;
    /// 0 (the default) means no limit. A layer larger than the limit is still kept alone.
    void setByteLimit(std::size_t newLimit);
    std::size_t getByteLimit() const { return byteLimit; }
    const StaticLayerCounters& getCounters() const { return counters; }
    /// Counts a page that placed a cached layer.
    void countReuse() { ++counters.layersReused; }
    /// Counts a layer built and not kept.
    void countBuild() { ++counters.layersBuilt; }

private:
    void evictOldest();
    /// Drops layers until `incoming` more layers of `incomingBytes` fit within both limits.
    void makeRoom(std::size_t incoming, std::size_t incomingBytes);

    std::map<Key, Layer> layers;
    uint64_t clock = 0;
    std::size_t limit = kDefaultLimit;
    std::size_t byteLimit = 0;
    StaticLayerCounters counters;
};

}  // namespace Drawing

#endif  // DRAWING_STATICLAYERCACHE_H
