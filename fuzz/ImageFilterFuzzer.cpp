// Fuzzes the image filter's text form: parseFilter and parseStrict over arbitrary text, then the
// round trip through toString and a "resample" piece must give the same filter back.
#include "drawing/render/ImageFilter.h"

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/StringFormatStream.h"
#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/RAWImage.h"

#include "FuzzSupport.h"

#include <cmath>

using Drawing::ImageFilter;

namespace {

bool knownType(ImageFilter::Type type) {
    return type == ImageFilter::ConvertToGrayscale || type == ImageFilter::ConvertToRGB ||
           type == ImageFilter::ConvertToCMYK || type == ImageFilter::NoConversion;
}

// The text that should read back as `filter`: its conversion, then its resolution.
Core::String writeFilter(const ImageFilter& filter) {
    Core::String text = filter.toString();
    if (filter.resolution != -1.0f) {
        text += (Core::StringFormatStream(";resample({0})") << filter.resolution).getString();
    }
    return text;
}

// Applies the parsed filter to a small image of a fuzzed resolution when the target size is
// either small or plainly invalid (which must be refused before anything is allocated); sizes
// in between would only test the allocator.
void checkConversion(const ImageFilter& filter, Fuzz::Input& input) {
    const int width = 1 + static_cast<int>(input.byte() % 4);
    const int height = 1 + static_cast<int>(input.byte() % 4);
    const float imageResolution = input.f32();
    const bool alpha = input.flag();
    Core::ByteArray pixels(static_cast<size_t>(width * height * (alpha ? 4 : 3)));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 37);
    }
    const Core::SmartPtr<Drawing::Image> image(
        new Drawing::RAWImage(new Drawing::Bitmap(width, height, alpha ? 4 : 3,
                                                  Drawing::RGBColor().getColorSpace(), pixels),
                              false, false, imageResolution, imageResolution));

    const bool resample = filter.resolution != -1.0f;
    double scale = 1.0;
    bool refused = false;
    if (resample) {
        if (!(imageResolution > 0.0f) || !std::isfinite(imageResolution)) {
            refused = true;
        } else {
            scale = static_cast<double>(filter.resolution) / imageResolution;
            const double smallest = scale * (width < height ? width : height);
            const double largest = scale * (width < height ? height : width);
            if (smallest < 0.5 || largest > 3e9) {
                refused = true;
            } else if (largest > 64 || smallest < 1.5) {
                return;
            }
        }
    }
    Core::SmartPtr<Drawing::Image> converted;
    const bool done =
        Fuzz::tolerateLibraryExceptions([&] { converted = filter.convertImage(image); });
    if (refused) {
        FUZZ_CHECK(!done);
        return;
    }
    FUZZ_CHECK(done);
    FUZZ_CHECK(!converted.isNull());
    if (filter.isDefault()) {
        FUZZ_CHECK(converted.get() == image.get());
        return;
    }
    FUZZ_CHECK(converted.get() != image.get());
    const Drawing::Size size = converted->getSize();
    if (resample) {
        FUZZ_CHECK(size.width == static_cast<int>(static_cast<float>(width) * filter.resolution /
                                                  imageResolution));
        FUZZ_CHECK(converted->getHorizontalResolution() == filter.resolution);
    } else {
        FUZZ_CHECK(size.width == width && size.height == height);
    }
    FUZZ_CHECK(!converted->getBitmap(0).isNull());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    // The first byte picks how the rest becomes text: UTF-8, or raw UTF-16 code units, which
    // reach lone surrogates and characters UTF-8 decoding would replace.
    const bool rawUnits = input.flag();
    // The image the filter is tried on comes from the first bytes; the text is the rest.
    Fuzz::Input imageInput(input.current(), input.remaining() < 8 ? input.remaining() : 8);
    input.bytes(8);
    const Core::String text =
        rawUnits ? input.units16(input.remaining() / 2) : Core::String(input.rest());

    ImageFilter filter(ImageFilter::ConvertToRGB);
    filter.resolution = 7;
    bool parsed = false;
    Fuzz::mustNotThrow("parseFilter", [&] { parsed = ImageFilter::parseFilter(filter, text); });
    FUZZ_CHECK(knownType(filter.getType()));
    // The strict reading refuses with the library's exception or reads what parseFilter reads.
    ImageFilter strict;
    if (Fuzz::tolerateLibraryExceptions([&] { strict = ImageFilter::parseStrict(text); })) {
        FUZZ_CHECK(parsed);
        FUZZ_CHECK(strict.getType() == filter.getType());
        FUZZ_CHECK(strict.resolution == filter.resolution);
    }
    if (!parsed) {
        FUZZ_CHECK(filter.resolution == -1.0f);
        return 0;
    }
    // A resolution comes only from a number that parsed, and never an infinite or NaN one.
    FUZZ_CHECK(std::isfinite(filter.resolution));

    const Core::String written = writeFilter(filter);
    ImageFilter again;
    bool reparsed = false;
    Fuzz::mustNotThrow("parseFilter of toString",
                       [&] { reparsed = ImageFilter::parseFilter(again, written); });
    FUZZ_CHECK(reparsed);
    FUZZ_CHECK(again.getType() == filter.getType());
    FUZZ_CHECK(again.resolution == filter.resolution);
    FUZZ_CHECK(again == filter);
    FUZZ_CHECK(again.isDefault() == filter.isDefault());
    FUZZ_CHECK(writeFilter(again) == written);
    checkConversion(filter, imageInput);
    return 0;
}
