// MemoryStream: an InputStream over bytes held in memory.
#ifndef CORE_MEMORYSTREAM_H
#define CORE_MEMORYSTREAM_H

#include "core/ByteArray.h"
#include "core/Export.h"
#include "core/InputStream.h"

namespace Core {

class CORE_API MemoryStream : public InputStream {
public:
    explicit MemoryStream(const ByteArray& bytes) : bytes(bytes), position(0) {}

    std::size_t read(std::uint8_t* target, std::size_t count) override;
    std::int64_t length() override { return static_cast<std::int64_t>(bytes.size()); }
    void seek(std::int64_t newPosition) override;

private:
    ByteArray bytes;
    std::size_t position;
};

}  // namespace Core

#endif  // CORE_MEMORYSTREAM_H
