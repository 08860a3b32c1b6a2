// The raster algorithms in their plain form: one pass over the pixels through the checked
// accessors, in the order the rules are stated, so that faster forms have bytes to match.
#include "drawing/raster/kernels/RasterReference.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"
#include "drawing/color/Color.h"
#include "drawing/raster/kernels/BitmapBytes.h"
#include "drawing/color/internal/ColorBytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Drawing {
namespace internal {
namespace reference {

using Core::ByteArray;

namespace {

// Shared colour spaces
// ====================

SmartPtr<ColorSpace> sharedRGB() {
    return RGBColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedCMYK() {
    return CMYKColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedGray() {
    return GrayScaleColor().getColorSpace();
}
SmartPtr<ColorSpace> sharedMonochrome() {
    return MonochromeColor().getColorSpace();
}

// Helpers
// =======

const Bitmap& requireSource(const Bitmap* source) {
    if (source == nullptr) {
        CORE_THROW(Core::NullPointerException("BitmapConversionAlgorithms: no source bitmap"),
                   "BitmapConversionAlgorithms");
    }
    return *source;
}

// The colour-space type as the rules read it, from the space itself.
ColorSpaceType typeOf(const Bitmap& bitmap) {
    return bitmap.getColorSpace()->getType();
}

// Pixels are independent; columns run outer, rows inner.
template <class Visit>
void forEachPixel(const Size& size, Visit visit) {
    for (int x = 0; x < size.width; ++x) {
        for (int y = 0; y < size.height; ++y) {
            visit(x, y);
        }
    }
}

SmartPtr<Bitmap> newBitmap(const Size& size, int channels, const SmartPtr<ColorSpace>& cs) {
    return new Bitmap(size.width, size.height, channels, cs);
}

// The RGBA results keep the layout of every 4-channel RGB bitmap, red first, the order the
// pixel readers, images and devices read.
void putRGBA(Bitmap& target, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    target.setPixel(x, y, PixelRGBA{r, g, b, a});
}

PixelRGB rgbOfCMYK(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    PixelRGB rgb;
    Color::CMYKtoRGB(c, m, y, k, rgb.r, rgb.g, rgb.b);
    return rgb;
}

PixelCMYK cmykOfRGB(uint8_t r, uint8_t g, uint8_t b) {
    double c = 0;
    double m = 0;
    double y = 0;
    double k = 0;
    Color::RGBtoCMYK(r, g, b, c, m, y, k);
    return PixelCMYK{byteOf(c * 255.0), byteOf(m * 255.0), byteOf(y * 255.0), byteOf(k * 255.0)};
}

PixelCMYKA withAlpha(const PixelCMYK& p, uint8_t a) {
    return PixelCMYKA{p.c, p.m, p.y, p.k, a};
}

// Each pixel of a 3-channel RGB bitmap to CMYK.
SmartPtr<Bitmap> cmykOfRGBBitmap(const Bitmap& rgb) {
    SmartPtr<Bitmap> result = newBitmap(rgb.getSize(), 4, sharedCMYK());
    forEachPixel(rgb.getSize(), [&](int x, int y) {
        PixelRGB p;
        rgb.getPixel(x, y, p);
        result->setPixel(x, y, cmykOfRGB(p.r, p.g, p.b));
    });
    return result;
}

// 3-channel RGB threshold: dark pixels (luminance below one half) set their bit.
SmartPtr<Bitmap> thresholdRGB3(const Bitmap& source) {
    SmartPtr<Bitmap> result = newBitmap(source.getSize(), 1, sharedMonochrome());
    forEachPixel(source.getSize(), [&](int x, int y) {
        PixelRGB p;
        source.peekPixel(x, y, p);
        if (luminanceOf(p.r, p.g, p.b) < 0.5) {
            result->setMonochromeBit(x, y, 1);
        }
    });
    return result;
}

// The 4-channel rule reads bytes 1 to 3 as red, green and blue and sets the bits of light
// pixels: stored bilevel images rely on it.
SmartPtr<Bitmap> thresholdRGB4(const Bitmap& source) {
    SmartPtr<Bitmap> result = newBitmap(source.getSize(), 1, sharedMonochrome());
    const int width = source.getSize().width;
    forEachPixel(source.getSize(), [&](int x, int y) {
        const unsigned char* p = source.getBuffer().getPtr(static_cast<unsigned int>(y) *
                                                               static_cast<unsigned int>(width) +
                                                           static_cast<unsigned int>(x));
        if (luminanceOf(p[1], p[2], p[3]) >= 0.5) {
            result->setMonochromeBit(x, y, 1);
        }
    });
    return result;
}

SmartPtr<Bitmap> thresholdGray(const Bitmap& source) {
    if (source.getChannelCount() == 0) {
        // No first byte to read: refused rather than read past the bytes.
        CORE_THROW(Core::IndexOutOfBoundsException("A gray bitmap without channels"), "Bitmap");
    }
    SmartPtr<Bitmap> result = newBitmap(source.getSize(), 1, sharedMonochrome());
    forEachPixel(source.getSize(), [&](int x, int y) {
        PixelGray p;
        source.peekPixel(x, y, p);
        result->setMonochromeBit(x, y, p.gray < 127 ? 1 : 0);
    });
    return result;
}

// Floyd-Steinberg over an 8-bit gray bitmap. The error moves in whole gray levels: every
// neighbour update is truncated and clamped to a byte.
SmartPtr<Bitmap> diffuse(const Bitmap& gray) {
    const int width = gray.getSize().width;
    const int height = gray.getSize().height;
    SmartPtr<Bitmap> result = newBitmap(gray.getSize(), 1, sharedMonochrome());
    if (width == 0 || height == 0) {
        return result;
    }
    PixelGray first;
    gray.getPixel(0, 0, first);       // a channel count other than 1 throws here
    ByteArray work = gray.getData();  // never write into the source
    const SmartPtr<DistErr> weights = new DistErr();
    auto spread = [&](int x, int y, float error, float weight) {
        const std::size_t index = static_cast<std::size_t>(y) * width + x;
        const float value = static_cast<float>(work[index]) + error * weight;
        int level = static_cast<int>(value);
        if (level < 0) {
            level = 0;
        } else if (level > 255) {
            level = 255;
        }
        work[index] = static_cast<uint8_t>(level);
    };
    for (int y = 0; y < height; ++y) {
        const int d = (y % 2 == 0) ? 1 : -1;  // odd rows run right to left
        for (int i = 0; i < width; ++i) {
            const int x = d == 1 ? i : width - 1 - i;
            const float v = static_cast<float>(work[static_cast<std::size_t>(y) * width + x]);
            float error = 0.0f;
            if (v < 127.0f) {
                result->setMonochromeBit(x, y, 1);
                error = v;
            } else {
                result->setMonochromeBit(x, y, 0);
                error = v - 255.0f;
            }
            const bool lastInScan = i == width - 1;
            const bool firstInScan = i == 0;
            if (!lastInScan) {
                spread(x + d, y, error, weights->ahead);
            }
            if (y < height - 1) {
                if (!firstInScan) {
                    spread(x - d, y + 1, error, weights->behindBelow);
                }
                spread(x, y + 1, error, weights->below);
                if (!lastInScan) {
                    spread(x + d, y + 1, error, weights->aheadBelow);
                }
            }
        }
    }
    return result;
}

// Resampling
// ==========

// Bytes per pixel of the layouts resampling handles.
unsigned int resampledPixelBytes(ColorSpaceType type, unsigned int channels) {
    switch (type) {
        case ColorSpaceTypeCMYK:
            if (channels == 4 || channels == 5) {
                return channels;
            }
            break;
        case ColorSpaceTypeRGB:
            if (channels == 3 || channels == 4) {
                return channels;
            }
            break;
        case ColorSpaceTypeGrayScale:
            if (channels == 1 || channels == 2) {
                return channels;
            }
            break;
        default: refuseLayout("resample", type, channels);
    }
    refuseLayout("resample", type, channels);
}

// Reads a whole pixel through the typed reader of its layout.
void readPixel(const Bitmap& bitmap, int x, int y, unsigned int count, uint8_t* out) {
    switch (count) {
        case 1: {
            PixelGray p;
            bitmap.getPixel(x, y, p);
            std::memcpy(out, &p, 1);
            break;
        }
        case 2: {
            PixelGrayAlpha p;
            bitmap.getPixel(x, y, p);
            std::memcpy(out, &p, 2);
            break;
        }
        case 3: {
            PixelRGB p;
            bitmap.getPixel(x, y, p);
            std::memcpy(out, &p, 3);
            break;
        }
        case 4: {
            PixelCMYK p;  // 4 bytes in buffer order; RGBA reads the same bytes
            bitmap.getPixel(x, y, p);
            std::memcpy(out, &p, 4);
            break;
        }
        case 5: {
            PixelCMYKA p;
            bitmap.getPixel(x, y, p);
            std::memcpy(out, &p, 5);
            break;
        }
        default: refuseValue("resample", "pixel size", count);
    }
}

void writePixel(Bitmap& bitmap, int x, int y, unsigned int count, const uint8_t* in) {
    switch (count) {
        case 1: bitmap.setPixel(x, y, PixelGray{in[0]}); break;
        case 2: bitmap.setPixel(x, y, PixelGrayAlpha{in[0], in[1]}); break;
        case 3: bitmap.setPixel(x, y, PixelRGB{in[0], in[1], in[2]}); break;
        case 4: bitmap.setPixel(x, y, PixelCMYK{in[0], in[1], in[2], in[3]}); break;
        case 5: bitmap.setPixel(x, y, PixelCMYKA{in[0], in[1], in[2], in[3], in[4]}); break;
        default: refuseValue("resample", "pixel size", count);
    }
}

int clampTo(int value, int size) {
    if (value < 0) {
        return 0;
    }
    if (value >= size) {
        return size - 1;
    }
    return value;
}

// Position of target index `i` in the source: the float product less half a pixel, its floor
// and the fraction above the floor.
struct SplinePosition {
    int base;
    float fraction;
};

SplinePosition splinePosition(int i, float scale) {
    const float f = static_cast<float>(i) * scale - 0.5f;
    const float floorF = std::floor(f);
    return SplinePosition{static_cast<int>(floorF), f - floorF};
}

// The 4 x 4 B-spline sums of one target pixel, rows m outer and columns n inner, each tap
// adding its float weight times the byte. `fetch(col, row, bytes)` gives a source pixel.
template <class Fetch>
void splineSums(const SplinePosition& px,
                const SplinePosition& py,
                int sourceWidth,
                int sourceHeight,
                unsigned int count,
                Fetch fetch,
                float* sums) {
    for (unsigned int c = 0; c < count; ++c) {
        sums[c] = 0.0f;
    }
    for (int m = -1; m <= 2; ++m) {
        const float rowWeight = kernelBSpline(static_cast<float>(m) - py.fraction);
        const int row = clampTo(py.base + m, sourceHeight);
        for (int n = -1; n <= 2; ++n) {
            const float weight = kernelBSpline(px.fraction - static_cast<float>(n)) * rowWeight;
            const int col = clampTo(px.base + n, sourceWidth);
            uint8_t bytes[5];
            fetch(col, row, bytes);
            for (unsigned int c = 0; c < count; ++c) {
                sums[c] += weight * static_cast<float>(bytes[c]);
            }
        }
    }
}

// The truncated sum, of which the low eight bits are kept.
uint8_t byteOfSum(float sum) {
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(sum)) & 0xFFu);
}

}  // namespace

// Conversions
// ===========

SmartPtr<Bitmap> convertToRGBA(const SmartPtr<Bitmap>& source) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    // Alpha is kept where the source has it, as the CMYK and gray conversions keep it: an
    // image with alpha under the RGB filter comes here.
    switch (type) {
        case ColorSpaceTypeCMYK: {
            if (channels != 4 && channels != 5) {
                refuseLayout("convertToRGBA", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelCMYKA p{0, 0, 0, 0, 255};
                if (channels == 5) {
                    src.getPixel(x, y, p);
                } else {
                    PixelCMYK opaque;
                    src.getPixel(x, y, opaque);
                    p = PixelCMYKA{opaque.c, opaque.m, opaque.y, opaque.k, 255};
                }
                const PixelRGB rgb = rgbOfCMYK(p.c, p.m, p.y, p.k);
                putRGBA(*result, x, y, rgb.r, rgb.g, rgb.b, p.a);
            });
            return result;
        }
        case ColorSpaceTypeRGB: {
            if (channels == 4) {
                return source;
            }
            if (channels != 3) {
                refuseLayout("convertToRGBA", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelRGB p;
                src.getPixel(x, y, p);
                putRGBA(*result, x, y, p.r, p.g, p.b, 255);
            });
            return result;
        }
        case ColorSpaceTypeGrayScale: {
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelGrayAlpha p{0, 255};
                if (channels == 2) {
                    src.getPixel(x, y, p);
                } else {
                    PixelGray opaque;
                    src.getPixel(x, y, opaque);
                    p.gray = opaque.gray;
                }
                putRGBA(*result, x, y, p.gray, p.gray, p.gray, p.alpha);
            });
            return result;
        }
        case ColorSpaceTypeIndexed: {
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelRGBA p{0, 0, 0, 255};
                if (channels == 2) {
                    src.getPixel(x, y, p);
                } else {
                    PixelRGB opaque;
                    src.getPixel(x, y, opaque);
                    p = PixelRGBA{opaque.r, opaque.g, opaque.b, 255};
                }
                putRGBA(*result, x, y, p.r, p.g, p.b, p.a);
            });
            return result;
        }
        case ColorSpaceTypeMonochrome: return convertMonocromeToRGBA(source.get(), true);
        default: refuseLayout("convertToRGBA", type, channels);
    }
}

