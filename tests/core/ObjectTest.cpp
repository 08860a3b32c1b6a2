#include "core/Object.h"

#include "core/Exception.h"
#include "core/RefVector.h"
#include "core/SmartPtr.h"

#include "tests/support/CorePrinters.h"
#include "tests/support/InstanceCounter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Core::SmartPtr;

namespace {

class DerivedCounter : public InstanceCounter {
public:
    int extra = 7;
};

class Unrelated : public Core::Object {};

}  // namespace

TEST(Object, CountStartsAtZeroAndLastReleaseEndsTheObject) {
    InstanceCounter::resetCounts();
    InstanceCounter* raw = new InstanceCounter();
    EXPECT_EQ(raw->getRefCount(), 0);
    {
        SmartPtr<InstanceCounter> first(raw);
        EXPECT_EQ(raw->getRefCount(), 1);
        SmartPtr<InstanceCounter> second = first;
        EXPECT_EQ(raw->getRefCount(), 2);
        first = nullptr;
        EXPECT_EQ(raw->getRefCount(), 1);
        EXPECT_EQ(InstanceCounter::alive(), 1);
    }
    EXPECT_EQ(InstanceCounter::destroyed(), 1);
}

// After LLVM's RefCountedBaseCopyDoesNotLeak: a copy of a held object is a new object with its
// own count, and both end when their holders go.
TEST(Object, CopyNeverCopiesTheCount) {
    InstanceCounter::resetCounts();
    {
        SmartPtr<InstanceCounter> original(new InstanceCounter(5));
        SmartPtr<InstanceCounter> again = original;
        SmartPtr<InstanceCounter> copy(new InstanceCounter(*original));
        EXPECT_EQ(original->getRefCount(), 2);
        EXPECT_EQ(copy->getRefCount(), 1);
        EXPECT_EQ(copy->value, 5);

        InstanceCounter local(*original);
        EXPECT_EQ(local.getRefCount(), 0);
    }
    EXPECT_EQ(InstanceCounter::constructed(), 3);
    EXPECT_EQ(InstanceCounter::alive(), 0);
}

TEST(Object, AssignmentKeepsTheTargetsOwnCount) {
    InstanceCounter::resetCounts();
    {
        SmartPtr<InstanceCounter> source(new InstanceCounter(9));
        SmartPtr<InstanceCounter> alsoSource = source;
        SmartPtr<InstanceCounter> target(new InstanceCounter(1));
        *target = *source;
        EXPECT_EQ(target->value, 9);
        EXPECT_EQ(target->getRefCount(), 1);
        EXPECT_EQ(source->getRefCount(), 2);
    }
    EXPECT_EQ(InstanceCounter::alive(), 0);
}

// Kept as the process's shared objects are: held by a static, as they are, so that nothing
// leaks at exit.
TEST(Object, KeptForTheProcessStopsCountingAndIsNeverEnded) {
    InstanceCounter::resetCounts();
    static const SmartPtr<InstanceCounter> kept(new InstanceCounter(3));
    kept->keepForProcess();
    InstanceCounter* raw = kept.get();
    {
        SmartPtr<InstanceCounter> more = kept;
        SmartPtr<Core::Object> base = kept;
        EXPECT_EQ(raw->getRefCount(), 1);
    }
    // Releases past the references taken end nothing either.
    raw->Release();
    raw->Release();
    EXPECT_EQ(InstanceCounter::alive(), 1);
    EXPECT_EQ(raw->getRefCount(), 1);
    // A copy is an ordinary object again, and so is an object assigned from it.
    {
        SmartPtr<InstanceCounter> copy(new InstanceCounter(*raw));
        SmartPtr<InstanceCounter> target(new InstanceCounter(1));
        *target = *raw;
        EXPECT_FALSE(copy->isKeptForProcess());
        EXPECT_FALSE(target->isKeptForProcess());
        EXPECT_EQ(target->value, 3);
    }
    EXPECT_EQ(InstanceCounter::alive(), 1);
    EXPECT_TRUE(raw->isKeptForProcess());
}

