// Object: the intrusively reference-counted base of every shared object.
#ifndef CORE_OBJECT_H
#define CORE_OBJECT_H

#include "core/Export.h"

#include <atomic>

namespace Core {

/// Base of every shared object. A new object has count 0; the holder that takes the first
/// reference owns it, and the release that brings the count back to 0 ends it with `delete`.
/// Shared objects therefore live on the heap: a `SmartPtr` made from the address of one on the
/// stack (or a member, or a static) deletes what `new` never made when it lets go.
class CORE_API Object {
public:
    Object() noexcept : refCount(0), process(false) {}
    /// A copy is a new object: the count is never copied, nor is being kept for the process.
    Object(const Object&) noexcept : refCount(0), process(false) {}
    /// Assignment keeps this object's own count.
    Object& operator=(const Object&) noexcept { return *this; }
    virtual ~Object();

    void AddRef() const noexcept {
        if (!process) {
            refCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
    /// Drops one reference; the last one calls `OnFinalRelease`.
    void Release() const;
    /// The references held; frozen once the object is kept for the process.
    int getRefCount() const noexcept { return refCount.load(std::memory_order_acquire); }

    /// Keeps the object until the process ends: references stop counting and it is never
    /// ended. For the process's shared objects (the device colour spaces, the shared shaper),
    /// whose count every thread would otherwise write to on every use. Call it before the
    /// object is handed to other threads; it cannot be undone.
    void keepForProcess() noexcept { process = true; }
    bool isKeptForProcess() const noexcept { return process; }

protected:
    /// Ends the object when its last reference goes; deletes it.
    virtual void OnFinalRelease();

private:
    mutable std::atomic<int> refCount;
    // Written once before the object is shared, then only read: its cache line stays clean.
    bool process;
};

}  // namespace Core

#endif  // CORE_OBJECT_H
