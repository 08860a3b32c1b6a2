// Fuzzes bitmaps over arbitrary bytes: a fuzzed size, channel count and colour space (an
// indexed one with a fuzzed palette included), then every conversion, both ditherings and both
// resamplings. Each either refuses with the library's exceptions or gives a bitmap whose size,
// type, channel count and byte count agree; every pixel of it must then be readable.
#include "drawing/raster/Bitmap.h"

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/kernels/RasterReference.h"
#include "drawing/raster/BitmapBuffer.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/PremultipliedAlphaImage.h"
#include "drawing/raster/RAWImage.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <typeinfo>

using Core::SmartPtr;
using Drawing::Bitmap;
using Drawing::BitmapConversionAlgorithms;
using Drawing::ColorSpace;
using Drawing::ColorSpaceType;

namespace {

// Sizes stay small so that every input runs quickly; the edges (0, 1, not a multiple of 8)
// are what matters.
constexpr uint32_t kMaxSide = 24;

// The first byte picks the kind of colour and the bytes after it fill that colour, so the number
// of bytes used differs by kind: three for RGB, four for CMYK, one for gray. Changing the order of
// the reads gives existing inputs another meaning.
SmartPtr<Drawing::Color> paletteColor(Fuzz::Input& input) {
    switch (input.byte() % 4) {
        // Braced lists read their arguments left to right, whatever the compiler.
        case 0: return new Drawing::RGBColor{input.byte(), input.byte(), input.byte()};
        case 1:
            // Dividing by 255.0 maps a byte onto 0 to 1, so the components stay within range: 0
            // gives 0, 51 gives 0.2 and 255 gives 1.
            return new Drawing::CMYKColor{input.byte() / 255.0, input.byte() / 255.0,
                                          input.byte() / 255.0, input.byte() / 255.0};
        case 2: return new Drawing::GrayScaleColor(input.byte());
        default: {
            const float values[3] = {0.1f, 0.2f, 0.3f};
            SmartPtr<Drawing::ICCColor> icc(new Drawing::ICCColor(3, values, nullptr));
            // The flag decides whether the colour carries a fallback, so that palettes hold ICC
            // colours of both sorts.
            if (input.flag()) {
                // Read into locals first, because the arguments of an ordinary call, unlike those
                // of a braced list, may be evaluated in any order. Reading them inside the call
                // could make one input mean different colours under different compilers.
                const uint8_t r = input.byte();
                const uint8_t g = input.byte();
                const uint8_t b = input.byte();
                icc->setFallBack(r, g, b);
            }
            return icc;
        }
    }
}

// One byte picks the space, and just the palette case reads further. The null pointer and
// ColorSpaceNone are separate cases, so the bitmap constructor meets both a missing space and one
// that is present but names no colours.
SmartPtr<ColorSpace> colorSpace(Fuzz::Input& input) {
    switch (input.byte() % 9) {
        case 0: return Drawing::RGBColor().getColorSpace();
        case 1: return Drawing::CMYKColor().getColorSpace();
        case 2: return Drawing::GrayScaleColor().getColorSpace();
        case 3: return Drawing::MonochromeColor().getColorSpace();
        case 4: {
            // A palette of any length, shorter than the indices used included.
            Core::Vector<SmartPtr<Drawing::Color>> palette;
            // The remainder gives 0 to 19 entries: a byte of 45 gives 5, and a byte of 40 gives an
            // empty palette.
            const uint8_t count = input.byte() % 20;
            for (uint8_t i = 0; i < count; ++i) {
                palette.push_back(paletteColor(input));
            }
            return new Drawing::IndexedColorSpace(palette);
        }
        case 5: {
            // An ICC profile header is 128 bytes long and names its data colour space at offset
            // 16. These 20 bytes end right after that field, which is padded to four characters
            // with a space, so the loader gets a signature without the rest of a profile.
            Core::ByteArray header(20);
            header[16] = 'R', header[17] = 'G', header[18] = 'B', header[19] = ' ';
            return Drawing::ICCColorSpace::loadFormBuffer(header);
        }
        case 6: return new Drawing::ColorSpaceNone();
        case 7: return nullptr;
        default: return new Drawing::RGBColorSpace();
    }
}

// Gives the byte count a bitmap of this layout must have. It sizes the fuzzed source as well as
// checking results, so a change here alters both what is fed in and what is accepted. Neither side
// may be negative, as the casts would turn it into a huge count.
size_t expectedBytes(ColorSpaceType type, int width, int height, unsigned int channels) {
    if (type == Drawing::ColorSpaceTypeMonochrome) {
        // Eight pixels share a byte and a row starts on a fresh byte, so the width is rounded up
        // before multiplying: 9 x 3 pixels take 2 * 3 = 6 bytes, not the 4 that 27 bits packed
        // without gaps would need. The channel count plays no part.
        return static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
    }
    return static_cast<size_t>(width) * static_cast<size_t>(height) * channels;
}

// Every pixel of a bitmap is readable through the accessor its layout calls for.
void readEveryPixel(const Bitmap& bitmap) {
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    const unsigned int channels = bitmap.getChannelCount();
    const ColorSpaceType type = bitmap.getColorSpaceType();
    unsigned int sum = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Tested before the channel count, because a monochrome bitmap also has one channel
            // and would otherwise be read as one gray byte per pixel.
            if (type == Drawing::ColorSpaceTypeMonochrome) {
                sum += bitmap.getMonochromeBit(x, y) ? 1 : 0;
                continue;
            }
            // The number of channels picks the pixel type, whatever the colour space: a CMYK
            // bitmap without alpha has four channels and is read as PixelRGBA. The values are not
            // judged here, just fetched.
            switch (channels) {
                case 1: {
                    Drawing::PixelGray p;
                    bitmap.getPixel(x, y, p);
                    sum += p.gray;
                    break;
                }
                case 2: {
                    Drawing::PixelGrayAlpha p;
                    bitmap.getPixel(x, y, p);
                    sum += p.alpha;
                    break;
                }
                case 3: {
                    Drawing::PixelRGB p;
                    bitmap.getPixel(x, y, p);
                    sum += p.b;
                    break;
                }
                case 4: {
                    Drawing::PixelRGBA p;
                    bitmap.getPixel(x, y, p);
                    sum += p.a;
                    break;
                }
                case 5: {
                    Drawing::PixelCMYKA p;
                    bitmap.getPixel(x, y, p);
                    sum += p.a;
                    break;
                }
                // Negating a string literal gives false, so reaching this branch fails the check,
                // with the literal serving as its message. A bitmap with a side of 0 does not get
                // here, as the loops have nothing to visit.
                default: FUZZ_CHECK(!"a result bitmap has 1 to 5 channels");
            }
        }
    }
    // The volatile store makes the sum observable, so the optimiser cannot discard the reads that
    // feed it.
    volatile unsigned int keep = sum;
    (void)keep;
}

