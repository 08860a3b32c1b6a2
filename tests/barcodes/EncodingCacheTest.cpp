// EncodingCache: hits for equal arguments only, a byte budget it keeps, errors never kept, and
// several threads at once.
#include "barcodes/EncodingCache.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Barcodes;

TEST(EncodingCache, HitsOnlyForTheSameSymbologyDataAndOptions) {
    EncodingCache cache;
    const Symbol a = cache.encode(SymbologyQRCode, "000042");
    const Symbol again = cache.encode(SymbologyQRCode, "000042");
    EXPECT_EQ(&a.getBars(), &again.getBars());  // the same body
    EncodeOptions options;
    options.errorCorrection = 4;
    const Symbol stronger = cache.encode(SymbologyQRCode, "000042", options);
    EXPECT_NE(&a.getBars(), &stronger.getBars());
    cache.encode(SymbologyDataMatrix, "000042");
    // An add-on and data cannot run into each other in the key.
    EncodeOptions addOn;
    addOn.addOn = "12";
    EXPECT_NE(EncodingCache::keyOf(SymbologyEAN13, "590123412345", addOn),
              EncodingCache::keyOf(SymbologyEAN13, "12590123412345", EncodeOptions()));
    const EncodingCache::Counters counters = cache.getCounters();
    EXPECT_EQ(counters.hits, 1u);
    EXPECT_EQ(counters.misses, 3u);
    EXPECT_EQ(counters.entries, 3u);
}

TEST(EncodingCache, StaysWithinItsBudgetAndKeepsNoErrors) {
    EncodingCache cache(16 * 1024);
    for (int i = 0; i < 500; ++i) {
        cache.encode(SymbologyQRCode, "item " + std::to_string(i));
        ASSERT_LE(cache.getCounters().bytes, 16u * 1024);
    }
    EXPECT_GT(cache.getCounters().entries, 2u);
    EXPECT_LT(cache.getCounters().entries, 500u);
    // The newest is kept, the oldest went first.
    const std::uint64_t misses = cache.getCounters().misses;
    cache.encode(SymbologyQRCode, "item 499");
    EXPECT_EQ(cache.getCounters().misses, misses);
    cache.encode(SymbologyQRCode, "item 0");
    EXPECT_EQ(cache.getCounters().misses, misses + 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(cache.encode(SymbologyEAN13, "5901234123458"), Core::Exception);
    }
    cache.setBudget(0);
    EXPECT_EQ(cache.getCounters().entries, 0u);
    EXPECT_EQ(cache.getCounters().bytes, 0u);
}

TEST(EncodingCacheConcurrency, ServesSeveralThreadsAtOnce) {
    EncodingCache cache(1 << 20);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, &failures, t]() {
            for (int i = 0; i < 200; ++i) {
                const std::string data = "page " + std::to_string((i * 7 + t) % 40);
                const Symbol symbol = cache.encode(SymbologyDataMatrix, data);
                failures[t] += symbol.getBars().empty() ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int f : failures) {
        EXPECT_EQ(f, 0);
    }
    const EncodingCache::Counters counters = cache.getCounters();
    EXPECT_EQ(counters.hits + counters.misses, 800u);
    EXPECT_GT(counters.hits, 600u);
}