TEST(SmartPtr, EmptyDereferenceThrowsNullPointerException) {
    SmartPtr<InstanceCounter> empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_THROW(empty->value = 1, Core::NullPointerException);
    EXPECT_THROW((*empty).value = 1, Core::NullPointerException);
    try {
        (void)empty->value;
        FAIL() << "no exception";
    } catch (const Core::NullPointerException& e) {
        EXPECT_EQ(e.getSourceName(), Core::String("SmartPtr"));
    }
}

TEST(SmartPtr, SelfAssignmentAndMoveKeepTheObjectAlive) {
    InstanceCounter::resetCounts();
    SmartPtr<InstanceCounter> p(new InstanceCounter());
    SmartPtr<InstanceCounter>& alias = p;
    p = alias;
    EXPECT_EQ(p->getRefCount(), 1);
    p = p.get();
    EXPECT_EQ(p->getRefCount(), 1);
    EXPECT_EQ(InstanceCounter::alive(), 1);

    SmartPtr<InstanceCounter> moved(std::move(p));
    EXPECT_TRUE(p.isNull());  // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(moved->getRefCount(), 1);
    p = std::move(moved);
    EXPECT_EQ(p->getRefCount(), 1);
    p = nullptr;
    EXPECT_EQ(InstanceCounter::alive(), 0);
}

TEST(SmartPtr, DerivedConvertsToBaseAndCastsBack) {
    InstanceCounter::resetCounts();
    {
        SmartPtr<DerivedCounter> derived(new DerivedCounter());
        SmartPtr<InstanceCounter> base = derived;
        SmartPtr<Core::Object> object = derived;
        EXPECT_EQ(derived->getRefCount(), 3);
        EXPECT_TRUE(base == derived);

        SmartPtr<DerivedCounter> back = Core::dynamicPointerCast<DerivedCounter>(object);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back->extra, 7);
        EXPECT_TRUE(Core::dynamicPointerCast<Unrelated>(object).isNull());
        EXPECT_EQ(Core::staticPointerCast<DerivedCounter>(base).get(), derived.get());

        SmartPtr<InstanceCounter> fromRaw = new DerivedCounter();
        EXPECT_EQ(fromRaw->getRefCount(), 1);
        EXPECT_TRUE(Core::dynamicPointerCast<DerivedCounter>(SmartPtr<InstanceCounter>()).isNull());
    }
    EXPECT_EQ(InstanceCounter::alive(), 0);
}

TEST(RefVector, CopiesShareOneStore) {
    Core::RefVector<int> a;
    Core::RefVector<int> b = a;
    b.push_back(3);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_TRUE(a.sharesWith(b));
    EXPECT_FALSE(a.sharesWith(Core::RefVector<int>()));
    EXPECT_THROW(a[1], Core::IndexOutOfBoundsException);
}

TEST(SmartPtrConcurrency, CountsStayExactAcrossEightThreads) {
    InstanceCounter::resetCounts();
    SmartPtr<InstanceCounter> shared(new InstanceCounter());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                SmartPtr<InstanceCounter> copy = shared;
                SmartPtr<Core::Object> base = copy;
                (void)base;
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(InstanceCounter::alive(), 1);
    shared = nullptr;
    EXPECT_EQ(InstanceCounter::destroyed(), 1);
}

TEST(SmartPtrConcurrency, LastReleaseOnAnyThreadEndsTheObjectOnce) {
    InstanceCounter::resetCounts();
    for (int round = 0; round < 200; ++round) {
        SmartPtr<InstanceCounter> shared(new InstanceCounter());
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([held = shared]() mutable { held = nullptr; });
        }
        shared = nullptr;
        for (std::thread& t : threads) {
            t.join();
        }
    }
    EXPECT_EQ(InstanceCounter::constructed(), 200);
    EXPECT_EQ(InstanceCounter::destroyed(), 200);
}
