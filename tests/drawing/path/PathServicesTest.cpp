/*
 * Exercises the process-wide slot that holds one path service and passes hit questions on to it. A
 * call hands its path and point to the installed provider and returns that provider's answer, or
 * throws error 1003 when the slot is empty. The fake providers record their arguments, count calls
 * or uninstall themselves in the middle of a call, which brings out who owns a provider and for
 * how long. Since all tests share the slot, the fixture empties it before and after each one that
 * uses it.
 */
#include "drawing/path/PathServices.h"

#include "core/Exception.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/path/PathService.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Core::SmartPtr;
using Drawing::Path;
using Drawing::PathService;
using Drawing::PointF;

namespace {

// Records what it is asked and gives a fixed answer; counts its destructions.
class RecordingProvider : public PathService {
public:
    // The counter may be null when a test does not care about destruction. Otherwise it must
    // outlive the provider, whose destructor writes to it.
    RecordingProvider(bool newAnswer, int* newDestroyed)
        : answer(newAnswer), destroyed(newDestroyed) {}
    ~RecordingProvider() override {
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }

    bool intersectPath(SmartPtr<Path> path, PointF point) override {
        ++calls;
        // Only the address is stored, so the recording adds no reference and the test can check
        // that the path's count returns to 1. It serves for comparison and must not be
        // dereferenced later.
        lastPath = path.get();
        lastPoint = point;
        return answer;
    }

    bool answer;
    int* destroyed;
    int calls = 0;
    const Path* lastPath = nullptr;
    PointF lastPoint;
};

// Only counts, so that many threads may ask it at once.
class CountingProvider : public PathService {
public:
    // Has to be declared because the copy constructor below suppresses the implicit default one.
    CountingProvider() = default;
    // A std::atomic cannot be copied, so the copy is written out by hand: it takes the answer and
    // begins with a call count of 0.
    CountingProvider(const CountingProvider& other) : PathService(other), answer(other.answer) {}

    bool intersectPath(SmartPtr<Path> /*path*/, PointF /*point*/) override {
        ++calls;
        return answer;
    }
    bool answer = true;
    std::atomic<int> calls{0};
};

// Uninstalls itself while answering, then still reads its own fields.
class SelfRemovingProvider : public PathService {
public:
    bool intersectPath(SmartPtr<Path> /*path*/, PointF /*point*/) override {
        // This drops the slot's reference while the call is still running. The caller must hold a
        // reference of its own, or reading the answer on the next line would touch a destroyed
        // object.
        Drawing::PathServices::setPathServicesProvider(SmartPtr<PathService>());
        return answer;
    }
    bool answer = true;
};

// The slot is process-wide: every test starts and ends without a provider.
class PathServices : public testing::Test {
protected:
    void SetUp() override {
        Drawing::PathServices::setPathServicesProvider(SmartPtr<PathService>());
    }
    // TearDown also runs after a failed assertion, so a provider cannot leak into the next test.
    void TearDown() override {
        Drawing::PathServices::setPathServicesProvider(SmartPtr<PathService>());
    }
};

// The path and the point are valid, so the missing provider is the only thing to complain about.
// Exceptions of unrelated types are not caught here and fail the test through gtest.
void expectNoProviderError() {
    try {
        Drawing::PathServices::intersectPath(SmartPtr<Path>(new Path()), PointF(1, 1));
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getMessageNumber(), 1003);
        // Compared with the loaded string and not a literal, so the wording may change without
        // touching this test.
        EXPECT_EQ(e.getMessage(), Core::String::loadString(1003));
        EXPECT_EQ(e.getSourceName(), Core::String("PathServices"));
    }
}

}  // namespace

TEST_F(PathServices, IntersectPathWithoutProviderThrows1003) {
    expectNoProviderError();
    EXPECT_TRUE(Drawing::PathServices::getPathServicesProvider().isNull());
}

