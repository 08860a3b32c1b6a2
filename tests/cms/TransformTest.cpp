#include "cms/Transform.h"

#include "core/Exception.h"

#include "CmsTestSupport.h"
#include "cms/Profile.h"
#include "cms/TransformCache.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Cms::PixelLayout;
using Cms::Profile;
using Cms::Transform;
using Cms::TransformOptions;
using Core::SmartPtr;

// transicc's units: RGB and gray 0..255, CMYK in percent, Lab as it is; ours are 0..1 for RGB
// and gray.
double toolScale(PixelLayout layout) {
    return layout == Cms::PixelLayoutRGBDouble || layout == Cms::PixelLayoutGrayDouble ? 255.0
                                                                                       : 1.0;
}

std::size_t channels(PixelLayout layout) {
    return Cms::pixelBytes(layout) / sizeof(double);
}

SmartPtr<Profile> profileOf(const std::string& argument) {
    if (argument == "*sRGB") {
        return Profile::sRGB();
    }
    if (argument == "*Lab") {
        return Profile::labD50();
    }
    return Profile::fromFile(argument);
}

std::string formatted(const std::vector<double>& values) {
    std::string text;
    char number[32];
    for (double v : values) {
        std::snprintf(number, sizeof number, "%.4f ", v);
        text += number;
    }
    return text;
}

struct ToolCase {
    const char* name;
    std::string input;   // transicc's -i, or the device link's -l when output is empty
    std::string output;  // transicc's -o
    Cms::RenderingIntent intent;
    bool bpc;
    PixelLayout in;
    PixelLayout out;
};

// Colours a press job meets: primaries, a saturated blue, skin tones, grays, black and white.
const std::vector<std::vector<double>> kRGB = {
    {255, 0, 0},    {0, 255, 0},     {0, 0, 255},  {30, 60, 200}, {224, 172, 140},
    {198, 134, 66}, {128, 128, 128}, {17, 17, 17}, {0, 0, 0},     {255, 255, 255}};
const std::vector<std::vector<double>> kCMYK = {
    {0, 0, 0, 100},  {100, 100, 100, 100}, {60, 40, 40, 100}, {0, 0, 0, 0},
    {10, 45, 60, 5}, {100, 0, 0, 0},       {40, 30, 30, 0},   {0, 0, 0, 50}};
const std::vector<std::vector<double>> kLab = {{50, 20, -30}, {100, 0, 0}, {0, 0, 0}, {70, 15, 20}};
const std::vector<std::vector<double>> kGray = {{0}, {64}, {128}, {200}, {255}};

const std::vector<std::vector<double>>& inputsFor(PixelLayout layout) {
    switch (layout) {
        case Cms::PixelLayoutCMYKDouble: return kCMYK;
        case Cms::PixelLayoutLabDouble: return kLab;
        case Cms::PixelLayoutGrayDouble: return kGray;
        default: return kRGB;
    }
}

TEST(Transform, ColoursEqualTransicc) {
    using CmsTests::kAdobeRGB;
    using CmsTests::kGrayFile;
    using CmsTests::kPressCMYK;
    using CmsTests::kPsCMYK;
    for (const char* path : {kPressCMYK, kPsCMYK, kAdobeRGB, kGrayFile}) {
        CMS_REQUIRE_FILE(path);
    }
    const std::string link = CmsTests::scratch("srgb-to-press.icc");
    CmsTests::run("linkicc -t1 -b -o" + link + " '*sRGB' " + kPressCMYK);
    CMS_REQUIRE_FILE(link);
    const ToolCase kCases[] = {
        {"sRGB to press, perceptual", "*sRGB", kPressCMYK, Cms::RenderingIntentPerceptual, false,
         Cms::PixelLayoutRGBDouble, Cms::PixelLayoutCMYKDouble},
        {"sRGB to press, relative, BPC", "*sRGB", kPressCMYK,
         Cms::RenderingIntentRelativeColorimetric, true, Cms::PixelLayoutRGBDouble,
         Cms::PixelLayoutCMYKDouble},
        {"sRGB to press, saturation", "*sRGB", kPressCMYK, Cms::RenderingIntentSaturation, false,
         Cms::PixelLayoutRGBDouble, Cms::PixelLayoutCMYKDouble},
        {"sRGB to press, absolute", "*sRGB", kPressCMYK, Cms::RenderingIntentAbsoluteColorimetric,
         false, Cms::PixelLayoutRGBDouble, Cms::PixelLayoutCMYKDouble},
        {"Adobe RGB to sRGB", kAdobeRGB, "*sRGB", Cms::RenderingIntentPerceptual, false,
         Cms::PixelLayoutRGBDouble, Cms::PixelLayoutRGBDouble},
        {"press to sRGB, relative, BPC", kPressCMYK, "*sRGB",
         Cms::RenderingIntentRelativeColorimetric, true, Cms::PixelLayoutCMYKDouble,
         Cms::PixelLayoutRGBDouble},
        {"CMYK to CMYK, K only", kPsCMYK, kPressCMYK,
         Cms::RenderingIntentPreserveKOnlyRelativeColorimetric, true, Cms::PixelLayoutCMYKDouble,
         Cms::PixelLayoutCMYKDouble},
        {"CMYK to CMYK, K plane", kPsCMYK, kPressCMYK, Cms::RenderingIntentPreserveKPlanePerceptual,
         false, Cms::PixelLayoutCMYKDouble, Cms::PixelLayoutCMYKDouble},
        {"Lab to press", "*Lab", kPressCMYK, Cms::RenderingIntentRelativeColorimetric, false,
         Cms::PixelLayoutLabDouble, Cms::PixelLayoutCMYKDouble},
        {"press to Lab", kPressCMYK, "*Lab", Cms::RenderingIntentRelativeColorimetric, false,
         Cms::PixelLayoutCMYKDouble, Cms::PixelLayoutLabDouble},
        {"gray to press", kGrayFile, kPressCMYK, Cms::RenderingIntentRelativeColorimetric, true,
         Cms::PixelLayoutGrayDouble, Cms::PixelLayoutCMYKDouble},
        {"device link sRGB to press", link, "", Cms::RenderingIntentRelativeColorimetric, false,
         Cms::PixelLayoutRGBDouble, Cms::PixelLayoutCMYKDouble},
    };
    for (const ToolCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<SmartPtr<Profile>> chain{profileOf(c.input)};
        std::string command =
            "transicc -n -t" + std::to_string(static_cast<int>(c.intent)) + (c.bpc ? " -b" : "");
        if (c.output.empty()) {
            command += " -l" + c.input;
        } else {
            chain.push_back(profileOf(c.output));
            command += " '-i" + c.input + "' '-o" + c.output + "'";
        }
        const SmartPtr<Transform> transform =
            Transform::create(chain, TransformOptions{c.intent, c.bpc}, c.in, c.out);
        std::string toolInput;
        std::string ours;
        for (const std::vector<double>& values : inputsFor(c.in)) {
            std::vector<double> in(values);
            for (double& v : in) {
                toolInput += std::to_string(v) + " ";
                v /= toolScale(c.in);
            }
            toolInput += "\n";
            std::vector<double> out(channels(c.out));
            transform->apply(in.data(), out.data(), 1);
            for (double& v : out) {
                v *= toolScale(c.out);
            }
            ours += formatted(out) + "\n";
        }
        EXPECT_EQ(ours, CmsTests::run(command, toolInput));
    }
}

