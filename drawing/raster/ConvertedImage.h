// ConvertedImage: the RAWImage an image filter makes, named after its source and the conversion
// instead of a digest of its pixels, and remembering the format of its source.
#ifndef DRAWING_CONVERTEDIMAGE_H
#define DRAWING_CONVERTEDIMAGE_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/ImageFormat.h"
#include "drawing/raster/RAWImage.h"

#include <cstddef>

namespace Drawing {

/// A `RAWImage` whose hash key is `derivedKey`, or the digest of the pixels when that is empty
/// (a source without a key). It holds no encoded bytes: `getBytes()` is empty.
class DRAWING_API ConvertedImage : public RAWImage {
public:
    /// Shares `rawBitmap`; a null bitmap throws `NullPointerException`.
    ConvertedImage(const Core::SmartPtr<Bitmap>& rawBitmap,
                   bool newMinIsWhite,
                   bool newAlphaMinIsTransparent,
                   float newHorizontalResolution,
                   float newVerticalResolution,
                   const Core::String& derivedKey,
                   ImageFormat newSourceFormat);

    /// The format of the image it was converted from (`ImageFormatJPEG` for a JPEG file): a
    /// device may store lossy what was lossy already.
    ImageFormat getSourceFormat() const { return sourceFormat; }
    /// The pixel bytes it holds, for bounding caches of converted images.
    std::size_t getPixelBytes() const { return pixelBytes; }

private:
    ImageFormat sourceFormat;
    std::size_t pixelBytes;
};

}  // namespace Drawing

#endif  // DRAWING_CONVERTEDIMAGE_H
