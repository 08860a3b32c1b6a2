// RAWImage: the byte forms of a bitmap held in memory.
#include "drawing/raster/RAWImage.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/internal/ColorSpaceTypeName.h"
#include "drawing/raster/kernels/BitmapBytes.h"
#include "drawing/raster/kernels/RasterFast.h"
#include "drawing/raster/kernels/RasterReference.h"

namespace Drawing {

using Core::ByteArray;
using Core::SmartPtr;
using Core::String;

namespace {

ImageSourceData sourceOf(const SmartPtr<Bitmap>& bitmap) {
    if (bitmap.isNull()) {
        CORE_THROW(Core::NullPointerException("A raw image needs a bitmap"), "RAWImage");
    }
    return ImageSourceData(bitmap->getData());
}

}  // namespace

RAWImage::RAWImage(const SmartPtr<Bitmap>& rawBitmap,
                   bool newMinIsWhite,
                   bool newAlphaMinIsTransparent,
                   float newHorizontalResolution,
                   float newVerticalResolution)
    : Image(ImageFormatRAW, sourceOf(rawBitmap)),
      minIsWhite(newMinIsWhite),
      alphaMinIsTransparent(newAlphaMinIsTransparent),
      horizontalResolution(newHorizontalResolution),
      verticalResolution(newVerticalResolution),
      bitmap(rawBitmap) {}

RAWImage::RAWImage(const SmartPtr<Bitmap>& rawBitmap,
                   bool newMinIsWhite,
                   bool newAlphaMinIsTransparent,
                   float newHorizontalResolution,
                   float newVerticalResolution,
                   const ImageSourceData& source)
    : Image(ImageFormatRAW, source),
      minIsWhite(newMinIsWhite),
      alphaMinIsTransparent(newAlphaMinIsTransparent),
      horizontalResolution(newHorizontalResolution),
      verticalResolution(newVerticalResolution),
      bitmap(rawBitmap) {
    if (bitmap.isNull()) {
        CORE_THROW(Core::NullPointerException("A raw image needs a bitmap"), "RAWImage");
    }
}

RAWImage::RAWImage(const RAWImage& other) = default;

RAWImage& RAWImage::operator=(const RAWImage& other) = default;

RAWImage::~RAWImage() = default;

int RAWImage::getFrameCount() {
    return 1;
}

Size RAWImage::getSize() {
    return bitmap->getSize();
}

float RAWImage::getHorizontalResolution() {
    return horizontalResolution;
}

float RAWImage::getVerticalResolution() {
    return verticalResolution;
}

int RAWImage::getColorDepth() {
    return 8;
}

SmartPtr<ColorSpace> RAWImage::getColorSpace() {
    return bitmap->getColorSpace();
}

bool RAWImage::getMinIsWhite() {
    return minIsWhite;
}

bool RAWImage::getAlphaMinIsTransparent() {
    return alphaMinIsTransparent;
}

bool RAWImage::hasAlpha() {
    const unsigned int channels = bitmap->getChannelCount();
    switch (bitmap->getColorSpaceType()) {
        case ColorSpaceTypeCMYK: return channels == 5;
        case ColorSpaceTypeRGB: return channels == 4;
        case ColorSpaceTypeGrayScale: return channels == 2;
        case ColorSpaceTypeIndexed: return channels == 2;
        // A profile's pixels carry one byte a component, and alpha as one byte more.
        case ColorSpaceTypeICC:
            return channels == static_cast<unsigned>(bitmap->getColorSpace()->getComponentsCount()) + 1;
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           String("RAWImage::hasAlpha: a ") +
                           internal::colorSpaceTypeName(bitmap->getColorSpaceType()) +
                           " bitmap has no colour and alpha layout"),
                       "RAWImage");
    }
}

namespace {

// The colour bytes and the alpha byte of an ICC bitmap with alpha (checked by `hasAlpha`), into
// whichever of `colors` and `alpha` is given.
void splitICCPixels(const Bitmap& source, int components, uint8_t* colors, uint8_t* alpha) {
    const std::size_t stride = static_cast<std::size_t>(components) + 1;
    const std::size_t pixels = internal::channelByteCount(source.getSize().width,
                                                          source.getSize().height, 1);
    if (source.getBuffer().getByteCount() < pixels * stride) {
        CORE_THROW(Core::IndexOutOfBoundsException("RAWImage: an ICC bitmap holds fewer bytes "
                                                   "than its size and channels need"),
                   "RAWImage");
    }
    const uint8_t* in = source.getBuffer().getPtr(0);
    for (std::size_t p = 0; p < pixels; ++p) {
        if (colors != nullptr) {
            std::copy(in + p * stride, in + p * stride + components, colors + p * components);
        }
        if (alpha != nullptr) {
            alpha[p] = in[p * stride + components];
        }
    }
}

}  // namespace

