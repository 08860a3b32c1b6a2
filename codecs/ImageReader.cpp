#include "codecs/ImageReader.h"

#include "core/Exception.h"
#include "drawing/raster/ImageSourceData.h"

#include "codecs/internal/CodecSupport.h"

#ifdef CODECS_HAVE_PNG
#include "codecs/PngImage.h"
#endif
#ifdef CODECS_HAVE_JPEG
#include "codecs/JpegImage.h"
#endif
#ifdef CODECS_HAVE_TIFF
#include "codecs/TiffImage.h"
#endif
#ifdef CODECS_HAVE_GIF
#include "codecs/GifImage.h"
#endif

#include <algorithm>
#include <atomic>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Core::String;

namespace {

std::atomic<std::uint64_t>& pixelBudget() {
    static std::atomic<std::uint64_t> budget(ImageReader::kDefaultPixelBudget);
    return budget;
}

const char* formatName(Drawing::ImageFormat format) {
    switch (format) {
        case Drawing::ImageFormatUnknown: return "unknown";
        case Drawing::ImageFormatTIFF: return "TIFF";
        case Drawing::ImageFormatPNG: return "PNG";
        case Drawing::ImageFormatPSD: return "PSD";
        case Drawing::ImageFormatJPEG: return "JPEG";
        case Drawing::ImageFormatBMP: return "BMP";
        case Drawing::ImageFormatGIF: return "GIF";
        case Drawing::ImageFormatMetafile: return "metafile";
        case Drawing::ImageFormatEPS: return "EPS";
        case Drawing::ImageFormatRAW: return "raw";
        case Drawing::ImageFormatPDF: return "PDF";
        case Drawing::ImageFormatGzip: return "gzip";
        default: return "unknown";
    }
}

SmartPtr<DecodedImage> decode(const ByteArray& bytes,
                              const Drawing::ImageSourceData& source,
                              const String& name,
                              const ReadOptions& options) {
    const unsigned int window =
        static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1028));
    const Drawing::ImageFormat format = Drawing::Image::getFormat(bytes.ptr(), window);
    switch (format) {
#ifdef CODECS_HAVE_PNG
        case Drawing::ImageFormatPNG:
            return new PngImage(bytes, source, name, options.useEmbeddedProfile);
#endif
#ifdef CODECS_HAVE_JPEG
        case Drawing::ImageFormatJPEG:
            return new JpegImage(bytes, source, name, options.useEmbeddedProfile);
#endif
#ifdef CODECS_HAVE_TIFF
        case Drawing::ImageFormatTIFF:
            return new TiffImage(bytes, source, name, options.useEmbeddedProfile);
#endif
#ifdef CODECS_HAVE_GIF
        case Drawing::ImageFormatGIF: return new GifImage(bytes, source, name);
#endif
        case Drawing::ImageFormatUnknown:
            Internal::fail("not an image file: no known format starts with these bytes", name,
                           "ImageReader");
        default:
            Internal::fail(std::string("cannot read ") + formatName(format) +
                               " images: this build has no decoder for them",
                           name, "ImageReader");
    }
}

}  // namespace

SmartPtr<DecodedImage> ImageReader::open(const String& path, const ReadOptions& options) {
    const ByteArray bytes = ByteArray::loadFromUrl(path, Core::FileKindImage);
    return decode(bytes, Drawing::ImageSourceData(path), path, options);
}

SmartPtr<DecodedImage> ImageReader::read(const ByteArray& bytes,
                                         const String& name,
                                         const ReadOptions& options) {
    return decode(bytes, Drawing::ImageSourceData(bytes), name, options);
}

SmartPtr<DecodedImage> ImageReader::read(Core::InputStream& stream,
                                         const String& name,
                                         const ReadOptions& options) {
    return read(ByteArray::loadFromStream(stream), name, options);
}

bool ImageReader::canRead(Drawing::ImageFormat format) {
    switch (format) {
#ifdef CODECS_HAVE_PNG
        case Drawing::ImageFormatPNG: return true;
#endif
#ifdef CODECS_HAVE_JPEG
        case Drawing::ImageFormatJPEG: return true;
#endif
#ifdef CODECS_HAVE_TIFF
        case Drawing::ImageFormatTIFF: return true;
#endif
#ifdef CODECS_HAVE_GIF
        case Drawing::ImageFormatGIF: return true;
#endif
        default: return false;
    }
}

void ImageReader::setPixelBudget(std::uint64_t pixels) {
    pixelBudget().store(pixels);
}

std::uint64_t ImageReader::getPixelBudget() {
    return pixelBudget().load();
}

}  // namespace Codecs
