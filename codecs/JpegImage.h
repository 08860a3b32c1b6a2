// JpegImage: a JPEG file as an image, decoded with libjpeg: gray, YCbCr, RGB, CMYK and YCCK,
// baseline or progressive, with the file kept so that devices can embed it unchanged.
#ifndef CODECS_JPEGIMAGE_H
#define CODECS_JPEGIMAGE_H

#include "codecs/DecodedImage.h"

namespace Codecs {

/// One frame, 8 bits per channel: gray, RGB (YCbCr converted) or CMYK with 255 full ink (files
/// with an Adobe marker store CMYK inverted; they are turned around here). An ICC profile,
/// also one split over several APP2 markers, becomes the ICC space when it fits the pixels.
/// JFIF densities, or else the EXIF resolution tags, give the resolutions.
class JpegImage : public DecodedImage {
public:
    /// Reads the header of `bytes`; throws `Core::Exception` for a bad start, a truncated or
    /// corrupt header, or a size outside the pixel budget.
    JpegImage(const Core::ByteArray& bytes,
              const Drawing::ImageSourceData& source,
              const Core::String& name,
              bool useProfile);

    /// The JPEG file as it was read, for devices that embed it unchanged (`getSourceBytes`).
    const Core::ByteArray& getJpegBytes() const { return getSourceBytes(); }

protected:
    Core::SmartPtr<Drawing::Bitmap> decodeFrame(int frame) override;
};

}  // namespace Codecs

#endif  // CODECS_JPEGIMAGE_H
