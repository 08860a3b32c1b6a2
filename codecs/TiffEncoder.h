// TiffEncoder: writes bitmaps as TIFF files in memory through libtiff: RGB, gray, CMYK (with
// alpha as an extra sample), palettes and one-bit pages, for print proofs.
#ifndef CODECS_TIFFENCODER_H
#define CODECS_TIFFENCODER_H

#include "core/ByteArray.h"
#include "drawing/raster/Bitmap.h"

#include "codecs/EncodeOptions.h"

namespace Codecs {

/// Stateless TIFF writing of one page. Monochrome bitmaps are written MinIsWhite (a set bit
/// dark) when `EncodeOptions::minIsWhite` is true, MinIsBlack otherwise, so the bits are
/// stored as they are; `TiffCompressionAuto` compresses them with CCITT G4 and every other
/// layout with Deflate; a bitmap in an ICC space is written in its profile's model with the
/// profile tag. Reading the file back with `ImageReader` gives the same bitmap.
class TiffEncoder {
public:
    /// The TIFF of `bitmap`. Throws `Core::Exception` for Indexed bitmaps with alpha, spaces
    /// without a TIFF form, G4 for a bitmap that is not Monochrome, and bytes that do not fill
    /// the bitmap.
    static Core::ByteArray encode(const Drawing::Bitmap& bitmap,
                                  const EncodeOptions& options = EncodeOptions());
};

}  // namespace Codecs

#endif  // CODECS_TIFFENCODER_H
