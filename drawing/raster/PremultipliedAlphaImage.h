// PremultipliedAlphaImage: a view of another image whose alpha is scaled by a constant factor,
// for devices that fade an image as a whole.
#ifndef DRAWING_PREMULTIPLIEDALPHAIMAGE_H
#define DRAWING_PREMULTIPLIEDALPHAIMAGE_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/raster/Image.h"

namespace Drawing {

/// Forwards everything but alpha to the viewed image. Alpha bytes become byte x factor,
/// truncated and held to 0..255, so a factor outside 0..1 saturates instead of wrapping. A null
/// image makes every forwarded operation throw `NullPointerException`.
class DRAWING_API PremultipliedAlphaImage : public Image {
public:
    PremultipliedAlphaImage(const Core::SmartPtr<Image>& viewedImage, float newAlphaFactor);
    PremultipliedAlphaImage(const PremultipliedAlphaImage& other);
    PremultipliedAlphaImage& operator=(const PremultipliedAlphaImage& other);
    ~PremultipliedAlphaImage() override;

    using Image::getBGRAImage;

    /// The viewed image's key, "*" and the factor: devices and page digests tell two faded
    /// pictures apart, which the key of the empty source bytes alone would not.
    Core::String getHashKey() override;
    int getFrameCount() override;
    /// The image's BGRA bytes with every fourth byte (alpha) scaled.
    Core::ByteArray getBGRAImage() override;
    Core::ByteArray getColorBitmap() override;
    /// The image's alpha scaled; for an image without alpha, width x height bytes of
    /// factor x 255 truncated.
    Core::ByteArray getAlphaBitmap() override;
    Size getSize() override;
    float getHorizontalResolution() override;
    float getVerticalResolution() override;
    int getColorDepth() override;
    Core::SmartPtr<ColorSpace> getColorSpace() override;
    bool getMinIsWhite() override;
    /// True.
    bool hasAlpha() override;
    /// True.
    bool getAlphaMinIsTransparent() override;

private:
    Core::SmartPtr<Image> image;
    float alphaFactor;
};

}  // namespace Drawing

#endif  // DRAWING_PREMULTIPLIEDALPHAIMAGE_H