SmartPtr<Bitmap> convertMonocromeToRGBA(Bitmap* source, bool minIsWhite) {
    const Bitmap& src = requireSource(source);
    SmartPtr<Bitmap> result = newBitmap(src.getSize(), 4, sharedRGB());
    forEachPixel(src.getSize(), [&](int x, int y) {
        const uint8_t v = src.getMonochromeBit(x, y) != minIsWhite ? 255 : 0;
        result->setPixel(x, y, PixelRGBA{v, v, v, 255});
    });
    return result;
}

SmartPtr<Bitmap> convertToRGB(const SmartPtr<Bitmap>& source, bool inverted) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    switch (type) {
        case ColorSpaceTypeCMYK: {
            if (channels != 4) {
                refuseLayout("convertToRGB", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelCMYK p;
                src.getPixel(x, y, p);
                if (inverted) {
                    p = PixelCMYK{static_cast<uint8_t>(255 - p.c), static_cast<uint8_t>(255 - p.m),
                                  static_cast<uint8_t>(255 - p.y), static_cast<uint8_t>(255 - p.k)};
                }
                result->setPixel(x, y, rgbOfCMYK(p.c, p.m, p.y, p.k));
            });
            return result;
        }
        case ColorSpaceTypeRGB: {
            if (channels == 3) {
                return source;
            }
            if (channels != 4) {
                refuseLayout("convertToRGB", type, channels);
            }
            // Bytes 1, 2 and 3 of the pixel: the layout of stored 4-channel sources.
            SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelRGBA p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, PixelRGB{p.g, p.b, p.a});
            });
            return result;
        }
        case ColorSpaceTypeGrayScale: {
            SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelGray p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, PixelRGB{p.gray, p.gray, p.gray});
            });
            return result;
        }
        case ColorSpaceTypeIndexed: {
            SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                PixelRGB p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, p);
            });
            return result;
        }
        case ColorSpaceTypeMonochrome: {
            // A set bit reads as white here.
            SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
            forEachPixel(size, [&](int x, int y) {
                const uint8_t v = src.getMonochromeBit(x, y) ? 255 : 0;
                result->setPixel(x, y, PixelRGB{v, v, v});
            });
            return result;
        }
        default: refuseLayout("convertToRGB", type, channels);
    }
}

