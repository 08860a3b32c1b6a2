// ImageWriter: saves a bitmap as a PNG, JPEG or TIFF file, the format chosen by the caller or
// by the file name's extension.
#ifndef CODECS_IMAGEWRITER_H
#define CODECS_IMAGEWRITER_H

#include "core/ByteArray.h"
#include "core/String.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/ImageFormat.h"

#include "codecs/EncodeOptions.h"

namespace Codecs {

/// The entry point for writing bitmaps.
class ImageWriter {
public:
    /// The file of `bitmap` in `format` (`ImageFormatPNG`, `ImageFormatJPEG` or
    /// `ImageFormatTIFF`); another format, or one this build lacks, throws `Core::Exception`, as
    /// do the encoders for bitmaps they cannot write.
    static Core::ByteArray encode(const Drawing::Bitmap& bitmap,
                                  Drawing::ImageFormat format,
                                  const EncodeOptions& options = EncodeOptions());
    /// Writes `bitmap` to `path` in the format of its extension (.png, .jpg or .jpeg, .tif or
    /// .tiff, in any case). Throws `Core::Exception` for another extension or a failed write.
    static void save(const Drawing::Bitmap& bitmap,
                     const Core::String& path,
                     const EncodeOptions& options = EncodeOptions());
    /// The format `save` picks for `path`; `ImageFormatUnknown` for another extension.
    static Drawing::ImageFormat formatOfName(const Core::String& path);
};

}  // namespace Codecs

#endif  // CODECS_IMAGEWRITER_H
