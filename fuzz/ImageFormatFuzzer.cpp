// Fuzzes format recognition by leading bytes: any bytes give one of the recognisable formats or
// Unknown, reading nothing past the length given, and a file of the same bytes gives the same.
#include "drawing/raster/ImageFormat.h"

#include "core/String.h"
#include "drawing/raster/Image.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using Drawing::Image;
using Drawing::ImageFormat;

namespace {

bool recognisable(ImageFormat format) {
    switch (format) {
        case Drawing::ImageFormatUnknown:
        case Drawing::ImageFormatTIFF:
        case Drawing::ImageFormatPNG:
        case Drawing::ImageFormatPSD:
        case Drawing::ImageFormatJPEG:
        case Drawing::ImageFormatBMP:
        case Drawing::ImageFormatGIF:
        case Drawing::ImageFormatMetafile:
        case Drawing::ImageFormatEPS:
        case Drawing::ImageFormatPDF:
        case Drawing::ImageFormatGzip: return true;
        default:
            // Pixels in memory are never recognised from bytes.
            return false;
    }
}

// The name is kept in static storage that the exit handler can still read.
char scratchName[] = "/tmp/drawing-imageformat-XXXXXX";

const std::string& scratchFile() {
    static const std::string path = [] {
        const int fd = mkstemp(scratchName);
        FUZZ_CHECK(fd >= 0);
        close(fd);
        std::atexit([] { std::remove(scratchName); });
        return std::string(scratchName);
    }();
    return path;
}

ImageFormat formatOfFile(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(scratchFile().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
    return Image::getFileFormat(Core::String(scratchFile()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    ImageFormat whole = Drawing::ImageFormatUnknown;
    Fuzz::mustNotThrow("getFormat",
                       [&] { whole = Image::getFormat(data, static_cast<unsigned int>(size)); });
    FUZZ_CHECK(recognisable(whole));

    // A shorter length over a buffer of exactly that size: nothing past it may be read.
    const size_t prefix = size == 0 ? 0 : data[0] % (size + 1);
    std::unique_ptr<uint8_t[]> copy(new uint8_t[prefix == 0 ? 1 : prefix]);
    std::memcpy(copy.get(), data, prefix);
    ImageFormat shorter = Drawing::ImageFormatUnknown;
    Fuzz::mustNotThrow("getFormat of a prefix", [&] {
        shorter = Image::getFormat(copy.get(), static_cast<unsigned int>(prefix));
    });
    FUZZ_CHECK(recognisable(shorter));
    if (prefix == size) {
        FUZZ_CHECK(shorter == whole);
    }
    // Only a bounded window of leading bytes counts.
    if (size > 1028) {
        FUZZ_CHECK(Image::getFormat(data, 1028) == whole);
    }
    FUZZ_CHECK(Image::getFormat(nullptr, 0) == Drawing::ImageFormatUnknown);

    ImageFormat fromFile = Drawing::ImageFormatUnknown;
    Fuzz::mustNotThrow("getFileFormat", [&] { fromFile = formatOfFile(data, size); });
    FUZZ_CHECK(fromFile == whole);
    return 0;
}
