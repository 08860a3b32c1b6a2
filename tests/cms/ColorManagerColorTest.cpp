#include "core/Exception.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/render/RenderContext.h"

#include "CmsTestSupport.h"
#include "cms/ColorManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Cms::ColorManager;
using Cms::PixelLayout;
using Cms::Profile;
using Cms::TransformOptions;
using Core::SmartPtr;
using Drawing::CMYKColor;
using Drawing::Color;
using Drawing::RGBColor;

const TransformOptions kRelativeBPC{Cms::RenderingIntentRelativeColorimetric, true};

SmartPtr<Profile> press() {
    return Profile::fromFile(CmsTests::kPressCMYK);
}

// The press CMYK the engine gives for `values` from `source`, in [0, 1].
std::vector<double> engineCMYK(const SmartPtr<Profile>& source,
                               PixelLayout layout,
                               std::vector<double> values) {
    std::vector<double> out(4);
    Cms::Transform::create({source, press()}, kRelativeBPC, layout, Cms::PixelLayoutCMYKDouble)
        ->apply(values.data(), out.data(), 1);
    for (double& v : out) {
        v /= 100;
    }
    return out;
}

void expectCMYK(const SmartPtr<Color>& color, const std::vector<double>& expected) {
    const auto* cmyk = dynamic_cast<const CMYKColor*>(color.get());
    ASSERT_NE(cmyk, nullptr);
    EXPECT_DOUBLE_EQ(cmyk->getC(), expected[0]);
    EXPECT_DOUBLE_EQ(cmyk->getM(), expected[1]);
    EXPECT_DOUBLE_EQ(cmyk->getY(), expected[2]);
    EXPECT_DOUBLE_EQ(cmyk->getK(), expected[3]);
}

TEST(ColorManagerColors, ConvertFromTheirOwnProfiles) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    CMS_REQUIRE_FILE(CmsTests::kAdobeRGB);
    const ColorManager manager(press(), kRelativeBPC);
    EXPECT_EQ(manager.getTargetType(), Drawing::ColorSpaceTypeCMYK);
    const SmartPtr<Profile> adobe = Profile::fromFile(CmsTests::kAdobeRGB);
    const float adobeValues[3] = {0.2f, 0.4f, 0.9f};
    const float labValues[3] = {70, 15, 20};
    struct Case {
        const char* name;
        SmartPtr<Color> color;
        std::vector<double> expected;
    };
    const Case kCases[] = {
        {"device RGB as sRGB", new RGBColor(30, 60, 200),
         engineCMYK(Profile::sRGB(), Cms::PixelLayoutRGBDouble,
                    {30 / 255.0, 60 / 255.0, 200 / 255.0})},
        {"device gray", new Drawing::GrayScaleColor(128),
         engineCMYK(Profile::gray(), Cms::PixelLayoutGrayDouble, {128 / 255.0})},
        {"ICC Adobe RGB", new Drawing::ICCColor(3, adobeValues, adobe->toColorSpace()),
         engineCMYK(adobe, Cms::PixelLayoutRGBDouble, {0.2f, 0.4f, 0.9f})},
        {"Lab", new Drawing::ICCColor(3, labValues, Profile::labD50()->toColorSpace()),
         engineCMYK(Profile::labD50(), Cms::PixelLayoutLabDouble, {70, 15, 20})},
        // Device CMYK is the press's own: unchanged.
        {"device CMYK", new CMYKColor(0.1, 0.2, 0.3, 0.4), {0.1, 0.2, 0.3, 0.4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectCMYK(manager.convertColor(c.color), c.expected);
    }
    EXPECT_TRUE(manager.convertColor(SmartPtr<Color>()).isNull());
    // To Lab, colours come back as ICC colours of the Lab profile: white is L* 100.
    const ColorManager toLab(Profile::labD50(), kRelativeBPC);
    EXPECT_EQ(toLab.getTargetType(), Drawing::ColorSpaceTypeICC);
    const SmartPtr<Color> lab = toLab.convertColor(new RGBColor(255, 255, 255));
    const auto& white = static_cast<const Drawing::ICCColor&>(*lab);
    EXPECT_EQ(white.getColorCount(), 3);
    EXPECT_NEAR(white.getColor(0), 100, 0.01);
    EXPECT_NEAR(white.getColor(1), 0, 0.01);
    EXPECT_EQ(white.getColorSpace().get(),
              toLab.convertColor(new RGBColor(1, 2, 3))->getColorSpace().get());
}

TEST(ColorManagerColors, SpotColoursKeepTheirInk) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const ColorManager manager(press(), kRelativeBPC);
    const SmartPtr<Color> spot = new Drawing::SpotColor(
        "House Blue", 0.6f,
        Drawing::SpotColorFunction::parseColorFunctionString("rgb(30, 60, 200)"));
    const SmartPtr<Color> converted = manager.convertColor(spot);
    const auto* result = dynamic_cast<const Drawing::SpotColor*>(converted.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getColorName(), Core::String("House Blue"));
    EXPECT_EQ(result->getTint(), 0.6f);
    const auto* function =
        dynamic_cast<const Drawing::ExponentialSpotColorFunction*>(result->getFunction().get());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->getColorSpace()->getType(), Drawing::ColorSpaceTypeCMYK);
    expectCMYK(function->getEndColor(), engineCMYK(Profile::sRGB(), Cms::PixelLayoutRGBDouble,
                                                   {30 / 255.0, 60 / 255.0, 200 / 255.0}));
}

