// ImageReader: opens an image file, stream or bytes, recognises the format from its leading
// bytes and returns the decoder's image; also holds the pixel budget every decoder checks.
#ifndef CODECS_IMAGEREADER_H
#define CODECS_IMAGEREADER_H

#include "core/ByteArray.h"
#include "core/InputStream.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/raster/ImageFormat.h"

#include "codecs/DecodedImage.h"

#include <cstdint>

namespace Codecs {

/// How decoded images present themselves.
struct ReadOptions {
    /// When true an embedded ICC profile that fits the pixels is the image's colour space
    /// (`ICCColorSpace`), as devices that embed profiles want. The library's pixel
    /// conversions do not accept ICC bitmaps: read with false, or convert
    /// `DecodedImage::getFrameBitmap()`, which is always in the device space.
    bool useEmbeddedProfile = true;
};

/// The entry point for reading images. Only the headers are read here; pixels are decoded when
/// first asked for. Every failure is a `Core::Exception` naming the format, the reason and the
/// file: "not a PNG file: bad signature (logo.png)".
class ImageReader {
public:
    /// 2^28 pixels (16384 x 16384) per frame.
    static const std::uint64_t kDefaultPixelBudget = std::uint64_t(1) << 28;

    /// The image of the file at `path`, keyed on the path. A file that cannot be read throws
    /// the core runtime's `Exception`.
    static Core::SmartPtr<DecodedImage> open(const Core::String& path,
                                             const ReadOptions& options = ReadOptions());
    /// The image of `bytes`, keyed on their digest; `name` only appears in error messages.
    static Core::SmartPtr<DecodedImage> read(const Core::ByteArray& bytes,
                                             const Core::String& name = Core::String(),
                                             const ReadOptions& options = ReadOptions());
    /// The image of everything `stream` holds from its current position on.
    static Core::SmartPtr<DecodedImage> read(Core::InputStream& stream,
                                             const Core::String& name = Core::String(),
                                             const ReadOptions& options = ReadOptions());

    /// Whether this build reads `format` (PNG, JPEG, TIFF and GIF when their libraries were
    /// found at configure time).
    static bool canRead(Drawing::ImageFormat format);

    /// Frames of more pixels than this are refused before any pixel buffer is allocated.
    /// Applies to every decoder, from any thread; 0 refuses every image.
    static void setPixelBudget(std::uint64_t pixels);
    static std::uint64_t getPixelBudget();
};

}  // namespace Codecs

#endif  // CODECS_IMAGEREADER_H
