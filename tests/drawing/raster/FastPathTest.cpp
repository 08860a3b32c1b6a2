// The fast raster forms against the plain ones: every conversion, dithering, resampling and
// BGRA form, on random bitmaps of odd sizes in every layout, with and without the AVX2 kernels,
// must give the same bitmaps to the byte (or the same exception); the colour kernels also over
// every RGB triple.
#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/color/internal/ColorBytes.h"
#include "drawing/raster/kernels/RasterFast.h"
#include "drawing/raster/kernels/RasterKernels.h"
#include "drawing/raster/kernels/RasterReference.h"
#include "drawing/raster/Bitmap.h"

#include "tests/drawing/raster/RasterTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;
using Drawing::ColorSpace;
namespace fast = Drawing::internal::fast;
namespace kernels = Drawing::internal::kernels;
namespace reference = Drawing::internal::reference;

// Runs the body once with the AVX2 kernels (where the processor has them) and once without.
// The errors both forms log on the way are kept out of the output.
template <class Body>
void forEachKernelSet(Body body) {
    const LogCapture logs;
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 kernels" : "portable kernels");
        kernels::setAVX2Enabled(avx2);
        body();
    }
    kernels::setAVX2Enabled(true);
}

struct Layout {
    const char* name;
    int channels;
    std::function<SmartPtr<ColorSpace>()> space;
};

SmartPtr<ColorSpace> grayPalette() {
    return RasterTest::indexedSpace({{0, 0, 0}, {10, 200, 30}, {255, 255, 255}, {128, 64, 3}});
}

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> list = {
        // Every layout a bitmap can have; other channel counts are refused when it is built.
        {"cmyk", 4, RasterTest::cmykSpace}, {"cmyka", 5, RasterTest::cmykSpace},
        {"rgb", 3, RasterTest::rgbSpace},   {"rgba", 4, RasterTest::rgbSpace},
        {"gray", 1, RasterTest::graySpace}, {"graya", 2, RasterTest::graySpace},
        {"mono", 1, RasterTest::monoSpace}, {"indexed", 1, grayPalette},
        {"indexeda", 2, grayPalette},
    };
    return list;
}

// Bytes drawn mostly at random, with runs of the extreme values the formulas treat apart.
SmartPtr<Bitmap> randomBitmap(const Layout& layout, int width, int height, std::mt19937& random) {
    const SmartPtr<ColorSpace> space = layout.space();
    std::size_t count = static_cast<std::size_t>(width) * height * layout.channels;
    if (space->getType() == Drawing::ColorSpaceTypeMonochrome) {
        count = static_cast<std::size_t>((width + 7) / 8) * height;
    }
    ByteArray bytes(count);
    const bool indexed = space->getType() == Drawing::ColorSpaceTypeIndexed;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned draw = random() % 16;
        uint8_t value = draw == 0 ? 0 : draw == 1 ? 255 : static_cast<uint8_t>(random());
        if (indexed && i % layout.channels == 0) {
            value = static_cast<uint8_t>(value % 4);
        }
        bytes.ptr()[i] = value;
    }
    return new Bitmap(width, height, layout.channels, space, bytes);
}

std::string describe(const SmartPtr<Bitmap>& bitmap) {
    if (bitmap.isNull()) {
        return "null";
    }
    return std::to_string(bitmap->getSize().width) + "x" +
           std::to_string(bitmap->getSize().height) + "x" +
           std::to_string(bitmap->getChannelCount());
}

