// PremultipliedAlphaImage: alpha scaling over a viewed image.
#include "drawing/raster/PremultipliedAlphaImage.h"

#include "core/StringFormatStream.h"

#include "drawing/raster/kernels/BitmapBytes.h"

#include <cstdint>

namespace Drawing {

using Core::ByteArray;
using Core::SmartPtr;

namespace {

// The product truncated toward zero and held to a byte: a factor above 1 gives 255 rather than
// the wrapped low eight bits, a negative one 0.
uint8_t scaledAlpha(float value, float factor) {
    const float product = value * factor;
    // Written as a negated comparison so that a NaN product, which compares false with everything,
    // also gives 0 and never reaches the cast below.
    if (!(product > 0.0f)) {
        return 0;
    }
    // This test has to precede the cast, because converting a float outside the range of uint8_t
    // is undefined behaviour. Alpha 200 with factor 1.5 makes 300 and returns 255 here.
    if (product >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(product);
}

}  // namespace

// The base gets empty source bytes, so the inherited getBytes() returns an empty array; pixels are
// reached only through the viewed image.
PremultipliedAlphaImage::PremultipliedAlphaImage(const SmartPtr<Image>& viewedImage,
                                                 float newAlphaFactor)
    : Image(ImageFormatRAW, ImageSourceData(ByteArray())),
      image(viewedImage),
      alphaFactor(newAlphaFactor) {}

PremultipliedAlphaImage::PremultipliedAlphaImage(const PremultipliedAlphaImage& other) = default;

PremultipliedAlphaImage& PremultipliedAlphaImage::operator=(const PremultipliedAlphaImage& other) =
    default;

PremultipliedAlphaImage::~PremultipliedAlphaImage() = default;

Core::String PremultipliedAlphaImage::getHashKey() {
    // Views can be nested: a view with factor b over a view with factor a of an image keyed K has
    // the key K*a*b.
    Core::StringFormatStream key("{0}*{1}");
    key << image->getHashKey() << alphaFactor;
    return key.getString();
}

int PremultipliedAlphaImage::getFrameCount() {
    return image->getFrameCount();
}

ByteArray PremultipliedAlphaImage::getBGRAImage() {
    ByteArray bytes = image->getBGRAImage();
    // Alpha sits at offsets 3, 7, 11 and so on. Blue, green and red keep their values: they are
    // not multiplied by alpha here.
    for (std::size_t i = 3; i < bytes.size(); i += 4) {
        bytes[i] = scaledAlpha(bytes[i], alphaFactor);
    }
    return bytes;
}

ByteArray PremultipliedAlphaImage::getColorBitmap() {
    return image->getColorBitmap();
}

ByteArray PremultipliedAlphaImage::getAlphaBitmap() {
    if (image->hasAlpha()) {
        ByteArray alpha = image->getAlphaBitmap();
        for (std::size_t i = 0; i < alpha.size(); ++i) {
            alpha[i] = scaledAlpha(alpha[i], alphaFactor);
        }
        return alpha;
    }
    // hasAlpha() is true for this class even when the viewed image has no alpha, so a plane must
    // be made up: fully opaque pixels times the factor. With factor 0.5, a 4 x 2 image gives 8
    // bytes of 127, from 127.5 truncated.
    const Size size = getSize();
    ByteArray alpha(internal::channelByteCount(size.width, size.height, 1));
    const uint8_t value = scaledAlpha(255.0f, alphaFactor);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        alpha[i] = value;
    }
    return alpha;
}

Size PremultipliedAlphaImage::getSize() {
    return image->getSize();
}

float PremultipliedAlphaImage::getHorizontalResolution() {
    return image->getHorizontalResolution();
}

float PremultipliedAlphaImage::getVerticalResolution() {
    return image->getVerticalResolution();
}

int PremultipliedAlphaImage::getColorDepth() {
    return image->getColorDepth();
}

SmartPtr<ColorSpace> PremultipliedAlphaImage::getColorSpace() {
    return image->getColorSpace();
}

bool PremultipliedAlphaImage::getMinIsWhite() {
    return image->getMinIsWhite();
}

bool PremultipliedAlphaImage::hasAlpha() {
    return true;
}

bool PremultipliedAlphaImage::getAlphaMinIsTransparent() {
    return true;
}

}  // namespace Drawing
