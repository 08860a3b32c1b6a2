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

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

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

// A conversion of a width x height bitmap with `channels` bytes a pixel into `outChannels`
// bytes a pixel; the memcpy baseline copies the larger of the two buffers.
void registerConversion(const std::string& name,
                        const std::string& model,
                        int channels,
                        double outChannels,
                        Conversion referenceForm,
                        Conversion fastForm,
                        int width = 3000,
                        int height = 2000) {
    const double pixels = static_cast<double>(width) * height;
    const Bench::Work work{pixels / 1e6,
                           static_cast<int64_t>(pixels * std::max<double>(channels, outChannels))};
    Bench::registerKernel(
        "convert/" + name + "/" + sizeName(width, height), work, [=]() -> Bench::KernelForms {
            const SmartPtr<Bitmap> source = bitmap(width, height, channels, model);
            return {[=] { benchmark::DoNotOptimize(referenceForm(source).get()); },
                    [=] { benchmark::DoNotOptimize(fastForm(source).get()); }};
        });
}

void registerConversions() {
    using A = BitmapConversionAlgorithms;
    namespace r = reference;
    registerConversion(
        "cmyk-to-rgb", "cmyk", 4, 3,
        [](const SmartPtr<Bitmap>& s) { return r::convertToRGB(s, false); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToRGB(s, false); });
    registerConversion("cmyk-to-rgba", "cmyk", 4, 4, r::convertToRGBA, A::convertToRGBA);
    registerConversion(
        "cmyk-to-gray8", "cmyk", 4, 1,
        [](const SmartPtr<Bitmap>& s) { return r::convertToGrayscale(s, Drawing::BPPDepth8); },
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth8); });
    registerConversion("cmyk-to-cmyka", "cmyk", 4, 5, r::convertToCMYKA, A::convertToCMYKA);
    registerConversion("rgb-to-cmyk", "rgb", 3, 4, r::convertToCMYK, A::convertToCMYK);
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
        [](const SmartPtr<Bitmap>& s) { return A::convertToGrayscale(s, Drawing::BPPDepth8); });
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
        });
    const int width = 3000;
    const int height = 2000;
    const double pixels = static_cast<double>(width) * height;
    Bench::registerKernel(
        "convert/floyd-steinberg-ramp/" + sizeName(width, height),
        Bench::Work{pixels / 1e6, static_cast<int64_t>(pixels)}, [=]() -> Bench::KernelForms {
            const SmartPtr<Bitmap> source = grayRamp(width, height);
            return {[=] {
                        benchmark::DoNotOptimize(
                            r::convertToMonochrome(source, Drawing::DitheringFloydSteinberg).get());
                    },
                    [=] {
                        benchmark::DoNotOptimize(
                            A::convertToMonochrome(source, Drawing::DitheringFloydSteinberg).get());
                    }};
        });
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
                        }};
                });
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
                    }};
        });
    }
}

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
                        }};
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
    registerBGRAImage();

    // The goals of the performance issue, each beside its ratio in the summary.
    const std::string size = "/3000x2000";
    Bench::setGoal("convert/floyd-steinberg-gray" + size, "reference", 2);
    Bench::setGoal("convert/floyd-steinberg-ramp" + size, "reference", 2);
    Bench::setGoal("convert/rgb-to-cmyk" + size, "reference", 6);
    Bench::setGoal("convert/cmyk-to-rgb" + size, "reference", 8);
    Bench::setGoal("convert/rgb-to-gray8" + size, "memcpy", 0.5);
    for (const Layout& layout : kLayouts) {
        Bench::setGoal(std::string("bspline/") + layout.name + "/3000x2000-to-1500x1000",
                       "reference", 15);
        Bench::setGoal(std::string("bspline/") + layout.name + "/500x500-to-1500x1500", "reference",
                       20);
    }
}

}  // namespace

DRAWING_BENCHMARK_MAIN(registerAll)
