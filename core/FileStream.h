// FileStream: an InputStream over a file.
#ifndef CORE_FILESTREAM_H
#define CORE_FILESTREAM_H

#include "core/Export.h"
#include "core/InputStream.h"
#include "core/String.h"

#include <cstdio>

namespace Core {

/// Reads a file. A path that cannot be opened throws `Exception` naming the path and the
/// reason (source "FileStream").
class CORE_API FileStream : public InputStream {
public:
    explicit FileStream(const String& path);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t read(std::uint8_t* target, std::size_t count) override;
    std::int64_t length() override;
    void seek(std::int64_t position) override;

private:
    String path;
    std::FILE* file;
};

}  // namespace Core

#endif  // CORE_FILESTREAM_H