TEST(ColorManagerColors, RefusesWhatCannotBeConverted) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const ColorManager manager(press(), kRelativeBPC);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float one[1] = {0.5f};
    struct Case {
        const char* name;
        SmartPtr<Color> color;
        const char* why;
    };
    const Case kCases[] = {
        {"NaN CMYK", new CMYKColor(0.1, nan, 0, 0), "is NaN"},
        {"too few ICC components", new Drawing::ICCColor(1, one, press()->toColorSpace()),
         "1 components"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            manager.convertColor(c.color);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    const float nanValue[3] = {0.1f, std::numeric_limits<float>::quiet_NaN(), 0.3f};
    EXPECT_THROW(
        manager.convertColor(new Drawing::ICCColor(3, nanValue, Profile::sRGB()->toColorSpace())),
        Core::Exception);
    EXPECT_THROW(ColorManager(SmartPtr<Profile>(), kRelativeBPC), Core::NullPointerException);
}

// One manager shared by threads gives each the colours one thread gets, bitmaps included.
TEST(ColorManagerColors, ThreadsShareOneManager) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const ColorManager manager(press(), kRelativeBPC);
    const int kColors = 300;  // more than a thread remembers, so its table turns over
    std::vector<SmartPtr<Color>> expected;
    for (int i = 0; i < kColors; ++i) {
        expected.push_back(manager.convertColor(new RGBColor(static_cast<uint8_t>(i), 90, 200)));
    }
    Core::ByteArray pixels(static_cast<std::size_t>(64 * 64 * 3));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels.ptr()[i] = static_cast<uint8_t>(i * 7);
    }
    const SmartPtr<Drawing::Bitmap> photo =
        new Drawing::Bitmap(64, 64, 3, RGBColor().getColorSpace(), pixels);
    const Core::ByteArray expectedPixels = manager.convertBitmap(photo, true, false)->getData();
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < kColors; ++i) {
                    const SmartPtr<Color> got =
                        manager.convertColor(new RGBColor(static_cast<uint8_t>(i), 90, 200));
                    wrong[t] += Color::compare(got, expected[i]) ? 0 : 1;
                }
                wrong[t] +=
                    manager.convertBitmap(photo, true, false)->getData() == expectedPixels ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int w : wrong) {
        EXPECT_EQ(w, 0);
    }
}