// The same bitmap, byte for byte, in the same shared colour space; or the source itself on both
// sides; or the same class of exception from the same source.
void expectSameResult(const std::function<SmartPtr<Bitmap>()>& plain,
                      const std::function<SmartPtr<Bitmap>()>& quick,
                      const SmartPtr<Bitmap>& source) {
    SmartPtr<Bitmap> expected;
    SmartPtr<Bitmap> actual;
    std::string expectedError;
    std::string actualError;
    try {
        expected = plain();
    } catch (const Core::Exception& e) {
        expectedError = std::string(typeid(e).name()) + " " + e.getSourceName().toUTF8();
    } catch (const std::exception& e) {
        expectedError = typeid(e).name();
    }
    try {
        actual = quick();
    } catch (const Core::Exception& e) {
        actualError = std::string(typeid(e).name()) + " " + e.getSourceName().toUTF8();
    } catch (const std::exception& e) {
        actualError = typeid(e).name();
    }
    ASSERT_EQ(actualError, expectedError);
    if (!expectedError.empty()) {
        return;
    }
    ASSERT_EQ(describe(actual), describe(expected));
    if (expected.isNull()) {
        return;
    }
    EXPECT_EQ(actual.get() == source.get(), expected.get() == source.get());
    EXPECT_EQ(actual->getColorSpace().get(), expected->getColorSpace().get());
    EXPECT_EQ(actual->getPalette().size(), expected->getPalette().size());
    const ByteArray a = actual->getData();
    const ByteArray e = expected->getData();
    ASSERT_EQ(a.size(), e.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a.ptr()[i] != e.ptr()[i]) {
            ADD_FAILURE() << "first differing byte " << i << " of " << a.size() << ": "
                          << int(a.ptr()[i]) << " instead of " << int(e.ptr()[i]);
            return;
        }
    }
}

using Operation = std::function<SmartPtr<Bitmap>(const SmartPtr<Bitmap>&, bool fastForm)>;

struct NamedOperation {
    const char* name;
    Operation run;
};

const std::vector<NamedOperation>& conversions() {
    using namespace Drawing;
    static const std::vector<NamedOperation> list = {
        {"rgba", [](const SmartPtr<Bitmap>& s,
                    bool f) { return f ? fast::convertToRGBA(s) : reference::convertToRGBA(s); }},
        {"rgb",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToRGB(s, false) : reference::convertToRGB(s, false);
         }},
        {"rgb inverted",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToRGB(s, true) : reference::convertToRGB(s, true);
         }},
        {"cmyk", [](const SmartPtr<Bitmap>& s,
                    bool f) { return f ? fast::convertToCMYK(s) : reference::convertToCMYK(s); }},
        {"cmyka",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToCMYKA(s) : reference::convertToCMYKA(s);
         }},
        {"graya",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToGrayscaleA(s) : reference::convertToGrayscaleA(s);
         }},
        {"gray4",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToGrayscale(s, BPPDepth4)
                      : reference::convertToGrayscale(s, BPPDepth4);
         }},
        {"gray8",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToGrayscale(s, BPPDepth8)
                      : reference::convertToGrayscale(s, BPPDepth8);
         }},
        {"gray24",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToGrayscale(s, BPPDepth24)
                      : reference::convertToGrayscale(s, BPPDepth24);
         }},
        {"mono to rgba, min is white",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertMonocromeToRGBA(s.get(), true)
                      : reference::convertMonocromeToRGBA(s.get(), true);
         }},
        {"mono to rgba, min is black",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertMonocromeToRGBA(s.get(), false)
                      : reference::convertMonocromeToRGBA(s.get(), false);
         }},
        {"threshold",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToMonochrome(s, DitheringThreshold)
                      : reference::convertToMonochrome(s, DitheringThreshold);
         }},
        {"floyd-steinberg",
         [](const SmartPtr<Bitmap>& s, bool f) {
             return f ? fast::convertToMonochrome(s, DitheringFloydSteinberg)
                      : reference::convertToMonochrome(s, DitheringFloydSteinberg);
         }},
    };
    return list;
}

TEST(FastPath, ConversionsAndDitheringMatchThePlainForms) {
    std::mt19937 random(2024);
    forEachKernelSet([&] {
        for (const Layout& layout : layouts()) {
            for (int round = 0; round < 12; ++round) {
                // Odd sizes around the vector widths, and the empty edge cases.
                const int width = round == 0 ? 0 : static_cast<int>(random() % 37) + 1;
                const int height = round == 1 ? 0 : static_cast<int>(random() % 9) + 1;
                const SmartPtr<Bitmap> source = randomBitmap(layout, width, height, random);
                for (const NamedOperation& op : conversions()) {
                    SCOPED_TRACE(std::string(layout.name) + " " + describe(source) + " " + op.name);
                    expectSameResult([&] { return op.run(source, false); },
                                     [&] { return op.run(source, true); }, source);
                }
            }
        }
    });
}

