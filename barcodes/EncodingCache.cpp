// EncodingCache: a list in use order and a map from keys into it, under one mutex.
#include "barcodes/EncodingCache.h"

#include "barcodes/Encoder.h"

#include <cstring>

namespace Barcodes {

namespace {

template <class T>
void appendBytes(std::string& key, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

}  // namespace

EncodingCache::EncodingCache(std::size_t byteBudget) : budget(byteBudget) {}

EncodingCache& EncodingCache::shared() {
    static EncodingCache cache;
    return cache;
}

std::string EncodingCache::keyOf(Symbology symbology,
                                 const std::string& data,
                                 const EncodeOptions& o) {
    std::string key;
    key.reserve(64 + data.size() + o.addOn.size());
    appendBytes(key, symbology);
    appendBytes(key, o.moduleWidth);
    appendBytes(key, o.height);
    appendBytes(key, o.quietZone);
    appendBytes(key, o.checkDigit);
    appendBytes(key, o.bearerBars);
    appendBytes(key, o.bearerWidth);
    appendBytes(key, o.showText);
    appendBytes(key, o.errorCorrection);
    appendBytes(key, o.symbolSize);
    appendBytes(key, o.mask);
    appendBytes(key, o.shape);
    appendBytes(key, o.gs1);
    appendBytes(key, o.encoding);
    // The add-on's length goes first so that it cannot run into the data.
    appendBytes(key, o.addOn.size());
    key += o.addOn;
    key += data;
    return key;
}

Symbol EncodingCache::encode(Symbology symbology,
                             const std::string& data,
                             const EncodeOptions& options) {
    std::string key = keyOf(symbology, data, options);
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = index.find(key);
        if (found != index.end()) {
            ++counters.hits;
            order.splice(order.begin(), order, found->second);
            return found->second->symbol;
        }
        ++counters.misses;
    }
    Symbol symbol = Encoder::encode(symbology, data, options);
    const std::size_t bytes = symbol.getMemorySize() + 2 * key.size() + sizeof(Entry) + 64;
    std::lock_guard<std::mutex> guard(lock);
    if (index.count(key) == 0 && bytes <= budget) {
        order.push_front(Entry{key, symbol, bytes});
        index.emplace(std::move(key), order.begin());
        counters.bytes += bytes;
        ++counters.entries;
        trimLocked();
    }
    return symbol;
}

void EncodingCache::trimLocked() {
    while (counters.bytes > budget && !order.empty()) {
        const Entry& last = order.back();
        counters.bytes -= last.bytes;
        --counters.entries;
        index.erase(last.key);
        order.pop_back();
    }
}

void EncodingCache::setBudget(std::size_t bytes) {
    std::lock_guard<std::mutex> guard(lock);
    budget = bytes;
    trimLocked();
}

std::size_t EncodingCache::getBudget() const {
    std::lock_guard<std::mutex> guard(lock);
    return budget;
}

void EncodingCache::clear() {
    std::lock_guard<std::mutex> guard(lock);
    order.clear();
    index.clear();
    counters.bytes = 0;
    counters.entries = 0;
}

EncodingCache::Counters EncodingCache::getCounters() const {
    std::lock_guard<std::mutex> guard(lock);
    return counters;
}

}  // namespace Barcodes