TEST_F(PathServices, ProviderReceivesTheSamePathAndPointAndItsAnswerIsReturned) {
    // Both answers are tried, so a fixed return value could not pass.
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        SmartPtr<RecordingProvider> provider(new RecordingProvider(answer, nullptr));
        Drawing::PathServices::setPathServicesProvider(provider);
        EXPECT_EQ(Drawing::PathServices::getPathServicesProvider().get(), provider.get());

        const SmartPtr<Path> path = Drawing::PathCommand::circle(0, 0, 5);
        EXPECT_EQ(Drawing::PathServices::intersectPath(path, PointF(2.5f, -3)), answer);
        EXPECT_EQ(provider->lastPath, path.get());
        EXPECT_EQ(provider->lastPoint, PointF(2.5f, -3));
        // The call's own reference is gone again.
        EXPECT_EQ(path->getRefCount(), 1);

        // An empty path is not examined here: it reaches the provider as it is.
        EXPECT_EQ(Drawing::PathServices::intersectPath(SmartPtr<Path>(), PointF(0, 0)), answer);
        // The first call left a non-null pointer here, so null proves that the second call did
        // reach the provider.
        EXPECT_EQ(provider->lastPath, nullptr);
        EXPECT_EQ(provider->calls, 2);
    }
}

// The slot is the only owner of these providers, so the counters show exactly when it lets go of
// them. The slot is emptied before the end, while both counters are still alive.
TEST_F(PathServices, InstallingAnotherProviderReleasesThePreviousOne) {
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    Drawing::PathServices::setPathServicesProvider(new RecordingProvider(true, &firstDestroyed));
    EXPECT_TRUE(Drawing::PathServices::intersectPath(SmartPtr<Path>(new Path()), PointF()));
    EXPECT_EQ(firstDestroyed, 0);

    Drawing::PathServices::setPathServicesProvider(new RecordingProvider(false, &secondDestroyed));
    // The old provider goes as soon as it is replaced, not at the next call.
    EXPECT_EQ(firstDestroyed, 1);
    EXPECT_FALSE(Drawing::PathServices::intersectPath(SmartPtr<Path>(new Path()), PointF()));

    // Installing the same provider again keeps it alive.
    Drawing::PathServices::setPathServicesProvider(
        Drawing::PathServices::getPathServicesProvider());
    EXPECT_EQ(secondDestroyed, 0);

    Drawing::PathServices::setPathServicesProvider(SmartPtr<PathService>());
    EXPECT_EQ(secondDestroyed, 1);
    EXPECT_EQ(firstDestroyed, 1);
    expectNoProviderError();
}

TEST_F(PathServices, ProviderThatUninstallsItselfFinishesItsAnswer) {
    Drawing::PathServices::setPathServicesProvider(new SelfRemovingProvider());
    EXPECT_TRUE(Drawing::PathServices::intersectPath(SmartPtr<Path>(), PointF()));
    EXPECT_TRUE(Drawing::PathServices::getPathServicesProvider().isNull());
}

TEST(PathService, CopyIsANewObjectWithItsOwnCount) {
    SmartPtr<CountingProvider> original(new CountingProvider());
    // Set to something other than the default, so that the copy shows whether the field was
    // carried over.
    original->answer = false;
    SmartPtr<CountingProvider> copy(new CountingProvider(*original));
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_FALSE(copy->answer);

    SmartPtr<CountingProvider> other(new CountingProvider());
    SmartPtr<CountingProvider> otherHolder = other;
    // The atomic member deletes the derived class's assignment, so only the base part is assigned.
    // The two holders of other must still be counted afterwards.
    static_cast<PathService&>(*other) = *original;
    EXPECT_EQ(other->getRefCount(), 2);
    EXPECT_EQ(original->getRefCount(), 1);
}

using PathServicesConcurrency = PathServices;

// The alias runs this test on the same fixture but under its own suite name, which lets a test
// filter select or leave out the threaded test.
TEST_F(PathServicesConcurrency, InstalledProviderAnswersManyThreads) {
    SmartPtr<CountingProvider> provider(new CountingProvider());
    Drawing::PathServices::setPathServicesProvider(provider);
    const SmartPtr<Path> path = Drawing::PathCommand::rectangle(0, 0, 1, 1, 0, 0);
    constexpr int kThreads = 8;
    constexpr int kCalls = 500;
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures local variables by reference, so every thread must be joined before
        // they go out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                if (Drawing::PathServices::intersectPath(path, PointF(0.5f, 0.5f))) {
                    ++hits;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 threads with 500 calls each make 4000, both for the answers received and for the calls the
    // provider counted.
    EXPECT_EQ(hits.load(), kThreads * kCalls);
    EXPECT_EQ(provider->calls.load(), kThreads * kCalls);
    // The count returns to 1 only if all the references taken and released across the threads
    // balance out.
    EXPECT_EQ(path->getRefCount(), 1);
}
