// Fuzzes the image filter's text form: parseFilter over arbitrary text, then the round trip
// through toString and a "resample" piece must give the same filter back.
#include "core/String.h"
#include "core/StringFormatStream.h"
#include "drawing/render/ImageFilter.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    // The first byte picks how the rest becomes text: UTF-8, or raw UTF-16 code units, which
    // reach lone surrogates and characters UTF-8 decoding would replace.
    const bool rawUnits = input.flag();
    const Core::String text =
        rawUnits ? input.units16(input.remaining() / 2) : Core::String(input.rest());

    ImageFilter filter(ImageFilter::ConvertToRGB);
    filter.resolution = 7;
    bool parsed = false;
    Fuzz::mustNotThrow("parseFilter", [&] { parsed = ImageFilter::parseFilter(filter, text); });
    FUZZ_CHECK(knownType(filter.getType()));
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
    return 0;
}
