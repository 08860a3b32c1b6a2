// Vector: a contiguous sequence with bounds-checked element access.
#ifndef CORE_VECTOR_H
#define CORE_VECTOR_H

#include "core/Throw.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Core {

/// A growable array. `operator[]` and `at` throw `IndexOutOfBoundsException` (source "Vector")
/// for an index outside [0, size).
template <class T>
class Vector {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    // Elements are value-initialised, so Vector<int>(3) holds three zeros, while Vector<int>{3}
    // picks the initializer list and holds a single 3.
    explicit Vector(std::size_t count) : items(count) {}
    Vector(std::size_t count, const T& value) : items(count, value) {}
    Vector(std::initializer_list<T> values) : items(values) {}
    // Two arguments of one type, as in Vector<int>(3, 7), match this template better than the
    // count form. std::vector then tells counts from iterators and still makes three sevens.
    template <class It>
    Vector(It first, It last) : items(first, last) {}

    std::size_t size() const noexcept { return items.size(); }
    bool empty() const noexcept { return items.empty(); }

    T& operator[](std::size_t index) { return items[check(index)]; }
    const T& operator[](std::size_t index) const { return items[check(index)]; }
    T& at(std::size_t index) { return items[check(index)]; }
    const T& at(std::size_t index) const { return items[check(index)]; }
    T& front() { return items[check(0)]; }
    const T& front() const { return items[check(0)]; }
    // On an empty vector size() - 1 wraps to the largest std::size_t, which check rejects, so this
    // throws instead of reading out of range.
    T& back() { return items[check(items.size() - 1)]; }
    const T& back() const { return items[check(items.size() - 1)]; }

    void push_back(const T& value) { items.push_back(value); }
    void push_back(T&& value) { items.push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        // The reference holds until the next change that reallocates or removes the element.
        return items.emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() {
        // std::vector::pop_back on an empty vector is undefined; the wrapped index makes check
        // throw first.
        check(items.size() - 1);
        items.pop_back();
    }
    /// Inserts before `index`; `index` may equal the size.
    void insert(std::size_t index, const T& value) {
        if (index != items.size()) {
            check(index);
        }
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), value);
    }
    void erase(std::size_t index) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(check(index))); }
    void clear() noexcept { items.clear(); }
    void resize(std::size_t count) { items.resize(count); }
    void resize(std::size_t count, const T& value) { items.resize(count, value); }
    void reserve(std::size_t count) { items.reserve(count); }

    // Pointers and iterators bypass check, so staying in range is up to the caller, and growth can
    // invalidate them.
    T* data() noexcept { return items.data(); }
    const T* data() const noexcept { return items.data(); }
    iterator begin() noexcept { return items.begin(); }
    iterator end() noexcept { return items.end(); }
    const_iterator begin() const noexcept { return items.begin(); }
    const_iterator end() const noexcept { return items.end(); }

    bool operator==(const Vector& other) const { return items == other.items; }
    bool operator!=(const Vector& other) const { return items != other.items; }

private:
    // Returns the index so that it can sit inside a subscript. The thrower takes a signed index:
    // with a 64-bit std::size_t, back() on an empty vector reports -1.
    std::size_t check(std::size_t index) const {
        if (index >= items.size()) {
            detail::throwIndexOutOfBounds("Vector", __LINE__, index, items.size());
        }
        return index;
    }

    std::vector<T> items;
};

}  // namespace Core

#endif  // CORE_VECTOR_H