// A result is the source itself or a new bitmap of the expected layout and the same size.
void checkResult(const SmartPtr<Bitmap>& source,
                 const SmartPtr<Bitmap>& result,
                 ColorSpaceType type,
                 unsigned int channels,
                 int width,
                 int height) {
    FUZZ_CHECK(!result.isNull());
    // The source keeps its own layout, so the expected type and channel count, which describe a
    // new bitmap, are not applied to it.
    if (result.get() == source.get()) {
        return;
    }
    FUZZ_CHECK(result->getSize().width == width && result->getSize().height == height);
    FUZZ_CHECK(result->getColorSpaceType() == type);
    FUZZ_CHECK(result->getColorSpace()->getType() == type);
    FUZZ_CHECK(result->getChannelCount() == channels);
    // Checked before the pixels are read, so that a buffer of the wrong size shows up as a size
    // mismatch and not as a stray read.
    FUZZ_CHECK(result->getBuffer().getData().size() ==
               expectedBytes(type, width, height, channels));
    readEveryPixel(*result);
}

// One conversion in its library form and in the plain reference form it must match.
struct Conversion {
    // Printed when the two forms disagree, to tell which entry of the table failed.
    const char* name;
    std::function<SmartPtr<Bitmap>(const SmartPtr<Bitmap>&)> fast;
    std::function<SmartPtr<Bitmap>(const SmartPtr<Bitmap>&)> plain;
    // The type and channel count a newly made result must have.
    ColorSpaceType type;
    unsigned int channels;
};

// What one operation came to. Either `done` is true and `refusal` is empty, or `done` is false,
// `result` is null and `refusal` holds the type name of the exception. A finished operation may
// still have a null result.
struct Outcome {
    bool done = false;
    SmartPtr<Bitmap> result;
    std::string refusal;
};