TEST(FastPath, ResamplingMatchesThePlainForm) {
    std::mt19937 random(77);
    const Drawing::ImageResamplingMethod methods[] = {Drawing::ResamplingBSpline,
                                                      Drawing::ResamplingNearestNeighbor};
    forEachKernelSet([&] {
        for (const Layout& layout : layouts()) {
            for (int round = 0; round < 10; ++round) {
                const int width = static_cast<int>(random() % 23) + 1;
                const int height = static_cast<int>(random() % 7) + 1;
                const SmartPtr<Bitmap> source = randomBitmap(layout, width, height, random);
                // Down, up, one side each way, and the sizes the plain form treats apart.
                const int targetWidth = round == 0 ? width : static_cast<int>(random() % 29) + 1;
                const int targetHeight = round == 0   ? height
                                         : round == 1 ? 0
                                                      : static_cast<int>(random() % 9) + 1;
                for (Drawing::ImageResamplingMethod method : methods) {
                    SCOPED_TRACE(std::string(layout.name) + " " + describe(source) + " to " +
                                 std::to_string(targetWidth) + "x" + std::to_string(targetHeight) +
                                 (method == Drawing::ResamplingBSpline ? " b-spline" : " nearest"));
                    expectSameResult(
                        [&] {
                            return reference::resample(source, targetWidth, targetHeight, method);
                        },
                        [&] { return fast::resample(source, targetWidth, targetHeight, method); },
                        source);
                }
            }
        }
    });
}

TEST(FastPath, BGRAResamplingMatchesThePlainForm) {
    std::mt19937 random(5);
    forEachKernelSet([&] {
        for (int round = 0; round < 40; ++round) {
            const int sourceWidth = static_cast<int>(random() % 31) + 1;
            const int sourceHeight = static_cast<int>(random() % 11) + 1;
            const int width = static_cast<int>(random() % 41) + 1;
            const int height = static_cast<int>(random() % 13) + 1;
            ByteArray data(static_cast<std::size_t>(sourceWidth) * sourceHeight * 4);
            for (std::size_t i = 0; i < data.size(); ++i) {
                data.ptr()[i] = static_cast<uint8_t>(random());
            }
            SCOPED_TRACE(std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight) + " to " +
                         std::to_string(width) + "x" + std::to_string(height));
            const ByteArray expected =
                reference::resampleBGRA(data, sourceWidth, sourceHeight, width, height);
            EXPECT_TRUE(fast::resampleBGRA(data, sourceWidth, sourceHeight, width, height) ==
                        expected);
        }
    });
}

// Bitmaps wide enough that the vector loops run long rows, with clamped edges at both ends of
// every row and column, through every operation.
TEST(FastPath, WideBitmapsMatchThePlainForms) {
    std::mt19937 random(31);
    forEachKernelSet([&] {
        for (const Layout& layout : layouts()) {
            const SmartPtr<Bitmap> source = randomBitmap(layout, 101, 5, random);
            SCOPED_TRACE(layout.name);
            for (const NamedOperation& op : conversions()) {
                SCOPED_TRACE(op.name);
                expectSameResult([&] { return op.run(source, false); },
                                 [&] { return op.run(source, true); }, source);
            }
            // Up and down in both directions: rows read by several target rows, and rows
            // skipped between two target rows.
            for (const int width : {37, 211}) {
                for (const int height : {2, 9}) {
                    expectSameResult(
                        [&] {
                            return reference::resample(source, width, height,
                                                       Drawing::ResamplingBSpline);
                        },
                        [&] {
                            return fast::resample(source, width, height,
                                                  Drawing::ResamplingBSpline);
                        },
                        source);
                }
            }
        }
    });
}

// Three- and four-channel sources over a million pixels wide leave the float rows of the vector
// form for the portable one; both ends of such a row still clamp as the plain form does.
TEST(FastPath, VeryWideSourcesMatchThePlainForm) {
    std::mt19937 random(41);
    const Layout rgb{"rgb", 3, [] { return Drawing::RGBColor().getColorSpace(); }};
    const SmartPtr<Bitmap> source = randomBitmap(rgb, (1 << 20) + 3, 2, random);
    expectSameResult([&] { return reference::resample(source, 11, 3, Drawing::ResamplingBSpline); },
                     [&] { return fast::resample(source, 11, 3, Drawing::ResamplingBSpline); },
                     source);
}

