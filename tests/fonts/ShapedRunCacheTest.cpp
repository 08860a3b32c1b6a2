#include "fonts/ShapedRunCache.h"

#include "fonts/TextShaper.h"
#include "fonts/internal/ShapedRunFront.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Core::SmartPtr;
using Fonts::ShapedRun;
using Fonts::ShapedRunCache;
using Fonts::ShapedRunKey;

namespace {

ShapedRunKey keyOf(const std::u16string& text) {
    ShapedRunKey key;
    key.face = "face#0";
    key.text = text;
    key.size = 10;
    return key;
}

SmartPtr<ShapedRun> emptyRun(const std::u16string& text) {
    return SmartPtr<ShapedRun>(new ShapedRun(Core::String(text), 10, 1, {}, {}, {}));
}

}  // namespace

TEST(ShapedRunCache, KeysDifferInEveryPart) {
    ShapedRunCache cache;
    const ShapedRunKey base = keyOf(u"run");
    cache.insert(base, emptyRun(u"run"));
    std::vector<ShapedRunKey> others(5, base);
    others[0].face = "other#0";
    others[1].text = u"Run";
    others[2].size = 10.5f;
    others[3].extent = 30;
    others[4].weight = 4;
    for (const ShapedRunKey& key : others) {
        EXPECT_TRUE(cache.find(key).isNull());
    }
    EXPECT_FALSE(cache.find(base).isNull());
    EXPECT_EQ(cache.getHits(), 1u);
    EXPECT_EQ(cache.getMisses(), 5u);
}

TEST(ShapedRunCache, DropsTheLeastRecentlyUsedRunsToStayInBudget) {
    ShapedRunCache probe;
    probe.insert(keyOf(u"a"), emptyRun(u"a"));
    const std::size_t one = probe.getByteSize();

    ShapedRunCache cache(3 * one);
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        cache.insert(keyOf(text), emptyRun(text));
    }
    EXPECT_EQ(cache.getRunCount(), 3u);
    cache.find(keyOf(u"a"));  // b is now the oldest
    cache.insert(keyOf(u"d"), emptyRun(u"d"));
    EXPECT_TRUE(cache.find(keyOf(u"b")).isNull());
    EXPECT_FALSE(cache.find(keyOf(u"a")).isNull());
    EXPECT_LE(cache.getByteSize(), cache.getBudget());

    // Replacing a run keeps one entry; a smaller budget trims at once; zero keeps nothing.
    cache.insert(keyOf(u"a"), emptyRun(u"a"));
    EXPECT_EQ(cache.getRunCount(), 3u);
    cache.setBudget(one);
    EXPECT_EQ(cache.getRunCount(), 1u);
    EXPECT_FALSE(cache.find(keyOf(u"a")).isNull());
    cache.setBudget(0);
    EXPECT_EQ(cache.getRunCount(), 0u);
    EXPECT_EQ(cache.getByteSize(), 0u);
    cache.insert(keyOf(u"e"), emptyRun(u"e"));
    EXPECT_EQ(cache.getRunCount(), 0u);
}