SmartPtr<Bitmap> convertToCMYK(const SmartPtr<Bitmap>& source) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    switch (type) {
        case ColorSpaceTypeCMYK:
            if (channels != 4) {
                refuseLayout("convertToCMYK", type, channels);
            }
            return source;
        case ColorSpaceTypeRGB: {
            if (channels == 3) {
                return cmykOfRGBBitmap(src);
            }
            if (channels != 4) {
                refuseLayout("convertToCMYK", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                PixelRGBA p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, cmykOfRGB(p.g, p.b, p.a));
            });
            return result;
        }
        case ColorSpaceTypeGrayScale:
        case ColorSpaceTypeMonochrome:
            // Through an intermediate RGB bitmap.
            return cmykOfRGBBitmap(*convertToRGB(source, false));
        case ColorSpaceTypeIndexed: {
            SmartPtr<Bitmap> result = newBitmap(size, 4, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                PixelRGB p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, cmykOfRGB(p.r, p.g, p.b));
            });
            return result;
        }
        default: refuseLayout("convertToCMYK", type, channels);
    }
}

SmartPtr<Bitmap> convertToCMYKA(const SmartPtr<Bitmap>& source) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    switch (type) {
        case ColorSpaceTypeCMYK: {
            if (channels != 4) {
                return source;
            }
            SmartPtr<Bitmap> result = newBitmap(size, 5, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                PixelCMYK p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, withAlpha(p, 255));
            });
            return result;
        }
        case ColorSpaceTypeRGB: {
            if (channels != 3 && channels != 4) {
                refuseLayout("convertToCMYKA", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 5, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 4) {
                    PixelRGBA p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.r, p.g, p.b), p.a));
                } else {
                    PixelRGB p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.r, p.g, p.b), 255));
                }
            });
            return result;
        }
        case ColorSpaceTypeGrayScale: {
            SmartPtr<Bitmap> result = newBitmap(size, 5, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 2) {
                    PixelGrayAlpha p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.gray, p.gray, p.gray), p.alpha));
                } else {
                    PixelGray p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.gray, p.gray, p.gray), 255));
                }
            });
            return result;
        }
        case ColorSpaceTypeIndexed: {
            SmartPtr<Bitmap> result = newBitmap(size, 5, sharedCMYK());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 2) {
                    PixelRGBA p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.r, p.g, p.b), p.a));
                } else {
                    PixelRGB p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, withAlpha(cmykOfRGB(p.r, p.g, p.b), 255));
                }
            });
            return result;
        }
        default: refuseLayout("convertToCMYKA", type, channels);
    }
}

