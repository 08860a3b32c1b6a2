// PatternBrush: process-wide keys in creation order, copies that keep the key and share the
// pattern content, the transform test and conversions that only warn. Keys are checked relative
// to the first one a test gets, since other tests of the process build pattern brushes too.
#include "drawing/paint/PatternBrush.h"

#include "core/Format.h"
#include "drawing/render/IOutputContext.h"

#include "tests/support/LogCapture.h"
#include "tests/support/RecordingOutputContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::PatternBrush;

// Returns a value, so it cannot use ASSERT_TRUE, which needs a void function; a key that does not
// parse is reported and the test goes on. The starting 0 is below any key a brush receives.
int keyOf(const PatternBrush& brush) {
    int key = 0;
    EXPECT_TRUE(Core::Format::parseInt(brush.getHashKey(), key));
    return key;
}

TEST(PatternBrush, KeysFollowCreationOrderAndCopiesKeepTheirs) {
    SmartPtr<PatternBrush> first = new PatternBrush(nullptr, 10, 10);
    SmartPtr<PatternBrush> second = new PatternBrush(nullptr, 10, 10);
    SmartPtr<PatternBrush> third = new PatternBrush(nullptr, 10, 10);
    // The base is whatever the counter had reached. The +1 and +2 checks hold only if nothing else
    // builds a pattern brush meanwhile, for example on another thread.
    const int base = keyOf(*first);
    EXPECT_GE(base, 1);
    EXPECT_EQ(keyOf(*second), base + 1);
    EXPECT_EQ(keyOf(*third), base + 2);
    // Plain decimal text, as devices store it.
    EXPECT_EQ(second->getHashKey().toUTF8(), std::to_string(base + 1));

    SmartPtr<Drawing::Brush> clone = second->clone();
    EXPECT_EQ(Core::dynamicPointerCast<PatternBrush>(clone)->getHashKey(), second->getHashKey());
    PatternBrush copy(*third);
    EXPECT_EQ(copy.getHashKey(), third->getHashKey());
    // Assignment overwrites the key as well, so the copy stops answering to the third brush's key
    // and takes the first's.
    copy = *first;
    // The clone, the copy and the assignment lie between the third brush and this one. Had any of
    // them drawn a number, this key would be above base + 3.
    EXPECT_EQ(copy.getHashKey(), first->getHashKey());
    // Copies take no key, so the next brush follows on.
    EXPECT_EQ(keyOf(PatternBrush(nullptr, 1, 1)), base + 3);
}

// The counter starts at 0 and each brush takes the value after its own increment. Only a
// fresh process shows the absolute keys, so the check runs in a re-executed child.
TEST(PatternBrushDeathTest, FirstBrushesOfAFreshProcessAreKeyedOneTwoThree) {
    // The threadsafe style starts the test binary again for the child, so its counter begins
    // afresh. The fast style only forks and would inherit the count reached so far.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PatternBrush first(nullptr, 1, 1);
            PatternBrush second(nullptr, 1, 1);
            PatternBrush third(nullptr, 1, 1);
            SmartPtr<Drawing::Brush> clone = second.clone();
            const bool ok =
                first.getHashKey() == Core::String("1") &&
                second.getHashKey() == Core::String("2") &&
                third.getHashKey() == Core::String("3") &&
                Core::dynamicPointerCast<PatternBrush>(clone)->getHashKey() == Core::String("2");
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PatternBrush, CopiesShareThePatternContentAndKeepItAlive) {
    SmartPtr<RecordingOutputContext> cell = new RecordingOutputContext();
    Drawing::IOutputContext* raw = cell.get();
    // Declared outside the block so that it outlives the brush it is made from.
    SmartPtr<Drawing::Brush> clone;
    {
        SmartPtr<PatternBrush> brush = new PatternBrush(raw, 20, 30);
        // Two holders: the local pointer and the brush, which took its own reference from the raw
        // pointer.
        EXPECT_EQ(cell->getRefCount(), 2);
        brush->setOpacity(0.5f);
        brush->setMatrix(Drawing::Matrix::getTranslateMatrix(1, 2));
        clone = brush->getAlphaBrush();
        EXPECT_NE(clone.get(), brush.get());
        // The alpha brush adds a third reference to the same content and does not copy it.
        EXPECT_EQ(cell->getRefCount(), 3);
    }
    cell = nullptr;
    SmartPtr<PatternBrush> pattern = Core::dynamicPointerCast<PatternBrush>(clone);
    ASSERT_FALSE(pattern.isNull());
    EXPECT_EQ(pattern->getPatternRenderContext(), raw);
    // The brush and the local pointer have let go, so the count falls from 3 to 1. The remaining
    // reference belongs to the copy, and it alone keeps the raw pointer valid. The cast pointer
    // above shares the brush, not the content, and adds nothing here.
    EXPECT_EQ(raw->getRefCount(), 1);
    EXPECT_EQ(pattern->getWidth(), 20);
    EXPECT_EQ(pattern->getHeight(), 30);
    EXPECT_EQ(pattern->getOpacity(), 0.5f);
    EXPECT_EQ(pattern->getMatrix().getTranslateY(), 2);
    EXPECT_EQ(pattern->getBrushType(), Drawing::BrushTypePattern);
}

TEST(PatternBrush, HasTransformUsesTheIdentityTolerance) {
    PatternBrush brush(nullptr, 1, 1);
    EXPECT_FALSE(brush.hasTransform());
    brush.setMatrix(Drawing::Matrix::getScaleMatrix(2, 2));
    EXPECT_TRUE(brush.hasTransform());
    // A scale of 1.00005 is only 0.00005 away from 1, which still counts as identity, so
    // hasTransform() reports no transform although the matrix is not exactly the default.
    brush.setMatrix(Drawing::Matrix(1.00005f, 0, 0, 1, 0, 0));
    EXPECT_FALSE(brush.hasTransform());
}

TEST(PatternBrush, ConversionsChangeNothingAndWarnNamingTheClassAndTarget) {
    PatternBrush brush(nullptr, 1, 1);
    const Core::String key = brush.getHashKey();
    // One capture spans all three calls, so the warnings must come in call order for index i to
    // match its target.
    LogCapture log;
    brush.convertToGrayscale();
    brush.convertToRGB();
    brush.convertToCMYK();
    const std::vector<std::string> warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 3u);
    const char* targets[] = {"grayscale", "rgb", "cmyk"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(targets[i]);
        EXPECT_NE(warnings[i].find("PatternBrush"), std::string::npos);
        EXPECT_NE(warnings[i].find(targets[i]), std::string::npos);
    }
    // Converting does not draw a new key either.
    EXPECT_EQ(brush.getHashKey(), key);
}

TEST(PatternBrushConcurrency, BrushesBuiltOnEightThreadsNeverShareAKey) {
    const int kThreads = 8;
    const int kPerThread = 500;
    // All inner lists exist before the first thread starts and the outer vector is never resized,
    // so each thread appends to its own list without a lock.
    std::vector<std::vector<std::string>> keys(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while earlier threads are
        // still running.
        threads.emplace_back([t, &keys] {
            for (int i = 0; i < kPerThread; ++i) {
                PatternBrush brush(nullptr, 1, 1);
                keys[t].push_back(brush.getHashKey().toUTF8());
            }
        });
    }
    // The lists may be read only after every writer has finished.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> all;
    for (const std::vector<std::string>& list : keys) {
        all.insert(list.begin(), list.end());
    }
    // A set drops duplicates, so a single repeated key would leave 3999 entries instead of 8 * 500
    // = 4000.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