TEST(ShapedRunCache, ShardsKeepTheBudgetAndCountersWhileTheirLayoutChanges) {
    ShapedRunCache cache;
    ASSERT_EQ(cache.getShardCount(), ShapedRunCache::kMaxShards);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 400; ++i) {
        texts.push_back(u"run " + std::u16string(1, static_cast<char16_t>(u'A' + i % 50)) +
                        std::u16string(static_cast<std::size_t>(i / 50 + 1), u'x'));
        cache.insert(keyOf(texts.back()), emptyRun(texts.back()));
    }
    EXPECT_EQ(cache.getRunCount(), 400u);
    for (const std::u16string& text : texts) {
        EXPECT_FALSE(cache.find(keyOf(text)).isNull());
    }
    const std::size_t all = cache.getByteSize();

    // Fewer shards: every run moves to its new shard and is found there; the counters stay.
    cache.setBudget(4 * ShapedRunCache::kShardBytes);
    EXPECT_EQ(cache.getShardCount(), 4u);
    EXPECT_EQ(cache.getRunCount(), 400u);
    EXPECT_EQ(cache.getByteSize(), all);
    for (const std::u16string& text : texts) {
        EXPECT_FALSE(cache.find(keyOf(text)).isNull());
    }
    EXPECT_TRUE(cache.find(keyOf(u"absent")).isNull());
    EXPECT_EQ(cache.getHits(), 800u);
    EXPECT_EQ(cache.getMisses(), 1u);

    // A budget smaller than what is held trims every shard to its share.
    const struct {
        std::size_t budget;
        std::size_t shards;
    } layouts[] = {{all / 2, 1}, {ShapedRunCache::kDefaultBudget, 16}, {all / 4, 1}};
    for (const auto& layout : layouts) {
        cache.setBudget(layout.budget);
        EXPECT_EQ(cache.getShardCount(), layout.shards);
        EXPECT_EQ(cache.getBudget(), layout.budget);
        EXPECT_LE(cache.getByteSize(), layout.budget);
    }
    EXPECT_GT(cache.getRunCount(), 0u);
    cache.clear();
    EXPECT_EQ(cache.getRunCount(), 0u);
    EXPECT_EQ(cache.getByteSize(), 0u);
}

TEST(ShapedRunCache, RepeatedStaticTextIsShapedOnce) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    const Drawing::Font font("DejaVu Sans", 9);
    for (int page = 0; page < 50; ++page) {
        shaper->shape("Invoice", font);
        shaper->shape("Customer number", font);
        shaper->shape(Core::String("Page " + std::to_string(page)), font);
    }
    EXPECT_EQ(shaper->getCache().getMisses(), 52u);
    EXPECT_EQ(shaper->getCache().getHits(), 98u);
}

TEST(ShapedRunCacheConcurrency, ThreadsShareOneCache) {
    SmartPtr<Fonts::TextShaper> shaper(
        new Fonts::TextShaper(Fonts::FontResolver::shared(), 64 << 10));
    const Drawing::Font font("DejaVu Sans", 10);
    const SmartPtr<ShapedRun> reference = shaper->shapeUncached("line 7", font);
    const double expected = reference->getWidth();
    const Drawing::RectF ink = reference->getInkBounds();
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const Core::String text("line " + std::to_string((i * 7 + t) % 40));
                // Threads share cached runs, and work their ink bounds out from several at once.
                SmartPtr<ShapedRun> run = shaper->shape(text, font);
                const Drawing::RectF box = run->getInkBounds();
                if (text == Core::String("line 7") &&
                    (run->getWidth() != expected || box.x != ink.x || box.width != ink.width ||
                     box.y != ink.y || box.height != ink.height)) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_LE(shaper->getCache().getByteSize(), shaper->getCache().getBudget());
}

TEST(ShapedRunCacheConcurrency, ShardedLookupsSurviveBudgetChanges) {
    ShapedRunCache cache;
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::u16string text = u"line " + std::u16string(1, u'a' + (i * 7 + t) % 26);
                SmartPtr<ShapedRun> run = cache.find(keyOf(text));
                if (run.isNull()) {
                    cache.insert(keyOf(text), emptyRun(text));
                } else if (run->getText() != Core::String(text)) {
                    ++wrong[t];
                }
            }
        });
    }
    // The layout changes under the lookups: 16 shards, 1, and back.
    for (int i = 0; i < 50; ++i) {
        cache.setBudget(i % 2 == 0 ? ShapedRunCache::kShardBytes : ShapedRunCache::kDefaultBudget);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_EQ(cache.getHits() + cache.getMisses(), 8u * 2000u);
    EXPECT_LE(cache.getByteSize(), cache.getBudget());
}