SmartPtr<Bitmap> convertToGrayscaleA(const SmartPtr<Bitmap>& source) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    switch (type) {
        case ColorSpaceTypeCMYK: {
            SmartPtr<Bitmap> result = newBitmap(size, 2, sharedGray());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 4) {
                    PixelCMYK p;
                    src.getPixel(x, y, p);
                    const PixelRGB rgb = rgbOfCMYK(p.c, p.m, p.y, p.k);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(rgb.r, rgb.g, rgb.b), 255});
                } else {
                    PixelCMYKA p;
                    src.getPixel(x, y, p);
                    const PixelRGB rgb = rgbOfCMYK(p.c, p.m, p.y, p.k);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(rgb.r, rgb.g, rgb.b), p.a});
                }
            });
            return result;
        }
        case ColorSpaceTypeRGB: {
            if (channels != 3 && channels != 4) {
                refuseLayout("convertToGrayscaleA", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 2, sharedGray());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 4) {
                    PixelRGBA p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(p.r, p.g, p.b), p.a});
                } else {
                    PixelRGB p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(p.r, p.g, p.b), 255});
                }
            });
            return result;
        }
        case ColorSpaceTypeGrayScale: {
            if (channels == 2) {
                return source;
            }
            SmartPtr<Bitmap> result = newBitmap(size, 2, sharedGray());
            forEachPixel(size, [&](int x, int y) {
                PixelGray p;
                src.getPixel(x, y, p);
                result->setPixel(x, y, PixelGrayAlpha{p.gray, 255});
            });
            return result;
        }
        case ColorSpaceTypeIndexed: {
            SmartPtr<Bitmap> result = newBitmap(size, 2, sharedGray());
            forEachPixel(size, [&](int x, int y) {
                if (channels == 2) {
                    PixelRGBA p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(p.r, p.g, p.b), p.a});
                } else {
                    PixelRGB p;
                    src.getPixel(x, y, p);
                    result->setPixel(x, y, PixelGrayAlpha{grayOf(p.r, p.g, p.b), 255});
                }
            });
            return result;
        }
        default: refuseLayout("convertToGrayscaleA", type, channels);
    }
}

