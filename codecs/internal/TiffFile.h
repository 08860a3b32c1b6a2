// TiffFile: a libtiff handle over bytes in memory, read or written, whose errors are collected
// instead of printed, so that the codecs can throw them.
#ifndef CODECS_TIFFFILE_H
#define CODECS_TIFFFILE_H

#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tiffio.h>
#include <vector>

namespace Codecs {
namespace Internal {

class TiffFile {
public:
    /// Opens `count` bytes for reading; `isOpen()` tells whether libtiff accepted them.
    TiffFile(const std::uint8_t* bytes, std::size_t count, const Core::String& name);
    /// Opens an empty file for writing.
    explicit TiffFile(const Core::String& name);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* get() const { return tiff; }
    bool isOpen() const { return tiff != nullptr; }
    /// Throws `Core::Exception` "<what>: <libtiff's first error>" naming the file.
    [[noreturn]] void fail(const std::string& what) const;
    /// Closes a written file (flushing it) and hands over its bytes.
    std::vector<std::uint8_t> finish();

    // The I/O state libtiff's callbacks reach through the client handle.
    struct Stream {
        const std::uint8_t* input = nullptr;
        std::vector<std::uint8_t> output;
        std::size_t size = 0;
        std::size_t position = 0;
        bool writing = false;
        std::string error;
    };

private:
    Stream stream;
    Core::String name;
    TIFF* tiff;
};

}  // namespace Internal
}  // namespace Codecs

#endif  // CODECS_TIFFFILE_H