namespace {

// Equal runs: the same text, glyphs, segments, faces and width, bit for bit.
bool sameRun(const ShapedRun& a, const ShapedRun& b) {
    const auto& ga = a.getGlyphs();
    const auto& gb = b.getGlyphs();
    const auto& sa = a.getSegments();
    const auto& sb = b.getSegments();
    if (!(a.getText() == b.getText() && a.getWidth() == b.getWidth() &&
          a.getHorizontalScale() == b.getHorizontalScale() && ga.size() == gb.size() &&
          sa.size() == sb.size() && a.getFaces() == b.getFaces() &&
          std::memcmp(ga.data(), gb.data(), ga.size() * sizeof(Fonts::ShapedGlyph)) == 0)) {
        return false;
    }
    // Field by field: a segment has padding.
    for (std::size_t i = 0; i < sa.size(); ++i) {
        if (sa[i].firstGlyph != sb[i].firstGlyph || sa[i].glyphCount != sb[i].glyphCount ||
            sa[i].textStart != sb[i].textStart || sa[i].textLength != sb[i].textLength ||
            sa[i].face != sb[i].face || sa[i].rightToLeft != sb[i].rightToLeft) {
            return false;
        }
    }
    return true;
}

SmartPtr<ShapedRun> shapeInThread(Fonts::TextShaper& shaper, const Core::String& text) {
    SmartPtr<ShapedRun> run;
    std::thread([&] { run = shaper.shape(text, Drawing::Font("DejaVu Sans", 10)); }).join();
    return run;
}

}  // namespace

TEST(ShapedRunFront, EachThreadKeepsItsOwnCopyOfTheSharedRun) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    const Drawing::Font font("DejaVu Sans", 10);
    const SmartPtr<ShapedRun> first = shaper->shape("Invoice", font);
    EXPECT_EQ(shaper->shape("Invoice", font).get(), first.get());
    // Another thread finds the run in the cache and keeps a copy: equal, but its own object.
    const SmartPtr<ShapedRun> other = shapeInThread(*shaper, "Invoice");
    EXPECT_NE(other.get(), first.get());
    EXPECT_TRUE(sameRun(*other, *first));
    // Both count as found: the thread's own copy and the other thread's lookup in the cache.
    EXPECT_EQ(shaper->getCache().getMisses(), 1u);
    EXPECT_EQ(shaper->getCache().getHits(), 2u);
    // Other shapers, fonts and extents are other requests.
    SmartPtr<Fonts::TextShaper> second(new Fonts::TextShaper());
    EXPECT_NE(second->shape("Invoice", font).get(), first.get());
    EXPECT_NE(shaper->shape("Invoice", Drawing::Font("DejaVu Sans", 10.5f)).get(), first.get());
    EXPECT_NE(shaper->shape("Invoice", Drawing::Font("DejaVu Serif", 10)).get(), first.get());
    EXPECT_NE(shaper->shape("Invoice", font, 80).get(), first.get());
    EXPECT_EQ(shaper->getCache().getMisses(), 4u);
}

