// Raster kernels: every pixel-format conversion from its main source layout, both dithering
// algorithms, B-spline resampling down and up, RAWImage::getBGRAImage and ImageCache::storeBGRA,
// each as the plain reference form, the library's form and a memcpy of as many bytes.
#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/ImageCache.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/raster/kernels/RasterFast.h"
#include "drawing/raster/kernels/RasterKernels.h"
#include "drawing/raster/kernels/RasterReference.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#if defined(DRAWING_BENCH_MAGICK)
#include <magick/MagickCore.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;
using Drawing::BitmapConversionAlgorithms;
using Drawing::ColorSpace;
namespace reference = Drawing::internal::reference;

SmartPtr<ColorSpace> spaceOf(const std::string& model) {
    if (model == "cmyk") {
        return Drawing::CMYKColor().getColorSpace();
    }
    if (model == "gray") {
        return Drawing::GrayScaleColor().getColorSpace();
    }
    if (model == "mono") {
        return Drawing::MonochromeColor().getColorSpace();
    }
    return Drawing::RGBColor().getColorSpace();
}

// Random pixels with some smooth areas, as photographs have: runs of equal bytes between noise.
ByteArray pixelBytes(std::size_t count, unsigned seed) {
    ByteArray bytes(count);
    std::mt19937 random(seed);
    uint8_t* p = bytes.ptr();
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = static_cast<uint8_t>(random());
    }
    return bytes;
}

SmartPtr<Bitmap> bitmap(int width, int height, int channels, const std::string& model) {
    const std::size_t count = model == "mono" ? static_cast<std::size_t>((width + 7) / 8) * height
                                              : static_cast<std::size_t>(width) * height * channels;
    return new Bitmap(width, height, channels, spaceOf(model), pixelBytes(count, 7));
}

std::string sizeName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

using Conversion = std::function<SmartPtr<Bitmap>(const SmartPtr<Bitmap>&)>;

// Plain forms
// ===========
// The algorithms written out straightforwardly over raw bytes, each result in a new zeroed
// buffer: what a careful first implementation without the library's accessors would do. The
// goals of the performance issue are ratios to these.

using PlainForm = std::function<std::vector<uint8_t>(const uint8_t* source, std::size_t pixels)>;

std::vector<uint8_t> plainCMYKToRGB(const uint8_t* source, std::size_t pixels) {
    std::vector<uint8_t> out(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * 4;
        Drawing::Color::CMYKtoRGB(p[0], p[1], p[2], p[3], out[i * 3], out[i * 3 + 1],
                                  out[i * 3 + 2]);
    }
    return out;
}

std::vector<uint8_t> plainRGBToCMYK(const uint8_t* source, std::size_t pixels) {
    std::vector<uint8_t> out(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * 3;
        double ink[4];
        Drawing::Color::RGBtoCMYK(p[0], p[1], p[2], ink[0], ink[1], ink[2], ink[3]);
        for (int c = 0; c < 4; ++c) {
            out[i * 4 + c] = static_cast<uint8_t>(static_cast<int>(ink[c] * 255.0));
        }
    }
    return out;
}

std::vector<uint8_t> plainRGBToGray(const uint8_t* source, std::size_t pixels) {
    std::vector<uint8_t> out(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * 3;
        const double luminance = ((0.587 * p[1] + 0.299 * p[0]) + 0.114 * p[2]) / 255.0;
        out[i] = static_cast<uint8_t>(luminance * 255.0);
    }
    return out;
}

// Pillow's conversions, the bound the CMYK kernels are measured against: a simpler formula
// than the library's (no black generation from RGB; CMYK to RGB by the black's complement
// alone, in integers), written out as straightforwardly, so that `of_simple` says how close
// the library's formulas come to what the simplest conversion costs.
std::vector<uint8_t> simpleRGBToCMYK(const uint8_t* source, std::size_t pixels) {
    std::vector<uint8_t> out(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * 3;
        uint8_t* q = out.data() + i * 4;
        q[0] = static_cast<uint8_t>(255 - p[0]);
        q[1] = static_cast<uint8_t>(255 - p[1]);
        q[2] = static_cast<uint8_t>(255 - p[2]);
        q[3] = 0;
    }
    return out;
}

