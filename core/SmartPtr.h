// SmartPtr: holds one reference to an Object; the only owner of shared objects.
#ifndef CORE_SMARTPTR_H
#define CORE_SMARTPTR_H

#include "core/Throw.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Core {

/// One reference to a shared object. Dereferencing an empty pointer throws
/// `NullPointerException` (source "SmartPtr").
template <class T>
class SmartPtr {
public:
    SmartPtr() noexcept : object(nullptr) {}
    SmartPtr(std::nullptr_t) noexcept : object(nullptr) {}
    /// Takes a reference to `p`; with the intrusive count this is safe for any live object.
    SmartPtr(T* p) noexcept : object(p) { retain(); }
    SmartPtr(const SmartPtr& other) noexcept : object(other.object) { retain(); }
    SmartPtr(SmartPtr&& other) noexcept : object(other.object) { other.object = nullptr; }
    /// From a pointer to a derived class; only where `U*` converts to `T*`, so that overloads
    /// taking pointers to unrelated classes stay unambiguous.
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    SmartPtr(const SmartPtr<U>& other) noexcept : object(other.get()) {
        retain();
    }
    ~SmartPtr() { release(); }

    SmartPtr& operator=(const SmartPtr& other) {
        SmartPtr(other).swap(*this);
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }
    SmartPtr& operator=(T* p) {
        SmartPtr(p).swap(*this);
        return *this;
    }
    SmartPtr& operator=(std::nullptr_t) {
        SmartPtr().swap(*this);
        return *this;
    }

    T* operator->() const {
        if (object == nullptr) {
            detail::throwNullPointer("SmartPtr", __LINE__);
        }
        return object;
    }
    T& operator*() const {
        if (object == nullptr) {
            detail::throwNullPointer("SmartPtr", __LINE__);
        }
        return *object;
    }
    /// The raw pointer, possibly null; never throws.
    T* get() const noexcept { return object; }
    bool isNull() const noexcept { return object == nullptr; }
    explicit operator bool() const noexcept { return object != nullptr; }

    void swap(SmartPtr& other) noexcept { std::swap(object, other.object); }

    template <class U>
    bool operator==(const SmartPtr<U>& other) const noexcept {
        return object == other.get();
    }
    template <class U>
    bool operator!=(const SmartPtr<U>& other) const noexcept {
        return object != other.get();
    }
    bool operator==(std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return object != nullptr; }

private:
    void retain() const noexcept {
        if (object != nullptr) {
            object->AddRef();
        }
    }
    void release() noexcept {
        if (object != nullptr) {
            object->Release();
        }
    }

    T* object;
};

/// A new object, held and kept for the process (`Object::keepForProcess`): for the process's
/// shared objects, built once in a local static.
template <class T>
SmartPtr<T> keptForProcess(T* object) {
    SmartPtr<T> held(object);
    if (object != nullptr) {
        object->keepForProcess();
    }
    return held;
}

/// The same object seen as `U`, or an empty pointer when it is not one.
template <class U, class T>
SmartPtr<U> dynamicPointerCast(const SmartPtr<T>& p) noexcept {
    return SmartPtr<U>(dynamic_cast<U*>(p.get()));
}

/// The same object seen as `U`, which the caller knows it is.
template <class U, class T>
SmartPtr<U> staticPointerCast(const SmartPtr<T>& p) noexcept {
    return SmartPtr<U>(static_cast<U*>(p.get()));
}

}  // namespace Core

#endif  // CORE_SMARTPTR_H
