// ConvertedImage: a derived key, or the RAWImage digest when there is none to derive from.
#include "drawing/raster/ConvertedImage.h"

#include "core/ByteArray.h"
#include "core/Exception.h"

namespace Drawing {

using Core::SmartPtr;

namespace {

ImageSourceData sourceOf(const SmartPtr<Bitmap>& bitmap, const Core::String& derivedKey) {
    if (bitmap.isNull()) {
        CORE_THROW(Core::NullPointerException("A converted image needs a bitmap"), "RAWImage");
    }
    if (derivedKey.empty()) {
        return ImageSourceData(bitmap->getData());
    }
    return ImageSourceData(Core::ByteArray(), derivedKey);
}

std::size_t bytesOf(const SmartPtr<Bitmap>& bitmap) {
    const Size size = bitmap->getSize();
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
           bitmap->getChannelCount();
}

}  // namespace

ConvertedImage::ConvertedImage(const SmartPtr<Bitmap>& rawBitmap,
                               bool newMinIsWhite,
                               bool newAlphaMinIsTransparent,
                               float newHorizontalResolution,
                               float newVerticalResolution,
                               const Core::String& derivedKey,
                               ImageFormat newSourceFormat)
    : RAWImage(rawBitmap,
               newMinIsWhite,
               newAlphaMinIsTransparent,
               newHorizontalResolution,
               newVerticalResolution,
               sourceOf(rawBitmap, derivedKey)),
      sourceFormat(newSourceFormat),
      pixelBytes(bytesOf(rawBitmap)) {}

}  // namespace Drawing
