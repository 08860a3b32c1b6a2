// StaticDigest: the MD5 digest of a variable-data page's static content, which remembers the
// bytes of the page before, so that a page repeating them costs one comparison instead of MD5.
#ifndef DRAWING_STATICDIGEST_H
#define DRAWING_STATICDIGEST_H

#include "drawing/Export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Drawing {

/// Always the MD5 of exactly the bytes given since `reset`. While a page's bytes equal those of
/// the last page digested, they are only compared; at the first difference they are kept and
/// hashed at `digest`. Allocates only while a page is longer than every page before it.
class DRAWING_API StaticDigest {
public:
    StaticDigest() = default;

    /// Starts a new message; the bytes and digest of the last page digested stay for comparison.
    void reset();
    /// Appends `count` bytes to the message; allocates only past the longest page so far.
    void update(const std::uint8_t* bytes, std::size_t count);
    /// Writes the 16 digest bytes of the message to `out` and starts a new message, as
    /// `MD5MessageDigest::digest` does.
    void digest(std::uint8_t out[16]);

    /// Bytes given since `reset`.
    std::size_t size() const { return length; }
    /// Drops every byte given after the first `mark`; `mark` is a `size()` of this message.
    void truncate(std::size_t mark);

private:
    /// This message's bytes up to `length`; past it, while `same`, the last digested page's.
    std::vector<std::uint8_t> bytes;
    std::size_t length = 0;
    /// The message so far is a prefix of the last digested page.
    bool same = false;
    /// `previousDigest` is the digest of the first `previousLength` bytes of `bytes`.
    bool hasPrevious = false;
    std::size_t previousLength = 0;
    std::uint8_t previousDigest[16] = {};
};

}  // namespace Drawing

#endif  // DRAWING_STATICDIGEST_H
