// RAWImage: an image over a Bitmap held in memory; every conversion of this library returns one.
#ifndef DRAWING_RAWIMAGE_H
#define DRAWING_RAWIMAGE_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"

namespace Drawing {

/// An image of one frame, 8 bits per channel, whose pixels are a shared bitmap. Its hash key
/// identifies the bitmap's bytes (`ImageSourceData` over them). A bitmap in an ICC space has
/// alpha when it holds one byte more than its profile's components, so that images embedding a
/// profile can be converted and drawn; bitmaps of type none, Monochrome or spot make `hasAlpha`
/// and the byte forms throw `UnreacheableCodeException` ("RAWImage").
class DRAWING_API RAWImage : public Image {
public:
    /// Shares `rawBitmap`; a null bitmap throws `NullPointerException`.
    RAWImage(const Core::SmartPtr<Bitmap>& rawBitmap,
             bool newMinIsWhite,
             bool newAlphaMinIsTransparent,
             float newHorizontalResolution,
             float newVerticalResolution);
    RAWImage(const RAWImage& other);
    RAWImage& operator=(const RAWImage& other);
    ~RAWImage() override;

    using Image::getBGRAImage;

    /// 1.
    int getFrameCount() override;
    /// 4 bytes per pixel blue, green, red, alpha: CMYK through `Color::CMYKtoRGB`, gray as
    /// g, g, g, indexed through the palette; alpha 255 where the bitmap has none.
    Core::ByteArray getBGRAImage() override;
    /// The bitmap's bytes without alpha; without alpha, the bitmap's bytes themselves. Indexed
    /// bitmaps with alpha throw `UnreacheableCodeException` ("RAWImage").
    Core::ByteArray getColorBitmap() override;
    /// One alpha byte per pixel; a bitmap without the alpha channel throws
    /// `IndexOutOfBoundsException`.
    Core::ByteArray getAlphaBitmap() override;
    Size getSize() override;
    float getHorizontalResolution() override;
    float getVerticalResolution() override;
    /// 8.
    int getColorDepth() override;
    Core::SmartPtr<ColorSpace> getColorSpace() override;
    bool getMinIsWhite() override;
    /// Whether the channel count is the one that carries alpha for the type: CMYK 5, RGB 4,
    /// GrayScale 2, Indexed 2.
    bool hasAlpha() override;
    bool getAlphaMinIsTransparent() override;

protected:
    /// As the public constructor, with the image source given: a subclass names its pixels.
    RAWImage(const Core::SmartPtr<Bitmap>& rawBitmap,
             bool newMinIsWhite,
             bool newAlphaMinIsTransparent,
             float newHorizontalResolution,
             float newVerticalResolution,
             const ImageSourceData& source);

private:
    bool minIsWhite;
    bool alphaMinIsTransparent;
    float horizontalResolution;
    float verticalResolution;
    Core::SmartPtr<Bitmap> bitmap;
};

}  // namespace Drawing

#endif  // DRAWING_RAWIMAGE_H