// Error diffusion over smooth tones, flat fields and single columns and rows: the errors carried
// along a row and down to the next differ from those of random pixels, and the row ends (one
// pixel, a partial last byte, either direction) are where a register pipeline goes wrong.
TEST(FastPath, FloydSteinbergMatchesThePlainFormOnRampsAndFlatFields) {
    const SmartPtr<ColorSpace> gray = Drawing::GrayScaleColor().getColorSpace();
    struct Fill {
        const char* name;
        std::function<uint8_t(int x, int y, int width)> level;
    };
    const Fill kFills[] = {
        {"ramp", [](int x, int, int w) { return static_cast<uint8_t>(x * 255 / w); }},
        {"falling ramp",
         [](int x, int y, int w) { return static_cast<uint8_t>(255 - (x + y) * 255 / (w + 8)); }},
        {"mid gray", [](int, int, int) { return static_cast<uint8_t>(127); }},
        {"near white", [](int, int, int) { return static_cast<uint8_t>(250); }},
    };
    for (const Fill& fill : kFills) {
        for (const int width : {1, 2, 7, 8, 9, 33}) {
            for (const int height : {1, 2, 5}) {
                ByteArray bytes(static_cast<std::size_t>(width) * height);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        bytes[static_cast<std::size_t>(y) * width + x] = fill.level(x, y, width);
                    }
                }
                const SmartPtr<Bitmap> source =
                    new Bitmap(width, height, 1, gray, std::move(bytes));
                SCOPED_TRACE(std::string(fill.name) + " " + describe(source));
                expectSameResult(
                    [&] {
                        return reference::convertToMonochrome(source,
                                                              Drawing::DitheringFloydSteinberg);
                    },
                    [&] {
                        return fast::convertToMonochrome(source, Drawing::DitheringFloydSteinberg);
                    },
                    source);
            }
        }
    }
}

// Every RGB triple through the ink table, the gray and the threshold kernels (every seventh red
// level in unoptimised builds, to keep them quick).
TEST(FastPath, ColourKernelsMatchTheFormulasOnEveryRGBTriple) {
#if defined(NDEBUG)
    const int redStep = 1;
#else
    const int redStep = 7;
#endif
    constexpr int kCount = 256 * 256;
    std::vector<uint8_t> rgb(kCount * 3);
    std::vector<uint8_t> expectedCMYK(kCount * 4);
    std::vector<uint8_t> expectedGray(kCount);
    std::vector<uint8_t> expectedDark(kCount / 8);
    std::vector<uint8_t> cmyk(kCount * 4);
    std::vector<uint8_t> gray(kCount);
    std::vector<uint8_t> dark(kCount / 8);
    std::vector<uint8_t> light(kCount / 8);
    for (int r = 0; r < 256; r += redStep) {
        std::fill(expectedDark.begin(), expectedDark.end(), 0);
        for (int i = 0; i < kCount; ++i) {
            const uint8_t red = static_cast<uint8_t>(r);
            const uint8_t g = static_cast<uint8_t>(i >> 8);
            const uint8_t b = static_cast<uint8_t>(i);
            rgb[3 * i] = red;
            rgb[3 * i + 1] = g;
            rgb[3 * i + 2] = b;
            double c = 0, m = 0, y = 0, k = 0;
            Drawing::Color::RGBtoCMYK(red, g, b, c, m, y, k);
            expectedCMYK[4 * i] = Drawing::internal::byteOf(c * 255.0);
            expectedCMYK[4 * i + 1] = Drawing::internal::byteOf(m * 255.0);
            expectedCMYK[4 * i + 2] = Drawing::internal::byteOf(y * 255.0);
            expectedCMYK[4 * i + 3] = Drawing::internal::byteOf(k * 255.0);
            expectedGray[i] = Drawing::internal::grayOf(red, g, b);
            if (Drawing::internal::luminanceOf(red, g, b) < 0.5) {
                expectedDark[i >> 3] =
                    static_cast<uint8_t>(expectedDark[i >> 3] | (0x80 >> (i & 7)));
            }
        }
        forEachKernelSet([&] {
            SCOPED_TRACE("red " + std::to_string(r));
            kernels::rgbToCMYK(rgb.data(), 3, cmyk.data(), 4, kCount);
            kernels::grayOfRGB(rgb.data(), 3, gray.data(), 1, kCount);
            std::fill(dark.begin(), dark.end(), 0);
            std::fill(light.begin(), light.end(), 0);
            kernels::thresholdRGBRow(rgb.data(), 3, 0, false, dark.data(), kCount);
            kernels::thresholdRGBRow(rgb.data(), 3, 0, true, light.data(), kCount);
            ASSERT_TRUE(cmyk == expectedCMYK);
            ASSERT_TRUE(gray == expectedGray);
            ASSERT_TRUE(dark == expectedDark);
            for (std::size_t i = 0; i < light.size(); ++i) {
                ASSERT_EQ(light[i], static_cast<uint8_t>(~expectedDark[i])) << "byte " << i;
            }
        });
    }
}

