// MTInteger: a counter that many threads may increment at once.
#ifndef CORE_MTINTEGER_H
#define CORE_MTINTEGER_H

#include <atomic>

namespace Core {

class MTInteger {
public:
    explicit MTInteger(int initial = 0) : value(initial) {}
    /// Increments and returns the new value; no two callers see the same value.
    int operator++() {
        // The atomic wraps at the top; adding 1 to its old value as an int must wrap the same way
        // rather than overflow.
        return static_cast<int>(
            static_cast<unsigned int>(value.fetch_add(1, std::memory_order_relaxed)) + 1u);
    }
    int get() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<int> value;
};

}  // namespace Core

#endif  // CORE_MTINTEGER_H
