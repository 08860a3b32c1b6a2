// MD5MessageDigest: the RFC 1321 digest, used for hash keys and for variable-data page keys.
#ifndef CORE_MD5MESSAGEDIGEST_H
#define CORE_MD5MESSAGEDIGEST_H

#include "core/Export.h"

#include <cstddef>
#include <cstdint>

namespace Core {

class ByteArray;

/// Incremental MD5. `update` never allocates. `digest` finishes the message, returns its 16
/// bytes and starts a new message, as `reset` does.
class CORE_API MD5MessageDigest {
public:
    MD5MessageDigest() { reset(); }

    void update(const std::uint8_t* bytes, std::size_t count);
    void update(const ByteArray& bytes);
    /// Writes the 16 digest bytes to `out` and resets.
    void digest(std::uint8_t out[16]);
    /// The 16 digest bytes; resets.
    ByteArray digest();
    void reset();

private:
    void transform(const std::uint8_t block[64]);

    std::uint32_t state[4];
    std::uint64_t length;  // bytes seen so far
    std::uint8_t buffer[64];
};

}  // namespace Core

#endif  // CORE_MD5MESSAGEDIGEST_H
