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
    Object() noexcept : refCount(0) {}
    /// A copy is a new object: the count is never copied.
    Object(const Object&) noexcept : refCount(0) {}
    /// Assignment keeps this object's own count.
    Object& operator=(const Object&) noexcept { return *this; }
    virtual ~Object();

    void AddRef() const noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
    /// Drops one reference; the last one calls `OnFinalRelease`.
    void Release() const;
    int getRefCount() const noexcept { return refCount.load(std::memory_order_acquire); }

protected:
    /// Ends the object when its last reference goes; deletes it.
    virtual void OnFinalRelease();

private:
    mutable std::atomic<int> refCount;
};

}  // namespace Core

#endif  // CORE_OBJECT_H