// Each channel 255 - k less v (255 - k) / 255, rounded as Pillow rounds that product.
template <int OutChannels>
std::vector<uint8_t> simpleCMYKToRGB(const uint8_t* source, std::size_t pixels) {
    std::vector<uint8_t> out(pixels * OutChannels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = source + i * 4;
        uint8_t* q = out.data() + i * OutChannels;
        const int rest = 255 - p[3];
        for (int c = 0; c < 3; ++c) {
            const int product = p[c] * rest + 128;
            q[c] = static_cast<uint8_t>(rest - ((product + (product >> 8)) >> 8));
        }
        if (OutChannels == 4) {
            q[3] = 255;
        }
    }
    return out;
}

// Serpentine Floyd-Steinberg in float over a copy of the gray bytes, every neighbour update
// truncated and clamped to a byte.
std::vector<uint8_t> plainFloydSteinberg(const uint8_t* source, int width, int height) {
    std::vector<uint8_t> work(source, source + static_cast<std::size_t>(width) * height);
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    std::vector<uint8_t> bits(rowBytes * height);
    auto spread = [&](int x, int y, float error, float weight) {
        uint8_t& pixel = work[static_cast<std::size_t>(y) * width + x];
        const int level = static_cast<int>(static_cast<float>(pixel) + error * weight);
        pixel = static_cast<uint8_t>(std::min(std::max(level, 0), 255));
    };
    for (int y = 0; y < height; ++y) {
        const int d = y % 2 == 0 ? 1 : -1;
        for (int i = 0; i < width; ++i) {
            const int x = d == 1 ? i : width - 1 - i;
            const float v = work[static_cast<std::size_t>(y) * width + x];
            float error = v - 255.0f;
            if (v < 127.0f) {
                bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                error = v;
            }
            if (i != width - 1) {
                spread(x + d, y, error, 7.0f / 16.0f);
            }
            if (y != height - 1) {
                if (i != 0) {
                    spread(x - d, y + 1, error, 3.0f / 16.0f);
                }
                spread(x, y + 1, error, 5.0f / 16.0f);
                if (i != width - 1) {
                    spread(x + d, y + 1, error, 1.0f / 16.0f);
                }
            }
        }
    }
    return bits;
}

// B-spline scaling: for each target pixel, the 4 x 4 source pixels around its position, each
// weighted by the kernel of its distance in x times that in y, at clamped coordinates.
std::vector<uint8_t> plainBSpline(
    const uint8_t* source, int sourceWidth, int sourceHeight, int channels, int width, int height) {
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * channels);
    const float sx = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(sourceHeight) / static_cast<float>(height);
    auto clampTo = [](int v, int size) { return std::min(std::max(v, 0), size - 1); };
    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y) * sy - 0.5f;
        const float floorY = std::floor(fy);
        const float dy = fy - floorY;
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x) * sx - 0.5f;
            const float floorX = std::floor(fx);
            const float dx = fx - floorX;
            float sums[5] = {0, 0, 0, 0, 0};
            for (int m = -1; m <= 2; ++m) {
                const float wy = reference::kernelBSpline(static_cast<float>(m) - dy);
                const int row = clampTo(static_cast<int>(floorY) + m, sourceHeight);
                for (int n = -1; n <= 2; ++n) {
                    const float w = reference::kernelBSpline(dx - static_cast<float>(n)) * wy;
                    const int col = clampTo(static_cast<int>(floorX) + n, sourceWidth);
                    const uint8_t* p =
                        source + (static_cast<std::size_t>(row) * sourceWidth + col) * channels;
                    for (int c = 0; c < channels; ++c) {
                        sums[c] += w * static_cast<float>(p[c]);
                    }
                }
            }
            uint8_t* target = out.data() + (static_cast<std::size_t>(y) * width + x) * channels;
            for (int c = 0; c < channels; ++c) {
                target[c] = static_cast<uint8_t>(static_cast<int>(sums[c]));
            }
        }
    }
    return out;
}