SmartPtr<Bitmap> convertToGrayscale(const SmartPtr<Bitmap>& source, BPPDepth depth) {
    const Bitmap& src = requireSource(source.get());
    const ColorSpaceType type = typeOf(src);
    const unsigned int channels = src.getChannelCount();
    const Size& size = src.getSize();
    switch (depth) {
        case BPPDepth4: {
            if (type != ColorSpaceTypeRGB || channels != 3) {
                refuseLayout("convertToGrayscale", type, channels);
            }
            SmartPtr<Bitmap> result = newBitmap(size, 1, sharedGray());
            forEachPixel(size, [&](int x, int y) {
                PixelRGB p;
                src.getPixel(x, y, p);
                const int level = grayOf(p.r, p.g, p.b) / 15;
                result->setGray4Pixel(x, y, static_cast<uint8_t>(level > 15 ? 15 : level));
            });
            return result;
        }
        case BPPDepth8:
            switch (type) {
                case ColorSpaceTypeCMYK: {
                    if (channels != 4) {
                        refuseLayout("convertToGrayscale", type, channels);
                    }
                    SmartPtr<Bitmap> result = newBitmap(size, 1, sharedGray());
                    forEachPixel(size, [&](int x, int y) {
                        PixelCMYK p;
                        src.getPixel(x, y, p);
                        const PixelRGB rgb = rgbOfCMYK(p.c, p.m, p.y, p.k);
                        result->setPixel(x, y, PixelGray{grayOf(rgb.r, rgb.g, rgb.b)});
                    });
                    return result;
                }
                case ColorSpaceTypeRGB:
                    if (channels != 3) {
                        refuseLayout("convertToGrayscale", type, channels);
                    }
                    [[fallthrough]];  // the RGB reader resolves only indexed pixels
                case ColorSpaceTypeIndexed: {
                    SmartPtr<Bitmap> result = newBitmap(size, 1, sharedGray());
                    forEachPixel(size, [&](int x, int y) {
                        PixelRGB p;
                        src.getPixel(x, y, p);
                        result->setPixel(x, y, PixelGray{grayOf(p.r, p.g, p.b)});
                    });
                    return result;
                }
                case ColorSpaceTypeGrayScale: return source;
                default: refuseLayout("convertToGrayscale", type, channels);
            }
        case BPPDepth24:
            switch (type) {
                case ColorSpaceTypeCMYK: {
                    const SmartPtr<Bitmap> rgb = convertToRGB(source, false);
                    SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
                    forEachPixel(size, [&](int x, int y) {
                        PixelRGB p;
                        rgb->getPixel(x, y, p);
                        const uint8_t g = grayOf(p.r, p.g, p.b);
                        result->setPixel(x, y, PixelRGB{g, g, g});
                    });
                    return result;
                }
                case ColorSpaceTypeGrayScale: return convertToRGB(source, false);
                case ColorSpaceTypeRGB:
                    if (channels != 3) {
                        refuseLayout("convertToGrayscale", type, channels);
                    }
                    [[fallthrough]];
                case ColorSpaceTypeIndexed:
                // A monochrome bitmap meets the RGB reader, which needs 3 channels.
                case ColorSpaceTypeMonochrome: {
                    SmartPtr<Bitmap> result = newBitmap(size, 3, sharedRGB());
                    forEachPixel(size, [&](int x, int y) {
                        PixelRGB p;
                        src.getPixel(x, y, p);
                        const uint8_t g = grayOf(p.r, p.g, p.b);
                        result->setPixel(x, y, PixelRGB{g, g, g});
                    });
                    return result;
                }
                default: refuseLayout("convertToGrayscale", type, channels);
            }
        default: refuseValue("convertToGrayscale", "depth", depth);
    }
}