// Turns a library exception into a value, so that two implementations can be compared even when
// both refuse. Exceptions not derived from Core::Exception pass through and end the run.
template <class Operation>
Outcome run(Operation&& operation, const SmartPtr<Bitmap>& source) {
    Outcome outcome;
    try {
        outcome.result = operation(source);
        // Set after the assignment, so an operation that throws leaves it false.
        outcome.done = true;
    } catch (const Core::Exception& e) {
        // The type's name is compared, not the message, so the two forms may word a refusal
        // differently. The name's spelling depends on the compiler, which does no harm as both
        // come from the same build.
        outcome.refusal = typeid(e).name();
    }
    return outcome;
}

// The library's answer is the reference's: the same refusal, or the source itself in both, or
// bitmaps of the same layout and bytes.
void checkSameOutcome(const char* name,
                      const SmartPtr<Bitmap>& source,
                      const Outcome& fast,
                      const Outcome& plain) {
    if (fast.done != plain.done || fast.refusal != plain.refusal) {
        std::fprintf(stderr, "%s: library %s, reference %s\n", name,
                     fast.done ? "converted" : fast.refusal.c_str(),
                     plain.done ? "converted" : plain.refusal.c_str());
        // Aborting makes the fuzzing engine record the current input as a failure.
        std::abort();
    }
    if (!fast.done) {
        return;
    }
    // Null is a legitimate answer, as for a resampling to a side of 0, but both forms must give
    // it.
    FUZZ_CHECK(fast.result.isNull() == plain.result.isNull());
    if (fast.result.isNull()) {
        return;
    }
    // Handing back the source is part of the answer: if one form returns it and the other an equal
    // copy, the check fails even though the bytes match.
    FUZZ_CHECK((fast.result.get() == source.get()) == (plain.result.get() == source.get()));
    const Bitmap& a = *fast.result;
    const Bitmap& b = *plain.result;
    FUZZ_CHECK(a.getSize().width == b.getSize().width && a.getSize().height == b.getSize().height);
    FUZZ_CHECK(a.getColorSpaceType() == b.getColorSpaceType());
    FUZZ_CHECK(a.getChannelCount() == b.getChannelCount());
    if (a.getBuffer().getData() != b.getBuffer().getData()) {
        std::fprintf(stderr, "%s: the library's bytes differ from the reference's\n", name);
        std::abort();
    }
}

// The image model over the bitmap: a raw image and a faded view of it. Their byte forms either
// refuse or give the sizes the pixel count calls for.
void checkImages(const SmartPtr<Bitmap>& bitmap, float factor) {
    const size_t pixels = static_cast<size_t>(bitmap->getSize().width) *
                          static_cast<size_t>(bitmap->getSize().height);
    const SmartPtr<Drawing::Image> raw(new Drawing::RAWImage(bitmap, false, true, 72, 72));
    const SmartPtr<Drawing::Image> faded(new Drawing::PremultipliedAlphaImage(raw, factor));
    // Both images go through the same checks, and the faded one draws on the raw one, so it also
    // exercises the wrapping.
    for (const SmartPtr<Drawing::Image>& image : {raw, faded}) {
        FUZZ_CHECK(image->getSize().width == bitmap->getSize().width);
        FUZZ_CHECK(!image->getHashKey().empty());
        Core::ByteArray bytes;
        // The size is judged just when the call succeeded. `bytes` is reused by the calls below,
        // so after a refusal it may still hold an earlier result.
        if (Fuzz::tolerateLibraryExceptions([&] { bytes = image->getBGRAImage(); })) {
            FUZZ_CHECK(bytes.size() == pixels * 4);
        }
        bool alpha = false;
        // The order of the conditions matters: the alpha bitmap is requested after hasAlpha has
        // succeeded and answered true. An image without alpha is not held to a size of one byte
        // per pixel.
        if (Fuzz::tolerateLibraryExceptions([&] { alpha = image->hasAlpha(); }) && alpha &&
            Fuzz::tolerateLibraryExceptions([&] { bytes = image->getAlphaBitmap(); })) {
            FUZZ_CHECK(bytes.size() == pixels);
        }
        // Called for its own sake; its size is not checked.
        Fuzz::tolerateLibraryExceptions([&] { bytes = image->getColorBitmap(); });
        SmartPtr<Bitmap> back;
        if (Fuzz::tolerateLibraryExceptions([&] { back = image->getBitmap(0); })) {
            FUZZ_CHECK(!back.isNull());
            FUZZ_CHECK(back->getSize().width == bitmap->getSize().width &&
                       back->getSize().height == bitmap->getSize().height);
        }
    }
}

}  // namespace

