// CriticalSection: a mutual-exclusion lock with a scoped holder.
#ifndef CORE_CRITICALSECTION_H
#define CORE_CRITICALSECTION_H

#include <mutex>

namespace Core {

class CriticalSection {
public:
    void enter() { mutex.lock(); }
    void leave() { mutex.unlock(); }

    /// Holds the section for the lifetime of the scope.
    class Lock {
    public:
        explicit Lock(CriticalSection& section) : section(section) { section.enter(); }
        ~Lock() { section.leave(); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CriticalSection& section;
    };

private:
    std::mutex mutex;
};

}  // namespace Core

#endif  // CORE_CRITICALSECTION_H