// Dithering
// =========

SmartPtr<Bitmap> convertToMonochrome(const SmartPtr<Bitmap>& source, DitheringAlgorithm algorithm) {
    const Bitmap& src = requireSource(source.get());
    switch (algorithm) {
        case DitheringThreshold: {
            const unsigned int channels = src.getChannelCount();
            switch (typeOf(src)) {
                case ColorSpaceTypeRGB:
                    if (channels == 3) {
                        return thresholdRGB3(src);
                    }
                    if (channels == 4) {
                        return thresholdRGB4(src);
                    }
                    refuseLayout("convertToMonochrome", ColorSpaceTypeRGB, channels);
                case ColorSpaceTypeGrayScale: return thresholdGray(src);
                case ColorSpaceTypeIndexed: return thresholdRGB3(*convertToRGB(source, false));
                case ColorSpaceTypeMonochrome: return source;
                default: refuseThreshold(typeOf(src), channels);
            }
        }
        case DitheringFloydSteinberg: return diffuse(*convertToGrayscale(source, BPPDepth8));
        default: refuseValue("convertToMonochrome", "dithering algorithm", algorithm);
    }
}

// Resampling
// ==========

float kernelBSpline(float x) {
    if (x > 2.0f) {
        return 0.0f;
    }
    auto cube = [](float t) { return t > 0.0f ? t * t * t : 0.0f; };
    const float k = 1.0f / 6.0f;
    const float a = cube(x + 2.0f);
    const float b = cube(x + 1.0f);
    const float c = cube(x);
    const float d = cube(x - 1.0f);
    return (a - 4.0f * b + 6.0f * c - 4.0f * d) * k;
}

