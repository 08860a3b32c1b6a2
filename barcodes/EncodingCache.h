// EncodingCache: encoded symbols kept by symbology, data and options, so that a variable-data
// job that prints the same code again (or draws a page twice) encodes it once.
#ifndef BARCODES_ENCODINGCACHE_H
#define BARCODES_ENCODINGCACHE_H

#include "barcodes/EncodeOptions.h"
#include "barcodes/Symbol.h"
#include "barcodes/Symbology.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Barcodes {

/// A bounded least-recently-used cache of symbols. Thread-safe: any thread may call any
/// operation; encoding happens outside the lock, so threads do not wait on each other's
/// encoding. Errors are not kept: bad data throws again on every call.
class EncodingCache {
public:
    /// 4 MiB: some thousands of symbols, a few hundred bytes to a few KiB each.
    static constexpr std::size_t kDefaultBudget = 4u << 20;

    explicit EncodingCache(std::size_t byteBudget = kDefaultBudget);
    EncodingCache(const EncodingCache&) = delete;
    EncodingCache& operator=(const EncodingCache&) = delete;

    /// The process-wide cache.
    static EncodingCache& shared();

    /// The symbol `Encoder::encode` makes of these arguments, from the cache when it holds it.
    /// Throws as `Encoder::encode`.
    Symbol encode(Symbology symbology,
                  const std::string& data,
                  const EncodeOptions& options = EncodeOptions());

    /// Drops symbols, oldest first, until the cache holds at most `bytes`.
    void setBudget(std::size_t bytes);
    std::size_t getBudget() const;
    void clear();

    struct Counters {
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;
        std::size_t entries = 0;
        std::size_t bytes = 0;
    };
    Counters getCounters() const;

    /// The key of these arguments: every option, so that two calls share a symbol only when
    /// they would encode the same one.
    static std::string keyOf(Symbology symbology,
                             const std::string& data,
                             const EncodeOptions& options);

private:
    struct Entry {
        std::string key;
        Symbol symbol;
        std::size_t bytes;
    };
    void trimLocked();

    mutable std::mutex lock;
    std::list<Entry> order;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::size_t budget;
    Counters counters;
};

}  // namespace Barcodes

#endif  // BARCODES_ENCODINGCACHE_H