// A conversion of a width x height bitmap with `channels` bytes a pixel into `outChannels`
// bytes a pixel; the memcpy baseline copies the larger of the two buffers.
void registerConversion(const std::string& name,
                        const std::string& model,
                        int channels,
                        double outChannels,
                        Conversion referenceForm,
                        Conversion fastForm,
                        PlainForm plainForm = nullptr,
                        int width = 3000,
                        int height = 2000) {
    const double pixels = static_cast<double>(width) * height;
    const Bench::Work work{pixels / 1e6,
                           static_cast<int64_t>(pixels * std::max<double>(channels, outChannels))};
    Bench::registerKernel(
        "convert/" + name + "/" + sizeName(width, height), work,
        [=]() -> Bench::KernelForms {
            const SmartPtr<Bitmap> source = bitmap(width, height, channels, model);
            Bench::KernelForms forms{[=] { benchmark::DoNotOptimize(referenceForm(source).get()); },
                                     [=] { benchmark::DoNotOptimize(fastForm(source).get()); },
                                     nullptr};
            if (plainForm) {
                forms.plain = [=] {
                    const std::vector<uint8_t> out =
                        plainForm(source->getBuffer().getPtr(0), static_cast<std::size_t>(pixels));
                    benchmark::DoNotOptimize(out.data());
                };
            }
            return forms;
        },
        plainForm != nullptr);
}

// The simple form of a 3000 x 2000 conversion, measured in the same run as its other forms.
void registerSimpleForm(const std::string& name,
                        const std::string& model,
                        int channels,
                        double outChannels,
                        PlainForm simpleForm) {
    const int width = 3000;
    const int height = 2000;
    const double pixels = static_cast<double>(width) * height;
    const Bench::Work work{pixels / 1e6,
                           static_cast<int64_t>(pixels * std::max<double>(channels, outChannels))};
    const std::string group = "convert/" + name + "/" + sizeName(width, height);
    benchmark::RegisterBenchmark((group + "/simple").c_str(), [=](benchmark::State& state) {
        const SmartPtr<Bitmap> source = bitmap(width, height, channels, model);
        Bench::measure(state, group, "simple", work, [&] {
            const std::vector<uint8_t> out =
                simpleForm(source->getBuffer().getPtr(0), static_cast<std::size_t>(pixels));
            benchmark::DoNotOptimize(out.data());
        });
    })->Unit(benchmark::kMillisecond);
}

void registerConversions() {
    using A = BitmapConversionAlgorithms;
    namespace r = reference;
    registerConversion(
        "cmyk-to-rgb", "cmyk", 4, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToRGB(s, false); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToRGB(s, false); }, plainCMYKToRGB);
    registerSimpleForm("cmyk-to-rgb", "cmyk", 4, 3, simpleCMYKToRGB<3>);
    registerConversion("cmyk-to-rgba", "cmyk", 4, 4, r::convertToRGBA, A::convertToRGBA);
    registerSimpleForm("cmyk-to-rgba", "cmyk", 4, 4, simpleCMYKToRGB<4>);
    registerConversion(
        "cmyk-to-gray8", "cmyk", 4, 1,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth8); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth8); });
    registerConversion("cmyk-to-cmyka", "cmyk", 4, 5, r::convertToCMYKA, A::convertToCMYKA);
    registerConversion("rgb-to-cmyk", "rgb", 3, 4, r::convertToCMYK, A::convertToCMYK,
                       plainRGBToCMYK);
    registerSimpleForm("rgb-to-cmyk", "rgb", 3, 4, simpleRGBToCMYK);
    registerConversion("rgb-to-cmyka", "rgb", 3, 5, r::convertToCMYKA, A::convertToCMYKA);
    registerConversion("rgb-to-rgba", "rgb", 3, 4, r::convertToRGBA, A::convertToRGBA);
    registerConversion(
        "rgba-to-rgb", "rgb", 4, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToRGB(s, false); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToRGB(s, false); });
    registerConversion(
        "rgb-to-gray4", "rgb", 3, 0.5,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth4); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth4); });
    registerConversion(
        "rgb-to-gray8", "rgb", 3, 1,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth8); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth8); },
        plainRGBToGray);
    registerConversion(
        "rgb-to-gray24", "rgb", 3, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth24); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth24); });
    registerConversion("rgba-to-graya", "rgb", 4, 2, r::convertToGrayscaleA,
                       A::convertToGrayscaleA);
    registerConversion(
        "gray-to-rgb", "gray", 1, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToRGB(s, false); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToRGB(s, false); });
    registerConversion("gray-to-rgba", "gray", 1, 4, r::convertToRGBA, A::convertToRGBA);
    registerConversion("gray-to-graya", "gray", 1, 2, r::convertToGrayscaleA,
                       A::convertToGrayscaleA);
    registerConversion("gray-to-cmyka", "gray", 1, 5, r::convertToCMYKA, A::convertToCMYKA);
    registerConversion("gray-to-cmyk", "gray", 1, 4, r::convertToCMYK, A::convertToCMYK);
    registerConversion("rgb-to-graya", "rgb", 3, 2, r::convertToGrayscaleA, A::convertToGrayscaleA);
    registerConversion(
        "cmyk-to-gray24", "cmyk", 4, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth24); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth24); });
    registerConversion(
        "mono-to-rgba", "mono", 1, 4,
        [](const SmartPtr<Bitmap>& s) { return r::convertMonocromeToRGBA(s.get(), true); },
        [](const SmartPtr<Bitmap>& s) { return A::convertMonocromeToRGBA(s.get(), true); });
}