ByteArray RAWImage::getColorBitmap() {
    if (!hasAlpha()) {
        return bitmap->getData();
    }
    const Bitmap& source = *bitmap;
    const int width = source.getSize().width;
    const int height = source.getSize().height;
    const int components = source.getColorSpace()->getComponentsCount();
    ByteArray result(internal::channelByteCount(width, height, components));
    uint8_t* out = result.ptr();
    switch (source.getColorSpaceType()) {
        case ColorSpaceTypeCMYK:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelCMYKA pixel;
                    source.getPixel(x, y, pixel);
                    uint8_t* target = out + (static_cast<std::size_t>(y) * width + x) * 4;
                    target[0] = pixel.c;
                    target[1] = pixel.m;
                    target[2] = pixel.y;
                    target[3] = pixel.k;
                }
            }
            break;
        case ColorSpaceTypeRGB:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelRGBA pixel;
                    source.getPixel(x, y, pixel);
                    uint8_t* target = out + (static_cast<std::size_t>(y) * width + x) * 3;
                    target[0] = pixel.r;
                    target[1] = pixel.g;
                    target[2] = pixel.b;
                }
            }
            break;
        case ColorSpaceTypeGrayScale:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelGrayAlpha pixel;
                    source.getPixel(x, y, pixel);
                    out[static_cast<std::size_t>(y) * width + x] = pixel.gray;
                }
            }
            break;
        case ColorSpaceTypeICC:
            splitICCPixels(source, components, out, nullptr);
            break;
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           String("RAWImage::getColorBitmap: a ") +
                           internal::colorSpaceTypeName(source.getColorSpaceType()) +
                           " bitmap has no colour and alpha layout"),
                       "RAWImage");
    }
    return result;
}

ByteArray RAWImage::getAlphaBitmap() {
    const Bitmap& source = *bitmap;
    const int width = source.getSize().width;
    const int height = source.getSize().height;
    ByteArray result(internal::channelByteCount(width, height, 1));
    uint8_t* out = result.ptr();
    switch (source.getColorSpaceType()) {
        case ColorSpaceTypeCMYK:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelCMYKA pixel;
                    source.getPixel(x, y, pixel);
                    out[static_cast<std::size_t>(y) * width + x] = pixel.a;
                }
            }
            break;
        case ColorSpaceTypeRGB:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelRGBA pixel;
                    source.getPixel(x, y, pixel);
                    out[static_cast<std::size_t>(y) * width + x] = pixel.a;
                }
            }
            break;
        case ColorSpaceTypeGrayScale:
        case ColorSpaceTypeIndexed:
            // Byte 1 of the pixel, the index or gray left aside.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    PixelGrayAlpha pixel;
                    source.getPixel(x, y, pixel);
                    out[static_cast<std::size_t>(y) * width + x] = pixel.alpha;
                }
            }
            break;
        case ColorSpaceTypeICC:
            splitICCPixels(source, source.getColorSpace()->getComponentsCount(), nullptr, out);
            break;
        default:
            CORE_THROW(Core::UnreacheableCodeException(
                           String("RAWImage::getAlphaBitmap: a ") +
                           internal::colorSpaceTypeName(source.getColorSpaceType()) +
                           " bitmap has no colour and alpha layout"),
                       "RAWImage");
    }
    return result;
}

ByteArray RAWImage::getBGRAImage() {
    const Bitmap& source = *bitmap;
    const ColorSpaceType type = source.getColorSpaceType();
    const bool alpha = hasAlpha();
    ByteArray result;
    if (internal::fast::bgraImage(source, type, alpha, result)) {
        return result;
    }
    // Indexed pixels and layouts the fast form does not take, with the plain form's errors.
    return internal::reference::bgraImage(source, type, alpha);
}

}  // namespace Drawing