SmartPtr<Bitmap> resample(const SmartPtr<Bitmap>& source,
                          int width,
                          int height,
                          ImageResamplingMethod method) {
    if (width < 0 || height < 0) {
        CORE_THROW(Core::Exception((Core::StringFormatStream("Negative target size {0} x {1}")
                                    << width << height)
                                       .getString()),
                   "BitmapConversionAlgorithms");
    }
    if (width == 0 || height == 0) {
        return SmartPtr<Bitmap>();
    }
    const Bitmap& src = requireSource(source.get());
    const Size& sourceSize = src.getSize();
    if (width == sourceSize.width && height == sourceSize.height) {
        return source;
    }
    SmartPtr<Bitmap> target =
        new Bitmap(width, height, static_cast<int>(src.getChannelCount()), src.getColorSpace());
    const float sx = static_cast<float>(sourceSize.width) / static_cast<float>(width);
    const float sy = static_cast<float>(sourceSize.height) / static_cast<float>(height);
    switch (method) {
        case ResamplingNearestNeighbor:
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned int count =
                        resampledPixelBytes(typeOf(src), src.getChannelCount());
                    const int sourceX = static_cast<int>(static_cast<float>(x) * sx);
                    const int sourceY = static_cast<int>(static_cast<float>(y) * sy);
                    uint8_t bytes[5];
                    readPixel(src, sourceX, sourceY, count, bytes);
                    writePixel(*target, x, y, count, bytes);
                }
            }
            return target;
        case ResamplingBSpline:
            for (int y = 0; y < height; ++y) {
                const SplinePosition py = splinePosition(y, sy);
                for (int x = 0; x < width; ++x) {
                    const SplinePosition px = splinePosition(x, sx);
                    const unsigned int count =
                        resampledPixelBytes(typeOf(src), src.getChannelCount());
                    float sums[5];
                    splineSums(
                        px, py, sourceSize.width, sourceSize.height, count,
                        [&](int col, int row, uint8_t* bytes) {
                            readPixel(src, col, row, count, bytes);
                        },
                        sums);
                    uint8_t bytes[5];
                    for (unsigned int c = 0; c < count; ++c) {
                        bytes[c] = byteOfSum(sums[c]);
                    }
                    writePixel(*target, x, y, count, bytes);
                }
            }
            return target;
        default: refuseValue("resample", "resampling method", method);
    }
}