// A gray ramp from black to white across each row: error diffusion over smooth tones, where
// the error carried along a row is large.
SmartPtr<Bitmap> grayRamp(int width, int height) {
    ByteArray bytes(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes[static_cast<std::size_t>(y) * width + x] = static_cast<uint8_t>(x * 255 / width);
        }
    }
    return new Bitmap(width, height, 1, spaceOf("gray"), std::move(bytes));
}

void registerDithering() {
    using A = BitmapConversionAlgorithms;
    namespace r = reference;
    registerConversion(
        "threshold-rgb", "rgb", 3, 0.125,
        [](const SmartPtr<Bitmap>& s) {
            return r::convertToMonochrome(s, Drawing::DitheringThreshold);
        },
        [](const SmartPtr<Bitmap>& s) {
            return A::convertToMonochrome(s, Drawing::DitheringThreshold);
        });
    registerConversion(
        "threshold-gray", "gray", 1, 0.125,
        [](const SmartPtr<Bitmap>& s) {
            return r::convertToMonochrome(s, Drawing::DitheringThreshold);
        },
        [](const SmartPtr<Bitmap>& s) {
            return A::convertToMonochrome(s, Drawing::DitheringThreshold);
        });
    registerConversion(
        "floyd-steinberg-gray", "gray", 1, 0.125,
        [](const SmartPtr<Bitmap>& s) {
            return r::convertToMonochrome(s, Drawing::DitheringFloydSteinberg);
        },
        [](const SmartPtr<Bitmap>& s) {
            return A::convertToMonochrome(s, Drawing::DitheringFloydSteinberg);
        },
        [](const uint8_t* source, std::size_t) { return plainFloydSteinberg(source, 3000, 2000); });
    const int width = 3000;
    const int height = 2000;
    const double pixels = static_cast<double>(width) * height;
    Bench::registerKernel(
        "convert/floyd-steinberg-ramp/" + sizeName(width, height),
        Bench::Work{pixels / 1e6, static_cast<int64_t>(pixels)},
        [=]() -> Bench::KernelForms {
            const SmartPtr<Bitmap> source = grayRamp(width, height);
            return {[=] {
                        benchmark::DoNotOptimize(
                            r::convertToMonochrome(source, Drawing::DitheringFloydSteinberg).get());
                    },
                    [=] {
                        benchmark::DoNotOptimize(
                            A::convertToMonochrome(source, Drawing::DitheringFloydSteinberg).get());
                    },
                    [=] {
                        const std::vector<uint8_t> bits =
                            plainFloydSteinberg(source->getBuffer().getPtr(0), width, height);
                        benchmark::DoNotOptimize(bits.data());
                    }};
        },
        true);
}

struct Layout {
    const char* name;
    const char* model;
    int channels;
};
const Layout kLayouts[] = {
    {"rgba", "rgb", 4}, {"rgb", "rgb", 3}, {"cmyk", "cmyk", 4}, {"gray", "gray", 1}};

struct Scaling {
    int sourceWidth, sourceHeight, width, height;
};
const Scaling kScalings[] = {{3000, 2000, 1500, 1000}, {500, 500, 1500, 1500}};

