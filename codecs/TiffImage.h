// TiffImage: a TIFF file as an image of one frame per page, decoded with libtiff: RGB, CMYK,
// gray, palette and one-bit pages in any compression libtiff reads (LZW, Deflate, PackBits,
// JPEG, CCITT G3 and G4 among them).
#ifndef CODECS_TIFFIMAGE_H
#define CODECS_TIFFIMAGE_H

#include "codecs/DecodedImage.h"

namespace Codecs {

/// Every page (directory) is a frame. Strip pages of 1 to 16 bits per sample keep their model:
/// one-bit pages become Monochrome bitmaps with the set bits dark whatever their photometric
/// interpretation, gray pages are turned so that 255 is white, 16-bit samples keep their high
/// byte, palettes become indexed spaces and an extra sample alpha. Tiled, planar and other
/// pages are read through libtiff's RGBA interface. Resolution tags in inches or centimetres
/// give the resolutions, and an ICC profile tag the ICC space when it fits.
class TiffImage : public DecodedImage {
public:
    /// Reads the header of every page of `bytes`; throws `Core::Exception` for a file libtiff
    /// cannot open, a page it cannot describe, or a size outside the pixel budget.
    TiffImage(const Core::ByteArray& bytes,
              const Drawing::ImageSourceData& source,
              const Core::String& name,
              bool useProfile);

protected:
    Core::SmartPtr<Drawing::Bitmap> decodeFrame(int frame) override;
};

}  // namespace Codecs

#endif  // CODECS_TIFFIMAGE_H
