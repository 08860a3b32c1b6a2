// PngEncoder: writes bitmaps as PNG files in memory: our own chunk writer over zlib, with the
// row filter and compression level chosen by the caller.
#ifndef CODECS_PNGENCODER_H
#define CODECS_PNGENCODER_H

#include "core/ByteArray.h"
#include "drawing/raster/Bitmap.h"

#include "codecs/EncodeOptions.h"

#include <memory>

namespace Codecs {

/// PNG writing, of single bitmaps (`encode`) or of a series of similar ones, such as the pages
/// of a document (`encodeNext` on one encoder object). Layouts: RGB (3 or 4 channels), GrayScale (1
/// or 2), Indexed (a palette of at most 256 colours; with 2 channels as tRNS when each index has
/// one alpha, otherwise as RGBA) and Monochrome (1-bit gray, bits read as
/// `EncodeOptions::minIsWhite` says); a bitmap in an ICC space of a gray or RGB profile is written
/// as that model with the profile as iCCP. Reading the file back with `ImageReader` gives the
/// same bitmap.
class PngEncoder {
public:
    /// The PNG of `bitmap`. Throws `Core::Exception` for CMYK (PNG has no CMYK: convert to RGB,
    /// or write TIFF or JPEG), for other spaces without a PNG form, for a bitmap whose bytes do
    /// not fill its size, and for options out of range.
    static Core::ByteArray encode(const Drawing::Bitmap& bitmap,
                                  const EncodeOptions& options = EncodeOptions());

    /// Rows per independently compressed band in a series.
    static const int kBandRows = 32;

    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    /// As `encode`, for the next bitmap of a series: bands of `kBandRows` rows equal to the
    /// same band of the previous bitmap are not compressed again, which makes the pages of a
    /// variable-data job, alike but for a few lines, several times faster to write. Files are
    /// a little larger than `encode` makes them, since no match reaches back across a band.
    Core::ByteArray encodeNext(const Drawing::Bitmap& bitmap,
                               const EncodeOptions& options = EncodeOptions());

    struct Series;

private:
    static Core::ByteArray encode(const Drawing::Bitmap& bitmap,
                                  const EncodeOptions& options,
                                  Series* series);

    std::unique_ptr<Series> series;
};

}  // namespace Codecs

#endif  // CODECS_PNGENCODER_H
