// StaticDigest: the MD5 digest of a variable-data page's static content, which keeps the bytes of
// the page before, so that a page repeating them costs one comparison instead of MD5.
#ifndef DRAWING_STATICDIGEST_H
#define DRAWING_STATICDIGEST_H

#include "drawing/Export.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Drawing {

/// Always the MD5 of exactly the bytes given since `reset`. The bytes are only gathered while a
/// page is drawn; at `digest` they are compared with those of the last page digested as a whole,
/// and hashed only when they differ. Allocates only while a page is longer than every page
/// before it.
class DRAWING_API StaticDigest {
public:
    StaticDigest() = default;

    /// Starts a new message; the bytes and digest of the last page digested stay for comparison.
    void reset() { length = 0; }
    /// Appends `count` bytes to the message.
    void update(const std::uint8_t* source, std::size_t count) {
        if (count != 0) {
            std::memcpy(append(count), source, count);
        }
    }
    /// Appends `count` bytes that the caller writes at the place returned, before anything else
    /// is given to this digest.
    std::uint8_t* append(std::size_t count) {
        if (bytes.size() - length < count) {
            grow(count);
        }
        std::uint8_t* at = bytes.data() + length;
        length += count;
        return at;
    }
    /// Writes the 16 digest bytes of the message to `out` and starts a new message, as
    /// `MD5MessageDigest::digest` does.
    void digest(std::uint8_t out[16]);

    /// Bytes given since `reset`.
    std::size_t size() const { return length; }
    /// The bytes given since `reset`.
    const std::uint8_t* data() const { return bytes.data(); }
    /// Drops every byte given after the first `mark`; `mark` is a `size()` of this message.
    void truncate(std::size_t mark) {
        if (mark < length) {
            length = mark;
        }
    }

private:
    void grow(std::size_t count);

    /// This message's bytes up to `length`.
    std::vector<std::uint8_t> bytes;
    std::size_t length = 0;
    /// The last digested page's bytes up to `previousLength`, and their digest.
    std::vector<std::uint8_t> previous;
    std::size_t previousLength = 0;
    bool hasPrevious = false;
    std::uint8_t previousDigest[16] = {};
};

}  // namespace Drawing

#endif  // DRAWING_STATICDIGEST_H