TEST(Transform, RefusesLayoutsThatDoNotFitTheProfiles) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    const TransformOptions options;
    struct Case {
        const char* name;
        std::vector<SmartPtr<Profile>> chain;
        PixelLayout in;
        PixelLayout out;
        const char* why;
    };
    const Case kCases[] = {
        {"CMYK layout for sRGB",
         {Profile::sRGB(), press},
         Cms::PixelLayoutCMYK8,
         Cms::PixelLayoutCMYK8,
         "input pixel layout CMYK8 does not fit"},
        {"RGB layout for the press",
         {Profile::sRGB(), press},
         Cms::PixelLayoutRGB8,
         Cms::PixelLayoutRGBA8,
         "output pixel layout RGBA8 does not fit"},
        {"one device profile",
         {press},
         Cms::PixelLayoutCMYK8,
         Cms::PixelLayoutCMYK8,
         "needs a device link"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            Transform::create(c.chain, options, c.in, c.out);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Transform::create({Profile::sRGB(), press},
                                   TransformOptions{static_cast<Cms::RenderingIntent>(7), false},
                                   Cms::PixelLayoutRGB8, Cms::PixelLayoutCMYK8),
                 Core::UnreacheableCodeException);
}

TEST(Transform, SaysOnceWhenAnIntentFallsBack) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    CMS_REQUIRE_FILE(CmsTests::kPsCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    struct Case {
        const char* name;
        std::vector<SmartPtr<Profile>> chain;
        Cms::RenderingIntent intent;
        PixelLayout in;
        const char* said;
    };
    const Case kCases[] = {
        // Black-preserving intents only work between CMYK profiles; from RGB they fall back.
        {"K only from RGB",
         {Profile::sRGB(), press},
         Cms::RenderingIntentPreserveKOnlyPerceptual,
         Cms::PixelLayoutRGB8,
         "keeps black only from CMYK to CMYK"},
        // This profile holds perceptual tables only.
        {"saturation of a perceptual-only profile",
         {Profile::fromFile(CmsTests::kPsCMYK), press},
         Cms::RenderingIntentSaturation,
         Cms::PixelLayoutCMYK8,
         "no tables for the saturation intent"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        for (int i = 0; i < 3; ++i) {
            Transform::create(c.chain, TransformOptions{c.intent, false}, c.in,
                              Cms::PixelLayoutCMYK8);
        }
        int said = 0;
        for (const std::string& line : log.warnings()) {
            said += line.find(c.said) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(said, 1);
    }
}

TEST(TransformCache, BuildsEachTransformOnceAndStaysBounded) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Profile> press = Profile::fromFile(CmsTests::kPressCMYK);
    Cms::TransformCache cache(2);
    const TransformOptions relative{Cms::RenderingIntentRelativeColorimetric, true};
    // Many threads ask for the same transform at once: one build, one object.
    std::vector<SmartPtr<Transform>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i) {
        threads.emplace_back([&, i] {
            got[i] = cache.get({Profile::sRGB(), press}, relative, Cms::PixelLayoutRGB8,
                               Cms::PixelLayoutCMYK8);
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const SmartPtr<Transform>& t : got) {
        EXPECT_EQ(t.get(), got.front().get());
    }
    EXPECT_EQ(cache.getMisses(), 1u);
    EXPECT_EQ(cache.getHits(), 7u);
    // Each of intent, flags and layout is part of the key; the oldest goes first.
    cache.get({Profile::sRGB(), press}, TransformOptions{}, Cms::PixelLayoutRGB8,
              Cms::PixelLayoutCMYK8);
    cache.get({Profile::sRGB(), press}, relative, Cms::PixelLayoutRGBA8, Cms::PixelLayoutCMYKA8);
    EXPECT_EQ(cache.getMisses(), 3u);
    EXPECT_EQ(cache.getSize(), 2u);
    cache.get({Profile::sRGB(), press}, relative, Cms::PixelLayoutRGB8, Cms::PixelLayoutCMYK8);
    EXPECT_EQ(cache.getMisses(), 4u);
}

}  // namespace