void registerResampling() {
    for (const Scaling& s : kScalings) {
        const std::string sizes =
            sizeName(s.sourceWidth, s.sourceHeight) + "-to-" + sizeName(s.width, s.height);
        const double targetPixels = static_cast<double>(s.width) * s.height;
        for (const Layout& layout : kLayouts) {
            const int channels = layout.channels;
            const std::string model = layout.model;
            const double sourcePixels = static_cast<double>(s.sourceWidth) * s.sourceHeight;
            const Bench::Work work{
                targetPixels / 1e6,
                static_cast<int64_t>(std::max(sourcePixels, targetPixels) * channels)};
            Bench::registerKernel(
                std::string("bspline/") + layout.name + "/" + sizes, work,
                [=]() -> Bench::KernelForms {
                    const SmartPtr<Bitmap> source =
                        bitmap(s.sourceWidth, s.sourceHeight, channels, model);
                    return {
                        [=] {
                            benchmark::DoNotOptimize(reference::resample(source, s.width, s.height,
                                                                         Drawing::ResamplingBSpline)
                                                         .get());
                        },
                        [=] {
                            benchmark::DoNotOptimize(
                                BitmapConversionAlgorithms::resample(source, s.width, s.height,
                                                                     Drawing::ResamplingBSpline)
                                    .get());
                        },
                        [=] {
                            const std::vector<uint8_t> out =
                                plainBSpline(source->getBuffer().getPtr(0), s.sourceWidth,
                                             s.sourceHeight, channels, s.width, s.height);
                            benchmark::DoNotOptimize(out.data());
                        }};
                },
                true);
        }
        // The image cache scales raw 4-byte pixels with the same filter.
        const double sourcePixels = static_cast<double>(s.sourceWidth) * s.sourceHeight;
        const Bench::Work work{targetPixels / 1e6,
                               static_cast<int64_t>(std::max(sourcePixels, targetPixels) * 4)};
        const std::string cacheGroup = "imagecache-storeBGRA/" + sizes;
        // The resample that storeBGRA wraps, alone: the store should cost nothing beside it.
        benchmark::RegisterBenchmark((cacheGroup + "/resample").c_str(), [=](benchmark::State&
                                                                                 state) {
            const ByteArray data = pixelBytes(static_cast<std::size_t>(sourcePixels) * 4, 9);
            Bench::measure(state, cacheGroup, "resample", work, [&] {
                ByteArray out = Drawing::internal::fast::resampleBGRA(
                    data, s.sourceWidth, s.sourceHeight, s.width, s.height);
                benchmark::DoNotOptimize(out.ptr());
            });
        })->Unit(benchmark::kMillisecond);
        Bench::setGoal(cacheGroup, "resample", 0.95);
        Bench::registerKernel(cacheGroup, work, [=]() -> Bench::KernelForms {
            const ByteArray data = pixelBytes(static_cast<std::size_t>(sourcePixels) * 4, 9);
            auto cache = std::make_shared<Drawing::ImageCache>();
            return {[=] {
                        ByteArray out = reference::resampleBGRA(data, s.sourceWidth, s.sourceHeight,
                                                                s.width, s.height);
                        benchmark::DoNotOptimize(out.ptr());
                    },
                    [=] {
                        const ByteArray& out = cache->storeBGRA(
                            "photo", s.sourceWidth, s.sourceHeight, s.width, s.height, data);
                        benchmark::DoNotOptimize(out.ptr());
                    },
                    nullptr};
        });
    }
}

