// JpegEncoder: writes bitmaps as JPEG files in memory through libjpeg, at a chosen quality.
#ifndef CODECS_JPEGENCODER_H
#define CODECS_JPEGENCODER_H

#include "core/ByteArray.h"
#include "drawing/raster/Bitmap.h"

#include "codecs/EncodeOptions.h"

namespace Codecs {

/// Stateless JPEG writing of RGB (3 channels), GrayScale (1) and CMYK (4) bitmaps; Indexed
/// bitmaps are written as RGB through their palette. CMYK is stored inverted under an Adobe
/// marker, the form other programs expect, and `ImageReader` turns it around again. A bitmap in
/// an ICC space is written in its profile's model with the profile in APP2 markers.
class JpegEncoder {
public:
    /// The JPEG of `bitmap` at `EncodeOptions::quality` (1 to 100), with the resolution as JFIF
    /// density. Throws `Core::Exception` for bitmaps with alpha (JPEG has none), Monochrome and
    /// other spaces, a quality out of range or bytes that do not fill the bitmap.
    static Core::ByteArray encode(const Drawing::Bitmap& bitmap,
                                  const EncodeOptions& options = EncodeOptions());
};

}  // namespace Codecs

#endif  // CODECS_JPEGENCODER_H