// ICC colours are the path without remembered results: each asks for its profile and its
// transform. Threads keep their own recent ones, which must give way when the cache lets go.
TEST(ColorManagerColorsConcurrency, ICCColoursWhileTheCacheIsCleared) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    CMS_REQUIRE_FILE(CmsTests::kAdobeRGB);
    Cms::TransformCache cache;
    const ColorManager manager(press(), kRelativeBPC, cache);
    const SmartPtr<Drawing::ColorSpace> adobe =
        Profile::fromFile(CmsTests::kAdobeRGB)->toColorSpace();
    const int kColors = 40;
    std::vector<SmartPtr<Color>> expected;
    for (int i = 0; i < kColors; ++i) {
        const float values[3] = {i / 40.0f, 0.5f, 0.25f};
        expected.push_back(manager.convertColor(new Drawing::ICCColor(3, values, adobe)));
    }
    // One build; the rest found without asking the cache again.
    EXPECT_EQ(cache.getMisses(), 1u);
    EXPECT_EQ(cache.getHits(), 0u);

    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < kColors; ++i) {
                    const float values[3] = {i / 40.0f, 0.5f, 0.25f};
                    const SmartPtr<Color> got =
                        manager.convertColor(new Drawing::ICCColor(3, values, adobe));
                    wrong[t] += Color::compare(got, expected[i]) ? 0 : 1;
                }
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        cache.clear();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));

    // After a clear, and with no capacity, the next colour goes to the cache again.
    cache.clear();
    const std::size_t misses = cache.getMisses();
    const float values[3] = {0.1f, 0.2f, 0.3f};
    manager.convertColor(new Drawing::ICCColor(3, values, adobe));
    EXPECT_EQ(cache.getMisses(), misses + 1);
    cache.setCapacity(0);
    manager.convertColor(new Drawing::ICCColor(3, values, adobe));
    manager.convertColor(new Drawing::ICCColor(3, values, adobe));
    EXPECT_EQ(cache.getMisses(), misses + 3);
    EXPECT_EQ(cache.getSize(), 0u);
}

// Fills, strokes and gradient stops set on a context whose filter manages colour all arrive in
// the press's CMYK; without it they stay as they are.
TEST(ColorManagerColors, RenderContextConvertsFillsStrokesAndStops) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<ColorManager> manager = new ColorManager(press(), kRelativeBPC);
    Drawing::ImageFilter filter(Drawing::ImageFilter::ConvertToCMYK);
    filter.setColorManagement(manager);
    Drawing::RenderContext context{SmartPtr<Drawing::IOutputContext>(), filter};
    const std::vector<double> blue = engineCMYK(Profile::sRGB(), Cms::PixelLayoutRGBDouble,
                                                {30 / 255.0, 60 / 255.0, 200 / 255.0});

    context.setFill(new Drawing::SolidColorBrush(new RGBColor(30, 60, 200)));
    expectCMYK(static_cast<Drawing::SolidColorBrush&>(*context.getState().fill).getColor(), blue);

    SmartPtr<Drawing::Stroke> stroke = new Drawing::Stroke();
    stroke->setBrush(new Drawing::SolidColorBrush(new RGBColor(30, 60, 200)));
    context.setStroke(stroke);
    expectCMYK(static_cast<Drawing::SolidColorBrush&>(*stroke->getBrush()).getColor(), blue);

    SmartPtr<Drawing::LinearGradientBrush> gradient = new Drawing::LinearGradientBrush(
        0, 0, 1, 0, Drawing::GradientUnitsUserSpaceOnUse, Drawing::GradientSpreadMethodPad);
    gradient->addStop(0, new RGBColor(30, 60, 200), 1);
    gradient->addStop(1, new CMYKColor(0, 0, 0, 1), 1);
    context.setFill(gradient);
    expectCMYK(gradient->getStops()[0].color, blue);
    expectCMYK(gradient->getStops()[1].color, {0, 0, 0, 1});

    Drawing::RenderContext plain{SmartPtr<Drawing::IOutputContext>(),
                                 Drawing::ImageFilter(Drawing::ImageFilter::NoConversion)};
    const SmartPtr<Color> rgb = new RGBColor(30, 60, 200);
    plain.setFill(new Drawing::SolidColorBrush(rgb));
    EXPECT_EQ(static_cast<Drawing::SolidColorBrush&>(*plain.getState().fill).getColor().get(),
              rgb.get());
}

}  // namespace
