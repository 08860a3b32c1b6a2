// FileStream: an InputStream over a file.
#ifndef CORE_FILESTREAM_H
#define CORE_FILESTREAM_H

#include "core/Export.h"
#include "core/FileKind.h"
#include "core/InputStream.h"
#include "core/String.h"

#include <cstdio>

namespace Core {

/// Reads a regular file of at most the size limit of its kind. A path that cannot be opened,
/// that names no regular file (a device such as /dev/zero, a pipe, a folder) or a file larger
/// than the limit throws `Exception` naming the path and the reason (source "FileStream"),
/// before anything is read; so does a file that grows past the limit while it is read.
class CORE_API FileStream : public InputStream {
public:
    explicit FileStream(const String& path, FileKind kind = FileKindData);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::size_t read(std::uint8_t* target, std::size_t count) override;
    std::int64_t length() override;
    void seek(std::int64_t position) override;

private:
    String path;
    std::FILE* file;
    FileKind kind;
    std::int64_t limit;
};

}  // namespace Core

#endif  // CORE_FILESTREAM_H
