// InputStream: a readable, seekable byte source (files, built-in resources, memory).
#ifndef CORE_INPUTSTREAM_H
#define CORE_INPUTSTREAM_H

#include "core/Export.h"
#include "core/Object.h"

#include <cstddef>
#include <cstdint>

namespace Core {

class CORE_API InputStream : public Object {
public:
    /// Reads up to `count` bytes into `target`; returns how many were read, 0 at the end.
    virtual std::size_t read(std::uint8_t* target, std::size_t count) = 0;
    /// The total length in bytes.
    virtual std::int64_t length() = 0;
    /// Moves the read position to `position` bytes from the start; throws `Exception` outside
    /// [0, length].
    virtual void seek(std::int64_t position) = 0;
};

}  // namespace Core

#endif  // CORE_INPUTSTREAM_H