// Decodes the input into a source bitmap, then runs the table of conversions, the resamplings, the
// invalid enumeration values and the image model over that one source. The layout is read before
// the pixels because the pixels take the rest of the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const int width = static_cast<int>(input.below(kMaxSide + 1));
    const int height = static_cast<int>(input.below(kMaxSide + 1));
    // The range reaches past the 1 to 5 channels that readEveryPixel knows, so the constructor
    // also meets counts such as 0 and 6.
    const int channels = static_cast<int>(input.below(7));
    const uint8_t sizing = input.byte();
    const int targetWidth = static_cast<int>(input.below(kMaxSide + 1));
    const int targetHeight = static_cast<int>(input.below(kMaxSide + 1));
    const SmartPtr<ColorSpace> space = colorSpace(input);

    // The bytes: those the layout needs, the rest of the input as it comes, or one short.
    std::string pixels = input.rest();
    // The remainder of `sizing` picks the case: 0 leaves the bytes as they come, 1 gives the exact
    // count and 2 one byte less. A null space has no type to compute a count from, so its bytes
    // are left alone too.
    if (!space.isNull() && (sizing % 3) != 0) {
        size_t wanted = 0;
        Fuzz::tolerateLibraryExceptions([&] {
            wanted =
                expectedBytes(space->getType(), width, height, static_cast<unsigned int>(channels));
        });
        // Without the test for 0 the unsigned count would wrap round to a huge value and the
        // resize below would throw.
        if ((sizing % 3) == 2 && wanted > 0) {
            --wanted;
        }
        // Cuts a long input and pads a short one. For 3 x 2 RGB pixels with three channels, 18
        // bytes are wanted, so 5 input bytes gain 13 of padding, or 12 when one byte is to be
        // missing.
        pixels.resize(wanted, '\x80');
    }
    SmartPtr<Bitmap> source;
    if (!Fuzz::tolerateLibraryExceptions([&] {
            source = new Bitmap(
                width, height, channels, space,
                Core::ByteArray(reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size()));
        })) {
        return 0;
    }
    // A constructor that accepts its arguments must report them unchanged, since the checks below
    // take the size and channel count from the source.
    FUZZ_CHECK(source->getSize().width == width && source->getSize().height == height);
    FUZZ_CHECK(source->getChannelCount() == static_cast<unsigned int>(channels));
    const Core::ByteArray before = source->getData();

    using A = BitmapConversionAlgorithms;
    namespace R = Drawing::internal::reference;
    using Drawing::ColorSpaceTypeCMYK;
    using Drawing::ColorSpaceTypeGrayScale;
    using Drawing::ColorSpaceTypeMonochrome;
    using Drawing::ColorSpaceTypeRGB;
    using B = const SmartPtr<Bitmap>&;
    // Both lambdas of an entry must pass the same arguments, or the comparison means nothing.
    // Grayscale at depths 4 and 8 is expected as one whole byte per pixel, while depth 24 is
    // expected as RGB with three channels.
    const Conversion conversions[] = {
        {"convertToRGBA", [](B b) { return A::convertToRGBA(b); },
         [](B b) { return R::convertToRGBA(b); }, ColorSpaceTypeRGB, 4},
        {"convertToRGB", [](B b) { return A::convertToRGB(b, false); },
         [](B b) { return R::convertToRGB(b, false); }, ColorSpaceTypeRGB, 3},
        {"convertToRGB inverted", [](B b) { return A::convertToRGB(b, true); },
         [](B b) { return R::convertToRGB(b, true); }, ColorSpaceTypeRGB, 3},
        {"convertToCMYK", [](B b) { return A::convertToCMYK(b); },
         [](B b) { return R::convertToCMYK(b); }, ColorSpaceTypeCMYK, 4},
        {"convertToCMYKA", [](B b) { return A::convertToCMYKA(b); },
         [](B b) { return R::convertToCMYKA(b); }, ColorSpaceTypeCMYK, 5},
        {"convertToGrayscaleA", [](B b) { return A::convertToGrayscaleA(b); },
         [](B b) { return R::convertToGrayscaleA(b); }, ColorSpaceTypeGrayScale, 2},
        {"convertToGrayscale 4", [](B b) { return A::convertToGrayscale(b, Drawing::BPPDepth4); },
         [](B b) { return R::convertToGrayscale(b, Drawing::BPPDepth4); }, ColorSpaceTypeGrayScale,
         1},
        {"convertToGrayscale 8", [](B b) { return A::convertToGrayscale(b, Drawing::BPPDepth8); },
         [](B b) { return R::convertToGrayscale(b, Drawing::BPPDepth8); }, ColorSpaceTypeGrayScale,
         1},
        {"convertToGrayscale 24", [](B b) { return A::convertToGrayscale(b, Drawing::BPPDepth24); },
         [](B b) { return R::convertToGrayscale(b, Drawing::BPPDepth24); }, ColorSpaceTypeRGB, 3},
        {"convertMonocromeToRGBA", [](B b) { return A::convertMonocromeToRGBA(b.get(), true); },
         [](B b) { return R::convertMonocromeToRGBA(b.get(), true); }, ColorSpaceTypeRGB, 4},
        {"convertMonocromeToRGBA max",
         [](B b) { return A::convertMonocromeToRGBA(b.get(), false); },
         [](B b) { return R::convertMonocromeToRGBA(b.get(), false); }, ColorSpaceTypeRGB, 4},
        {"threshold", [](B b) { return A::convertToMonochrome(b, Drawing::DitheringThreshold); },
         [](B b) { return R::convertToMonochrome(b, Drawing::DitheringThreshold); },
         ColorSpaceTypeMonochrome, 1},
        {"Floyd-Steinberg",
         [](B b) { return A::convertToMonochrome(b, Drawing::DitheringFloydSteinberg); },
         [](B b) { return R::convertToMonochrome(b, Drawing::DitheringFloydSteinberg); },
         ColorSpaceTypeMonochrome, 1},
    };
    for (const Conversion& conversion : conversions) {
        const Outcome fast = run(conversion.fast, source);
        const Outcome plain = run(conversion.plain, source);
        checkSameOutcome(conversion.name, source, fast, plain);
        // The library's result alone is checked, as checkSameOutcome has already matched the
        // reference to it. A null result fails here, unlike in the resampling loop.
        if (fast.done) {
            checkResult(source, fast.result, conversion.type, conversion.channels,
                        source->getSize().width, source->getSize().height);
        }
    }

    for (Drawing::ImageResamplingMethod method :
         {Drawing::ResamplingNearestNeighbor, Drawing::ResamplingBSpline}) {
        const Outcome fast =
            run([&](B b) { return A::resample(b, targetWidth, targetHeight, method); }, source);
        const Outcome plain =
            run([&](B b) { return R::resample(b, targetWidth, targetHeight, method); }, source);
        checkSameOutcome("resample", source, fast, plain);
        if (!fast.done) {
            continue;
        }
        const SmartPtr<Bitmap>& result = fast.result;
        // When a target side of 0 is accepted the result must be null, and it has to be handled
        // here because checkResult rejects null.
        if (targetWidth == 0 || targetHeight == 0) {
            FUZZ_CHECK(result.isNull());
            continue;
        }
        // Resampling changes the size alone, so the type and channel count expected are the
        // source's own.
        checkResult(source, result, source->getColorSpaceType(), source->getChannelCount(),
                    targetWidth, targetHeight);
    }
    // Unknown enumeration values are refused, not used.
    FUZZ_CHECK(!Fuzz::tolerateLibraryExceptions(
        [&] { A::convertToGrayscale(source, static_cast<Drawing::BPPDepth>(3 + input.byte())); }));
    // The offset keeps the values tried at 2 or above, up to 257, clear of the two ditherings in
    // the table.
    FUZZ_CHECK(!Fuzz::tolerateLibraryExceptions([&] {
        A::convertToMonochrome(source, static_cast<Drawing::DitheringAlgorithm>(2 + input.byte()));
    }));
    const uint8_t fade = input.byte();
    // The divisor is 254 because 255 is set apart for a float taken from the input: 127 gives 0.5
    // and 254 gives exactly 1.
    checkImages(source, fade == 255 ? input.f32() : fade / 254.0f);
    // No conversion changes its source.
    FUZZ_CHECK(source->getData() == before);
    return 0;
}
