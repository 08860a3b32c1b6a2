// RefVector: a Vector whose elements are shared by reference count between its copies.
#ifndef CORE_REFVECTOR_H
#define CORE_REFVECTOR_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"

namespace Core {

/// Copies of a RefVector share one element store: a change made through one copy is seen by
/// all. The store lives as long as any copy.
template <class T>
class RefVector {
public:
    RefVector() : store(new Store()) {}

    std::size_t size() const noexcept { return store->items.size(); }
    bool empty() const noexcept { return store->items.empty(); }
    T& operator[](std::size_t index) { return store->items[index]; }
    const T& operator[](std::size_t index) const { return store->items[index]; }
    void push_back(const T& value) { store->items.push_back(value); }
    void clear() noexcept { store->items.clear(); }
    typename Vector<T>::iterator begin() noexcept { return store->items.begin(); }
    typename Vector<T>::iterator end() noexcept { return store->items.end(); }
    typename Vector<T>::const_iterator begin() const noexcept { return store->items.begin(); }
    typename Vector<T>::const_iterator end() const noexcept { return store->items.end(); }
    /// True when both share one store.
    bool sharesWith(const RefVector& other) const noexcept { return store == other.store; }

private:
    struct Store : Object {
        Vector<T> items;
    };
    SmartPtr<Store> store;
};

}  // namespace Core

#endif  // CORE_REFVECTOR_H