TEST(ShapedRunFront, CopiesGoWhenTheCacheLetsTheRunGo) {
    const Drawing::Font font("DejaVu Sans", 10);
    struct Case {
        const char* name;
        void (*drop)(ShapedRunCache& cache);
    };
    const Case kCases[] = {
        {"cleared", [](ShapedRunCache& cache) { cache.clear(); }},
        {"no budget", [](ShapedRunCache& cache) { cache.setBudget(0); }},
        {"budget of one byte", [](ShapedRunCache& cache) { cache.setBudget(1); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
        const SmartPtr<ShapedRun> kept = shaper->shape("Statement", font);
        c.drop(shaper->getCache());
        const SmartPtr<ShapedRun> again = shaper->shape("Statement", font);
        EXPECT_NE(again.get(), kept.get());
        EXPECT_TRUE(sameRun(*again, *kept));
        EXPECT_EQ(shaper->getCache().getMisses(), 2u);
        // A cache that keeps nothing has the thread keep nothing either.
        const std::size_t budget = shaper->getCache().getBudget();
        if (budget < 64) {
            shaper->shape("Statement", font);
            EXPECT_EQ(shaper->getCache().getMisses(), 3u);
        }
    }
    // A run replaced in the cache is given up too.
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    const SmartPtr<ShapedRun> kept = shaper->shape("Statement", font);
    ShapedRunKey key;
    key.face = kept->getFaces()[0]->getKey();
    key.text = u"Statement";
    key.size = 10;
    key.weight = font.getFontWeight();
    key.style = font.getFontStyle();
    ASSERT_FALSE(shaper->getCache().find(key).isNull());
    shaper->getCache().insert(key, emptyRun(u"Statement"));
    EXPECT_TRUE(shaper->shape("Statement", font)->getGlyphs().empty());
}

TEST(ShapedRunFront, RunsUsedFromCopiesOutliveUnusedOnesInTheCache) {
    const Drawing::Font font("DejaVu Sans", 10);
    SmartPtr<Fonts::TextShaper> probe(new Fonts::TextShaper());
    probe->shape("run a", font);
    const std::size_t one = probe->getCache().getByteSize();

    // Room for three runs in one shard: a, b, c, then d drops the oldest, which is a; but a
    // was used from this thread's copy since, so b goes instead.
    SmartPtr<Fonts::TextShaper> shaper(
        new Fonts::TextShaper(Fonts::FontResolver::shared(), 3 * one + one / 2));
    for (const char* text : {"run a", "run b", "run c"}) {
        shaper->shape(text, font);
    }
    shaper->shape("run a", font);
    shaper->shape("run d", font);
    EXPECT_EQ(shaper->getCache().getRunCount(), 3u);
    EXPECT_EQ(shaper->getCache().getMisses(), 4u);
    shaper->shape("run a", font);
    EXPECT_EQ(shaper->getCache().getMisses(), 4u);
    shaper->shape("run b", font);
    EXPECT_EQ(shaper->getCache().getMisses(), 5u);
}

TEST(ShapedRunFront, StaysInItsBudget) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    const Drawing::Font font("DejaVu Sans", 10);
    Fonts::internal::ShapedRunFront& front = Fonts::internal::ShapedRunFront::local();
    for (int i = 0; i < 3000; ++i) {
        shaper->shape(Core::String("line number " + std::to_string(i)), font);
        ASSERT_LE(front.getByteSize(), Fonts::internal::ShapedRunFront::kBudget);
    }
    EXPECT_LT(front.getRunCount(), 3000u);
    // A run too large for the thread's copies is found in the cache, and shared.
    const Core::String longText(std::string(1000, 'x'));
    const SmartPtr<ShapedRun> run = shaper->shape(longText, font);
    EXPECT_EQ(run->getGlyphs().size(), 1000u);
    EXPECT_EQ(shaper->shape(longText, font).get(), run.get());
}

TEST(ShapedRunCacheConcurrency, ThreadsCopiesFollowClearsAndShrinks) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    const Drawing::Font font("DejaVu Sans", 10);
    std::vector<SmartPtr<ShapedRun>> reference;
    for (int i = 0; i < 40; ++i) {
        reference.push_back(shaper->shapeUncached(Core::String("cell " + std::to_string(i)), font));
    }
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    std::vector<std::size_t> frontBytes(8, 0);
    std::atomic<int> running(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1500; ++i) {
                const std::size_t which = static_cast<std::size_t>((i * 7 + t) % 40);
                const SmartPtr<ShapedRun> run = shaper->shape(reference[which]->getText(), font);
                if (!sameRun(*run, *reference[which])) {
                    ++wrong[t];
                }
            }
            frontBytes[static_cast<std::size_t>(t)] =
                Fonts::internal::ShapedRunFront::local().getByteSize();
            --running;
        });
    }
    // The cache lets runs go under the lookups, for as long as they last: cleared, shrunk to
    // nothing and to one shard, and grown again.
    for (int i = 0; running.load() > 0; ++i) {
        ShapedRunCache& cache = shaper->getCache();
        switch (i % 4) {
            case 0: cache.clear(); break;
            case 1: cache.setBudget(0); break;
            case 2: cache.setBudget(ShapedRunCache::kShardBytes); break;
            default: cache.setBudget(ShapedRunCache::kDefaultBudget); break;
        }
        std::this_thread::yield();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    for (std::size_t bytes : frontBytes) {
        EXPECT_LE(bytes, Fonts::internal::ShapedRunFront::kBudget);
    }
    EXPECT_LE(shaper->getCache().getByteSize(), shaper->getCache().getBudget());
}