// CMYK to RGB over every value of each channel against a grid of the others, and many random
// pixels, against the colour class's formula.
TEST(FastPath, CMYKKernelMatchesTheFormula) {
    std::vector<uint8_t> cmyk;
#if defined(NDEBUG)
    const std::vector<uint8_t> grid = {0, 1, 2, 63, 127, 128, 200, 253, 254, 255};
    const int randomPixels = 200000;
#else
    // Unoptimised builds check a smaller grid, to stay quick.
    const std::vector<uint8_t> grid = {0, 128, 255};
    const int randomPixels = 20000;
#endif
    for (int axis = 0; axis < 4; ++axis) {
        for (uint8_t a : grid) {
            for (uint8_t b : grid) {
                for (uint8_t c : grid) {
                    for (int v = 0; v < 256; ++v) {
                        uint8_t pixel[4];
                        const uint8_t others[3] = {a, b, c};
                        for (int i = 0, o = 0; i < 4; ++i) {
                            pixel[i] = i == axis ? static_cast<uint8_t>(v) : others[o++];
                        }
                        cmyk.insert(cmyk.end(), pixel, pixel + 4);
                    }
                }
            }
        }
    }
    std::mt19937 random(9);
    for (int i = 0; i < randomPixels; ++i) {
        const uint32_t v = random();
        cmyk.insert(cmyk.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                 static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    }
    const std::size_t count = cmyk.size() / 4;
    // RGB and opaque BGRA, the two layouts the estimate writes.
    struct Layout {
        unsigned int step;
        bool bgr;
    };
    forEachKernelSet([&] {
        for (const Layout layout : {Layout{3, false}, Layout{4, true}}) {
            std::vector<uint8_t> rgb(count * layout.step);
            for (bool inverted : {false, true}) {
                kernels::cmykToRGB(cmyk.data(), 4, inverted, rgb.data(), layout.step, layout.bgr,
                                   layout.step == 4, count);
                int failures = 0;
                for (std::size_t i = 0; i < count && failures < 5; ++i) {
                    const uint8_t flip = inverted ? 255 : 0;
                    uint8_t r = 0, g = 0, b = 0;
                    Drawing::Color::CMYKtoRGB(cmyk[4 * i] ^ flip, cmyk[4 * i + 1] ^ flip,
                                              cmyk[4 * i + 2] ^ flip, cmyk[4 * i + 3] ^ flip, r,
                                              g, b);
                    const uint8_t* out = rgb.data() + i * layout.step;
                    const uint8_t expected[4] = {layout.bgr ? b : r, g, layout.bgr ? r : b, 255};
                    if (std::memcmp(out, expected, layout.step) != 0) {
                        ++failures;
                        ADD_FAILURE() << "CMYK " << int(cmyk[4 * i]) << ", "
                                      << int(cmyk[4 * i + 1]) << ", " << int(cmyk[4 * i + 2])
                                      << ", " << int(cmyk[4 * i + 3])
                                      << (inverted ? " inverted" : "") << " step "
                                      << layout.step;
                    }
                }
            }
        }
    });
}

}  // namespace