ByteArray resampleBGRA(
    const ByteArray& data, int sourceWidth, int sourceHeight, int width, int height) {
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        CORE_THROW(
            Core::Exception(
                (Core::StringFormatStream("Negative image size {0} x {1} or target size {2} x {3}")
                 << sourceWidth << sourceHeight << width << height)
                    .getString()),
            "ImageCache");
    }
    ByteArray result(channelByteCount(width, height, 4));
    if (height <= 0) {
        return result;
    }
    // The data comes from devices: it must cover the source size before any pixel is read.
    const std::size_t required = channelByteCount(sourceWidth, sourceHeight, 4);
    if (data.size() < required) {
        CORE_THROW(Core::Exception((Core::StringFormatStream(Core::String::loadString(1001))
                                    << static_cast<unsigned long long>(data.size())
                                    << static_cast<unsigned long long>(required))
                                       .getString(),
                                   1001),
                   "ImageCache");
    }
    if (width > 0 && (sourceWidth == 0 || sourceHeight == 0)) {
        CORE_THROW(
            Core::Exception((Core::StringFormatStream(
                                 "An image of {0} x {1} pixels cannot be scaled to {2} x {3}")
                             << sourceWidth << sourceHeight << width << height)
                                .getString()),
            "ImageCache");
    }
    const float sx = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(sourceHeight) / static_cast<float>(height);
    const uint8_t* pixels = data.ptr();
    uint8_t* out = result.ptr();
    for (int y = 0; y < height; ++y) {
        const SplinePosition py = splinePosition(y, sy);
        for (int x = 0; x < width; ++x) {
            const SplinePosition px = splinePosition(x, sx);
            float sums[4];
            splineSums(
                px, py, sourceWidth, sourceHeight, 4,
                [&](int col, int row, uint8_t* bytes) {
                    std::memcpy(
                        bytes, pixels + (static_cast<std::size_t>(row) * sourceWidth + col) * 4, 4);
                },
                sums);
            uint8_t* target = out + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                target[c] = byteOfSum(sums[c]);
            }
        }
    }
    return result;
}

// Images
// ======

ByteArray bgraImage(const Bitmap& source, ColorSpaceType type, bool alpha) {
    const int width = source.getSize().width;
    const int height = source.getSize().height;
    ByteArray result(channelByteCount(width, height, 4));
    uint8_t* out = result.ptr();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t r = 0;
            uint8_t g = 0;
            uint8_t b = 0;
            uint8_t a = 255;
            switch (type) {
                case ColorSpaceTypeCMYK:
                    if (alpha) {
                        PixelCMYKA pixel;
                        source.getPixel(x, y, pixel);
                        Color::CMYKtoRGB(pixel.c, pixel.m, pixel.y, pixel.k, r, g, b);
                        a = pixel.a;
                    } else {
                        PixelCMYK pixel;
                        source.getPixel(x, y, pixel);
                        Color::CMYKtoRGB(pixel.c, pixel.m, pixel.y, pixel.k, r, g, b);
                    }
                    break;
                case ColorSpaceTypeRGB:
                // Indexed pixels resolve through the palette, which the bitmap copied from its
                // colour space.
                case ColorSpaceTypeIndexed:
                    if (alpha) {
                        PixelRGBA pixel;
                        source.getPixel(x, y, pixel);
                        r = pixel.r;
                        g = pixel.g;
                        b = pixel.b;
                        a = pixel.a;
                    } else {
                        PixelRGB pixel;
                        source.getPixel(x, y, pixel);
                        r = pixel.r;
                        g = pixel.g;
                        b = pixel.b;
                    }
                    break;
                case ColorSpaceTypeGrayScale:
                    if (alpha) {
                        PixelGrayAlpha pixel;
                        source.getPixel(x, y, pixel);
                        r = g = b = pixel.gray;
                        a = pixel.alpha;
                    } else {
                        PixelGray pixel;
                        source.getPixel(x, y, pixel);
                        r = g = b = pixel.gray;
                    }
                    break;
                default: CORE_THROW(Core::UnreacheableCodeException(), "RAWImage");
            }
            uint8_t* target = out + (static_cast<std::size_t>(y) * width + x) * 4;
            target[0] = b;
            target[1] = g;
            target[2] = r;
            target[3] = a;
        }
    }
    return result;
}

}  // namespace reference
}  // namespace internal
}  // namespace Drawing
