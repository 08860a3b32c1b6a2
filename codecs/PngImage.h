// PngImage: a PNG file as an image, decoded with libpng: every colour type and bit depth,
// interlaced or not, palettes as indexed spaces, tRNS and alpha channels as alpha.
#ifndef CODECS_PNGIMAGE_H
#define CODECS_PNGIMAGE_H

#include "codecs/DecodedImage.h"

namespace Codecs {

/// One frame. 16-bit samples keep their high byte; 2- and 4-bit gray scale to 8 bits; 1-bit gray
/// becomes a Monochrome bitmap (set bit dark) unless a tRNS chunk makes it gray with alpha.
/// Palettes of fewer entries than the bit depth allows are padded with black. pHYs in pixels per
/// metre gives the resolutions; an iCCP profile of a gray or RGB image its ICC space.
class PngImage : public DecodedImage {
public:
    /// Reads the header of `bytes`; throws `Core::Exception` for a bad signature, a truncated
    /// or corrupt header, or a size outside the pixel budget.
    PngImage(const Core::ByteArray& bytes,
             const Drawing::ImageSourceData& source,
             const Core::String& name,
             bool useProfile);

protected:
    Core::SmartPtr<Drawing::Bitmap> decodeFrame(int frame) override;
};

}  // namespace Codecs

#endif  // CODECS_PNGIMAGE_H
