// InstanceCounter: a shared object that counts its constructions and destructions, so that tests
// can show that copies never copy the reference count and that no object leaks.
#ifndef TESTS_SUPPORT_INSTANCECOUNTER_H
#define TESTS_SUPPORT_INSTANCECOUNTER_H

#include "core/Object.h"

#include <atomic>

/// Counts every construction (default and copy) and every destruction, across threads. Call
/// `resetCounts()` at the start of a test; `alive()` is then the number of objects not yet ended.
class InstanceCounter : public Core::Object {
public:
    InstanceCounter() { constructions().fetch_add(1); }
    explicit InstanceCounter(int newValue) : value(newValue) { constructions().fetch_add(1); }
    InstanceCounter(const InstanceCounter& other) : Core::Object(other), value(other.value) {
        constructions().fetch_add(1);
    }
    InstanceCounter& operator=(const InstanceCounter& other) {
        Core::Object::operator=(other);
        value = other.value;
        return *this;
    }
    ~InstanceCounter() override { destructions().fetch_add(1); }

    static void resetCounts() {
        constructions().store(0);
        destructions().store(0);
    }
    static int constructed() { return constructions().load(); }
    static int destroyed() { return destructions().load(); }
    static int alive() { return constructed() - destroyed(); }

    int value = 0;

private:
    static std::atomic<int>& constructions() {
        static std::atomic<int> count{0};
        return count;
    }
    static std::atomic<int>& destructions() {
        static std::atomic<int> count{0};
        return count;
    }
};

#endif  // TESTS_SUPPORT_INSTANCECOUNTER_H
