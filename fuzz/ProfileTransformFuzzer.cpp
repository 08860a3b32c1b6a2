// Fuzzes ICC profile bytes through the colour module: opening them is refused with the module's
// exceptions or gives a profile whose reported spaces are the header's, and a profile that opens
// converts a few pixels and a colour from and to sRGB without crashing, in the layouts promised.
#include "core/ByteArray.h"
#include "drawing/color/Color.h"
#include "drawing/raster/Bitmap.h"

#include "FuzzSupport.h"
#include "cms/ColorManager.h"
#include "cms/Profile.h"

using Core::SmartPtr;

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Converts four pixels in the profile's own layout to sRGB.
void pixelsFrom(const SmartPtr<Cms::Profile>& profile) {
    const int components = profile->getComponentCount();
    if (profile->getModel() == Drawing::ColorSpaceTypeNone || components < 1 || components > 4) {
        return;
    }
    Core::ByteArray pixels(static_cast<std::size_t>(4 * components));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels.ptr()[i] = static_cast<uint8_t>(i * 61);
    }
    const SmartPtr<Drawing::Bitmap> bitmap =
        new Drawing::Bitmap(4, 1, components, profile->toColorSpace(), pixels);
    const Cms::ColorManager toScreen(Cms::Profile::sRGB(), Cms::TransformOptions{});
    const SmartPtr<Drawing::Bitmap> rgb = toScreen.convertBitmap(bitmap, true, false);
    FUZZ_CHECK(rgb->getColorSpaceType() == Drawing::ColorSpaceTypeRGB);
    FUZZ_CHECK(rgb->getChannelCount() == 3);
    FUZZ_CHECK(rgb->getBuffer().getByteCount() == 12);
}

// Converts a colour from sRGB to the profile, as an output profile.
void colourTo(const SmartPtr<Cms::Profile>& profile) {
    const Cms::ColorManager toProfile(
        profile, Cms::TransformOptions{Cms::RenderingIntentRelativeColorimetric, true});
    const SmartPtr<Drawing::Color> converted =
        toProfile.convertColor(new Drawing::RGBColor(30, 60, 200));
    FUZZ_CHECK(!converted.isNull());
    FUZZ_CHECK(converted->getColorSpace()->getType() == toProfile.getTargetType());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    const Core::ByteArray bytes(data, size);
    SmartPtr<Cms::Profile> profile;
    Fuzz::tolerateLibraryExceptions([&] { profile = Cms::Profile::fromBytes(bytes, "fuzzed"); });
    if (profile.isNull()) {
        return 0;
    }
    FUZZ_CHECK(size >= 128);
    FUZZ_CHECK(static_cast<uint32_t>(profile->getDataColorSpace()) == bigEndian32(data + 16));
    FUZZ_CHECK(profile->getBytes() == bytes);
    Fuzz::tolerateLibraryExceptions([&] { pixelsFrom(profile); });
    Fuzz::tolerateLibraryExceptions([&] { colourTo(profile); });
    return 0;
}
