// Image: the defaults of the interface, the bitmap of any image and format recognition.
#include "drawing/raster/Image.h"

#include "core/Exception.h"
#include "core/FileStream.h"
#include "core/StringFormatStream.h"
#include "drawing/raster/kernels/BitmapBytes.h"
#include "drawing/raster/Bitmap.h"

#include <cstdint>

namespace Drawing {

using Core::ByteArray;
using Core::SmartPtr;

namespace {

// Recognition reads at most this many leading bytes, of files and of "%PDF" searches alike.
constexpr unsigned int kFormatWindow = 1028;

// The low byte comes first, whatever the machine's byte order: 09 00 reads as 9. The caller must
// have checked that `offset` + 1 is inside the buffer.
uint16_t word16(const unsigned char* bytes, unsigned int offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The bytes D7 CD C6 9A read as 0x9AC6CDD7.
uint32_t word32(const unsigned char* bytes, unsigned int offset) {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// The length is passed in because a signature may contain a zero byte, as the gzip one does, where
// a string length would stop early.
bool startsWith(const unsigned char* bytes,
                unsigned int length,
                const char* text,
                unsigned int count) {
    if (length < count) {
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        // Plain char may be signed, so without the cast a signature byte such as 0xC5 would be
        // negative and would not equal the byte read.
        if (bytes[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return true;
}

// Each length test stands before the reads it covers, as `word16` and `word32` do not check their
// offsets. In the last form the furthest field starts at 16 and ends at byte 18, hence the minimum
// of 18.
bool isMetafile(const unsigned char* bytes, unsigned int length) {
    // Placeable metafile key, enhanced metafile signature, plain metafile header.
    if (length >= 24 && word32(bytes, 0) == 0x9AC6CDD7u) {
        return true;
    }
    if (length >= 88 && word32(bytes, 40) == 0x464D4520u) {
        return true;
    }
    return length >= 18 && (word16(bytes, 0) == 1 || word16(bytes, 0) == 2) &&
           word16(bytes, 2) == 9 && word16(bytes, 16) == 0;
}

bool containsPDFMarker(const unsigned char* bytes, unsigned int length) {
    const unsigned int limit = length < kFormatWindow ? length : kFormatWindow;
    // The marker must be followed by at least one byte inside the window.
    for (unsigned int i = 0; i + 4 < limit; ++i) {
        if (bytes[i] == '%' && bytes[i + 1] == 'P' && bytes[i + 2] == 'D' && bytes[i + 3] == 'F') {
            return true;
        }
    }
    return false;
}

}  // namespace

Image::Image(ImageFormat imageFormat, const ImageSourceData& imageSource)
    : format(imageFormat), source(imageSource) {}

Image::Image(const Image& other) = default;

Image& Image::operator=(const Image& other) = default;

Image::~Image() = default;

Core::String Image::getHashKey() {
    return source.getHashKey();
}

ByteArray Image::getBGRAImage(bool) {
    CORE_THROW(
        Core::UnreacheableCodeException("Image::getBGRAImage: this image class gives no BGRA form"),
        "Image");
}

// The default suits images whose alpha has the same dimensions as their colour, which is also what
// `getBitmap` assumes.
Size Image::getAlphaSize() {
    return getSize();
}

int Image::getAlphaDepth() {
    return 8;
}

// The default ignores the index, so an out-of-range frame number raises no error here.
void Image::setCurrentFrame(int) {}

void Image::resetCurrentFrame() {}

ByteArray Image::getBytes() const {
    return source.getBytes(Core::FileKindImage);
}

// Colour and alpha arrive as separate planes and leave as one bitmap with alpha as the last
// channel, so a 3-channel image with alpha becomes a 4-channel bitmap. The frame argument is
// ignored.
SmartPtr<Bitmap> Image::getBitmap(int) {
    const SmartPtr<ColorSpace> cs = getColorSpace();
    const int channels = cs->getComponentsCount();
    const Size size = getSize();
    if (!hasAlpha()) {
        // No size test is needed on this path, because the `Bitmap` constructor compares the byte
        // count with the layout itself.
        return new Bitmap(size.width, size.height, channels, cs, getColorBitmap());
    }
    const ByteArray color = getColorBitmap();
    const ByteArray alpha = getAlphaBitmap();
    // Both parts must cover every pixel before they are interleaved; the same message as the
    // bitmap's own check reports the shortfall.
    const std::size_t pixels = internal::channelByteCount(size.width, size.height, 1);
    const std::size_t colorBytes = internal::channelByteCount(size.width, size.height, channels);
    if (color.size() < colorBytes || alpha.size() < pixels) {
        CORE_THROW(Core::Exception((Core::StringFormatStream(Core::String::loadString(1001))
                                    << static_cast<unsigned long long>(color.size() + alpha.size())
                                    << static_cast<unsigned long long>(colorBytes + pixels))
                                       .getString(),
                                   1001),
                   "Image");
    }
    // Surplus bytes in either plane make this larger than the pixels need, which the bitmap
    // constructor accepts for the layouts that require only a minimum. The check above ensures
    // that the loop's writes fit.
    ByteArray bytes(color.size() + alpha.size());
    const std::size_t stride = static_cast<std::size_t>(channels);
    // With 3 colour channels, pixel 2 copies colour bytes 6 to 8 to positions 8 to 10 and puts
    // alpha byte 2 at position 11.
    for (std::size_t p = 0; p < pixels; ++p) {
        ByteArray::copy(color.ptr() + p * stride, bytes, p * (stride + 1), stride);
        bytes[p * (stride + 1) + stride] = alpha[p];
    }
    return new Bitmap(size.width, size.height, channels + 1, cs, bytes);
}

// The first match wins, so the order of the tests is part of the result. The PDF test searches the
// whole window instead of the start, and so it comes after the EPS test: data that begins with
// "%!PS" and mentions "%PDF" further on is reported as EPS.
ImageFormat Image::getFormat(const unsigned char* bytes, unsigned int length) {
    if (bytes == nullptr) {
        // A null pointer with length 0 counts as empty input and gives `ImageFormatUnknown`; null
        // with a length is a caller's error.
        if (length != 0) {
            CORE_THROW(Core::NullPointerException("No bytes to recognise"), "Image");
        }
        return ImageFormatUnknown;
    }
    if (startsWith(bytes, length, "II", 2) || startsWith(bytes, length, "MM", 2)) {
        return ImageFormatTIFF;
    }
    if (startsWith(bytes, length, "8BPS", 4)) {
        return ImageFormatPSD;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        return ImageFormatJPEG;
    }
    // Byte 0 of the PNG signature is not examined.
    if (length >= 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') {
        return ImageFormatPNG;
    }
    if (startsWith(bytes, length, "GIF", 3)) {
        return ImageFormatGIF;
    }
    if (startsWith(bytes, length, "BM", 2)) {
        return ImageFormatBMP;
    }
    if (isMetafile(bytes, length)) {
        return ImageFormatMetafile;
    }
    if (startsWith(bytes, length, "%!PS", 4) || startsWith(bytes, length, "\xC5\xD0\xD3\xC6", 4)) {
        return ImageFormatEPS;
    }
    if (containsPDFMarker(bytes, length)) {
        return ImageFormatPDF;
    }
    if (startsWith(bytes, length, "\x1F\x8B\x08\x00", 4)) {
        return ImageFormatGzip;
    }
    return ImageFormatUnknown;
}

ImageFormat Image::getFileFormat(const Core::String& path) {
    Core::FileStream file(path, Core::FileKindImage);
    unsigned char buffer[kFormatWindow];
    std::size_t count = 0;
    // A read may deliver fewer bytes than asked for, so the loop goes on until the window is full
    // or a read returns 0.
    while (count < kFormatWindow) {
        const std::size_t read = file.read(buffer + count, kFormatWindow - count);
        if (read == 0) {
            break;
        }
        count += read;
    }
    // Passing `count` keeps the unfilled part of `buffer`, which is not initialised, out of the
    // tests. An empty file gives length 0 and ends as `ImageFormatUnknown`.
    return getFormat(buffer, static_cast<unsigned int>(count));
}

}  // namespace Drawing
