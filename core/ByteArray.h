// ByteArray: a contiguous, bounds-checked byte buffer with value semantics.
#ifndef CORE_BYTEARRAY_H
#define CORE_BYTEARRAY_H

#include "core/Export.h"
#include "core/FileKind.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Core {

class InputStream;
class String;

/// Bytes owned by value: a copy holds the same bytes and is independent of the original.
/// Indexing and `copy` throw `IndexOutOfBoundsException` (source "ByteArray") rather than
/// touch a byte outside the buffer.
class CORE_API ByteArray {
public:
    ByteArray() = default;
    /// `count` zero bytes.
    explicit ByteArray(std::size_t count) : bytes(count, 0) {}
    ByteArray(const std::uint8_t* source, std::size_t count) : bytes(source, source + count) {}
    ByteArray(std::initializer_list<std::uint8_t> values) : bytes(values) {}

    /// `count` bytes left as the allocator gives them, for a result that is written whole
    /// before anything reads it: filling it with zeros first would only cost a pass.
    static ByteArray uninitialized(std::size_t count) {
        ByteArray result;
        result.bytes.resize(count);
        return result;
    }

    std::uint8_t* ptr() noexcept { return bytes.data(); }
    const std::uint8_t* ptr() const noexcept { return bytes.data(); }
    std::size_t size() const noexcept { return bytes.size(); }
    bool empty() const noexcept { return bytes.empty(); }

    std::uint8_t& operator[](std::size_t index) { return bytes[check(index)]; }
    std::uint8_t operator[](std::size_t index) const { return bytes[check(index)]; }

    /// Cuts or grows to `count` bytes. New bytes are zero when `zero` is set; the buffer never
    /// exposes uninitialised memory, so they are zero either way.
    void resize(std::size_t count, bool zero = true);
    /// Appends `count` bytes from `source`; a null `source` with bytes to read throws
    /// `NullPointerException`.
    void append(const std::uint8_t* source, std::size_t count);
    void append(const ByteArray& other) { append(other.ptr(), other.size()); }
    void append(std::uint8_t value) { bytes.push_back(value); }

    bool operator==(const ByteArray& other) const { return bytes == other.bytes; }
    bool operator!=(const ByteArray& other) const { return bytes != other.bytes; }

    /// Writes `count` bytes from `source` into `target` at `offset`; throws when they would not
    /// fit, and `NullPointerException` for a null `source` with bytes to write.
    static void copy(const std::uint8_t* source, ByteArray& target, std::size_t offset,
                     std::size_t count);
    /// Everything the stream holds from its current position on.
    static ByteArray loadFromStream(InputStream& stream);
    /// The whole regular file at `path`, within the size limit of `kind` (see `FileStream`).
    /// Every failure, running out of memory included, throws `Exception` naming the path and
    /// the reason.
    static ByteArray loadFromFile(const String& path, FileKind kind);
    /// `loadFromFile` of a path or "file:" URL; any other scheme throws `Exception` (this
    /// library opens no network connection).
    static ByteArray loadFromUrl(const String& url, FileKind kind = FileKindData);

private:
    std::size_t check(std::size_t index) const;

    // Makes elements without a value, so that `uninitialized` writes nothing; every other way
    // to add bytes gives them a value.
    template <class T>
    struct DefaultInitAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = DefaultInitAllocator<U>;
        };
        DefaultInitAllocator() = default;
        template <class U>
        DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> bytes;
};

}  // namespace Core

#endif  // CORE_BYTEARRAY_H
