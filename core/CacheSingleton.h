// CacheSingleton: builds a cacheable object once, on first use, for every thread that asks.
#ifndef CORE_CACHESINGLETON_H
#define CORE_CACHESINGLETON_H

#include "core/Export.h"
#include "core/Object.h"
#include "core/SmartPtr.h"

#include <atomic>
#include <mutex>

namespace Core {

/// An object that fills itself on first use.
class CORE_API ICacheableObject : public Object {
public:
    /// Fills the object; called once by `CacheSingleton::get`.
    virtual void cache() = 0;
};

/// Hands out one `T` (an `ICacheableObject`), filled exactly once even when many threads ask at
/// the same time; no caller sees it before `cache` has returned. When `cache` throws, the
/// exception reaches that caller and the next `get` tries again.
template <class T>
class CacheSingleton {
public:
    explicit CacheSingleton(const SmartPtr<T>& object) : object(object) {}

    SmartPtr<T> get() {
        // Not std::call_once: after a throwing cache() it stays blocked on some platforms and
        // under the thread sanitizer, where the next caller must be able to try again.
        if (!built.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> hold(lock);
            if (!built.load(std::memory_order_relaxed)) {
                object->cache();
                built.store(true, std::memory_order_release);
            }
        }
        return object;
    }

private:
    SmartPtr<T> object;
    std::mutex lock;
    std::atomic<bool> built{false};
};

}  // namespace Core

#endif  // CORE_CACHESINGLETON_H
