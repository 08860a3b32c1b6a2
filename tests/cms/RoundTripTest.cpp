// The colour error of a press job, measured: the test picture to the press's CMYK and read back
// to sRGB through the same profile (relative colorimetric, BPC), by the module and by the
// colour engine called directly, and the library's device formula read by the same press.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "CmsTestSupport.h"
#include "TestPicture.h"
#include "cms/ColorManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <lcms2.h>

namespace {

using Cms::ColorManager;
using Cms::Profile;
using Core::SmartPtr;
using Drawing::Bitmap;

const Cms::TransformOptions kRelativeBPC{Cms::RenderingIntentRelativeColorimetric, true};

struct Error {
    double regions[4] = {0, 0, 0, 0};
    double mean = 0;
};

// Mean CIEDE2000 between two sRGB pictures of the test picture's layout, by region and overall.
Error deltaE(const Core::ByteArray& a, const Core::ByteArray& b) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab =
        cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    Error error;
    int counts[4] = {0, 0, 0, 0};
    const int pixels = CmsTests::kPictureWidth * CmsTests::kPictureHeight;
    for (int i = 0; i < pixels; ++i) {
        cmsCIELab labA;
        cmsCIELab labB;
        cmsDoTransform(toLab, a.ptr() + i * 3, &labA, 1);
        cmsDoTransform(toLab, b.ptr() + i * 3, &labB, 1);
        const double d = cmsCIE2000DeltaE(&labA, &labB, 1, 1, 1);
        const int region = CmsTests::regionOf(i / CmsTests::kPictureWidth);
        error.regions[region] += d;
        ++counts[region];
        error.mean += d;
    }
    for (int r = 0; r < 4; ++r) {
        error.regions[r] /= counts[r];
    }
    error.mean /= pixels;
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return error;
}

// The engine's own round trip, called directly.
Core::ByteArray engineRoundTrip(const Core::ByteArray& rgb, const char* pressPath) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(pressPath, "r");
    cmsHTRANSFORM forth =
        cmsCreateTransform(srgb, TYPE_RGB_8, cmyk, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsHTRANSFORM back =
        cmsCreateTransform(cmyk, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_BLACKPOINTCOMPENSATION);
    const std::size_t pixels = rgb.size() / 3;
    std::vector<uint8_t> ink(pixels * 4);
    Core::ByteArray result(rgb.size());
    cmsDoTransform(forth, rgb.ptr(), ink.data(), static_cast<cmsUInt32Number>(pixels));
    cmsDoTransform(back, ink.data(), result.ptr(), static_cast<cmsUInt32Number>(pixels));
    cmsDeleteTransform(back);
    cmsDeleteTransform(forth);
    cmsCloseProfile(cmyk);
    cmsCloseProfile(srgb);
    return result;
}

void report(const char* name, const Error& e) {
    std::printf("%-28s grays %.2f  skin %.2f  primaries %.2f  gradients %.2f  mean %.2f\n", name,
                e.regions[CmsTests::RegionGrays], e.regions[CmsTests::RegionSkin],
                e.regions[CmsTests::RegionPrimaries], e.regions[CmsTests::RegionGradients], e.mean);
}

TEST(ColorRoundTrip, PressRoundTripEqualsTheEngineAndKeepsSkinAndGrays) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    const SmartPtr<Bitmap> picture = CmsTests::testPicture();
    const ColorManager toPress(press, kRelativeBPC);
    ColorManager toScreen(Profile::sRGB(), kRelativeBPC);
    toScreen.setCMYKSource(press);

    const Core::ByteArray ours =
        toScreen.convertBitmap(toPress.convertBitmap(picture, true, false), true, false)->getData();
    const Core::ByteArray engine = engineRoundTrip(picture->getData(), CmsTests::kPressCMYK);
    const Core::ByteArray formula =
        toScreen
            .convertBitmap(Drawing::BitmapConversionAlgorithms::convertToCMYK(picture), true, false)
            ->getData();

    const Error ourError = deltaE(picture->getData(), ours);
    const Error engineError = deltaE(picture->getData(), engine);
    const Error formulaError = deltaE(picture->getData(), formula);
    report("module", ourError);
    report("colour engine directly", engineError);
    report("device formula, read by press", formulaError);
    EXPECT_NEAR(ourError.mean, engineError.mean, 0.01);
    EXPECT_LE(ourError.regions[CmsTests::RegionSkin], 1.5);
    EXPECT_LE(ourError.regions[CmsTests::RegionGrays], 1.5);
    EXPECT_GT(formulaError.regions[CmsTests::RegionSkin], ourError.regions[CmsTests::RegionSkin]);
}

}  // namespace
