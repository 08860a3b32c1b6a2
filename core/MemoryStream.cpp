#include "core/MemoryStream.h"

#include "core/Exception.h"

#include <cstring>

namespace Core {

std::size_t MemoryStream::read(std::uint8_t* target, std::size_t count) {
    const std::size_t available = bytes.size() - position;
    const std::size_t got = count < available ? count : available;
    if (got != 0) {
        std::memcpy(target, bytes.ptr() + position, got);
    }
    position += got;
    return got;
}

void MemoryStream::seek(std::int64_t newPosition) {
    if (newPosition < 0 || static_cast<std::uint64_t>(newPosition) > bytes.size()) {
        CORE_THROW(Exception("Cannot seek a memory stream to " + std::to_string(newPosition)),
                   "MemoryStream");
    }
    position = static_cast<std::size_t>(newPosition);
}

}  // namespace Core