#if defined(DRAWING_BENCH_MAGICK)
// Upsampling beside a public resizer's cubic B-spline filter (B = 1, C = 0), on one thread as
// the library's kernel runs. Only its resize is timed: reading the bytes in and out of its
// 16-bit pixel cache is left out, to its advantage.
void registerResizerComparison() {
    const Scaling s = kScalings[1];
    const std::string group = "bspline-vs-resizer/rgb/" + sizeName(s.sourceWidth, s.sourceHeight) +
                              "-to-" + sizeName(s.width, s.height);
    const double targetPixels = static_cast<double>(s.width) * s.height;
    const Bench::Work work{targetPixels / 1e6, static_cast<int64_t>(targetPixels * 3)};
    const ByteArray bytes =
        pixelBytes(static_cast<std::size_t>(s.sourceWidth) * s.sourceHeight * 3, 7);
    benchmark::RegisterBenchmark((group + "/resizer").c_str(), [=](benchmark::State& state) {
        MagickCoreGenesis(nullptr, MagickFalse);
        SetMagickResourceLimit(ThreadResource, 1);
        ExceptionInfo* exception = AcquireExceptionInfo();
        Image* source =
            ConstituteImage(static_cast<size_t>(s.sourceWidth), static_cast<size_t>(s.sourceHeight),
                            "RGB", CharPixel, bytes.ptr(), exception);
        if (source == nullptr) {
            state.SkipWithError("the resizer could not read the pixels");
            DestroyExceptionInfo(exception);
            return;
        }
        Bench::measure(state, group, "resizer", work, [&] {
            Image* scaled = ResizeImage(source, static_cast<size_t>(s.width),
                                        static_cast<size_t>(s.height), CubicFilter, 1.0, exception);
            benchmark::DoNotOptimize(scaled);
            DestroyImage(scaled);
        });
        DestroyImage(source);
        DestroyExceptionInfo(exception);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((group + "/fast").c_str(), [=](benchmark::State& state) {
        const SmartPtr<Bitmap> source =
            new Bitmap(s.sourceWidth, s.sourceHeight, 3, spaceOf("rgb"), ByteArray(bytes));
        Bench::measure(state, group, "fast", work, [&] {
            benchmark::DoNotOptimize(BitmapConversionAlgorithms::resample(
                                         source, s.width, s.height, Drawing::ResamplingBSpline)
                                         .get());
        });
    })->Unit(benchmark::kMillisecond);
    Bench::setGoal(group, "resizer", 1.5);
}
#endif

// The image's BGRA bytes: the plain typed-accessor loop against the image's own form.
void registerBGRAImage() {
    for (const Layout& layout : kLayouts) {
        const int width = 3000;
        const int height = 2000;
        const double pixels = static_cast<double>(width) * height;
        const int channels = layout.channels;
        const std::string model = layout.model;
        const Bench::Work work{pixels / 1e6, static_cast<int64_t>(pixels * 4)};
        Bench::registerKernel(
            std::string("rawimage-getBGRAImage/") + layout.name + "/" + sizeName(width, height),
            work, [=]() -> Bench::KernelForms {
                const SmartPtr<Bitmap> source = bitmap(width, height, channels, model);
                const SmartPtr<Drawing::RAWImage> image =
                    new Drawing::RAWImage(source, false, false, 300, 300);
                return {[=] {
                            ByteArray out =
                                reference::bgraImage(*source, source->getColorSpaceType(),
                                                     channels == 4 && model == "rgb");
                            benchmark::DoNotOptimize(out.ptr());
                        },
                        [=] {
                            ByteArray out = image->getBGRAImage();
                            benchmark::DoNotOptimize(out.ptr());
                        },
                        nullptr};
            });
    }
}

void registerAll() {
    // DRAWING_BENCH_PORTABLE=1 measures the portable kernels on a processor with AVX2.
    const char* portable = std::getenv("DRAWING_BENCH_PORTABLE");
    if (portable != nullptr && std::string(portable) == "1") {
        Drawing::internal::kernels::setAVX2Enabled(false);
    }
    registerConversions();
    registerDithering();
    registerResampling();
#if defined(DRAWING_BENCH_MAGICK)
    registerResizerComparison();
#endif
    registerBGRAImage();

    // The goals of the performance issue, each beside its ratio in the summary.
    const std::string size = "/3000x2000";
    Bench::setGoal("convert/floyd-steinberg-gray" + size, "plain", 2);
    Bench::setGoal("convert/floyd-steinberg-ramp" + size, "plain", 2);
    Bench::setGoal("convert/rgb-to-cmyk" + size, "plain", 6);
    Bench::setGoal("convert/cmyk-to-rgb" + size, "plain", 8);
    Bench::setGoal("convert/rgb-to-gray8" + size, "memcpy", 0.5);
    for (const Layout& layout : kLayouts) {
        Bench::setGoal(std::string("bspline/") + layout.name + "/3000x2000-to-1500x1000", "plain",
                       15);
        Bench::setGoal(std::string("bspline/") + layout.name + "/500x500-to-1500x1500", "plain",
                       20);
    }
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
