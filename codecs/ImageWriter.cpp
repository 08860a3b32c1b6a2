#include "codecs/ImageWriter.h"

#include "codecs/PngEncoder.h"
#include "codecs/internal/CodecSupport.h"

#ifdef CODECS_HAVE_JPEG
#include "codecs/JpegEncoder.h"
#endif
#ifdef CODECS_HAVE_TIFF
#include "codecs/TiffEncoder.h"
#endif

#include <algorithm>
#include <cctype>
#include <fstream>

namespace Codecs {

namespace {
const char* const kSource = "ImageWriter";
}  // namespace

Core::ByteArray ImageWriter::encode(const Drawing::Bitmap& bitmap,
                                    Drawing::ImageFormat format,
                                    const EncodeOptions& options) {
    switch (format) {
        case Drawing::ImageFormatPNG: return PngEncoder::encode(bitmap, options);
#ifdef CODECS_HAVE_JPEG
        case Drawing::ImageFormatJPEG: return JpegEncoder::encode(bitmap, options);
#endif
#ifdef CODECS_HAVE_TIFF
        case Drawing::ImageFormatTIFF: return TiffEncoder::encode(bitmap, options);
#endif
        default:
            Internal::fail("cannot write image format " + std::to_string(format) +
                               ": this build writes PNG"
#ifdef CODECS_HAVE_JPEG
                               ", JPEG"
#endif
#ifdef CODECS_HAVE_TIFF
                               ", TIFF"
#endif
                           ,
                           Core::String(), kSource);
    }
}

Drawing::ImageFormat ImageWriter::formatOfName(const Core::String& path) {
    std::string name = path.toUTF8();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return Drawing::ImageFormatUnknown;
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") {
        return Drawing::ImageFormatPNG;
    }
    if (extension == "jpg" || extension == "jpeg") {
        return Drawing::ImageFormatJPEG;
    }
    if (extension == "tif" || extension == "tiff") {
        return Drawing::ImageFormatTIFF;
    }
    return Drawing::ImageFormatUnknown;
}

void ImageWriter::save(const Drawing::Bitmap& bitmap,
                       const Core::String& path,
                       const EncodeOptions& options) {
    const Drawing::ImageFormat format = formatOfName(path);
    if (format == Drawing::ImageFormatUnknown) {
        Internal::fail("cannot tell the image format from the file name; use .png, .jpg or .tif",
                       path, kSource);
    }
    const Core::ByteArray bytes = encode(bitmap, format, options);
    std::ofstream out(path.toUTF8(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.ptr()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        Internal::fail("cannot write the image file", path, kSource);
    }
}

}  // namespace Codecs
