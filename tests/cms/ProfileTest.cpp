#include "cms/Profile.h"

#include "core/Exception.h"

#include "CmsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Cms::Profile;
using CmsTests::kPressCMYK;

std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Core::Exception& e) {
        return e.what();
    }
    return "no exception";
}

TEST(Profile, BadFilesAreRefusedNamingTheFileAndWhy) {
    CMS_REQUIRE_FILE(kPressCMYK);
    const Core::ByteArray good = CmsTests::fileBytes(kPressCMYK);
    Core::ByteArray notIcc = good;
    notIcc.ptr()[36] = 'x';
    Core::ByteArray garbled = good;
    // A tag table pointing far past the end: the header is fine, the engine is not.
    for (std::size_t i = 128; i < 128 + 64 && i < garbled.size(); ++i) {
        garbled.ptr()[i] = 0xFF;
    }
    struct Case {
        const char* name;
        Core::ByteArray bytes;
        const char* why;
    };
    const Case kCases[] = {
        {"empty.icc", Core::ByteArray(), "empty"},
        {"short.icc", Core::ByteArray(good.ptr(), 100), "fewer than the 128 bytes"},
        {"cut.icc", Core::ByteArray(good.ptr(), 4000), "truncated: the header declares"},
        {"text.icc", notIcc, "not an ICC profile"},
        {"garbled.icc", garbled, "cannot read"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = CmsTests::scratch(c.name);
        CmsTests::writeFile(path, c.bytes);
        const std::string message = messageOf([&] { Profile::fromFile(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
    // The file system's own failures name the path too.
    for (const std::string& path : {CmsTests::scratchFolder(), CmsTests::scratch("missing.icc")}) {
        SCOPED_TRACE(path);
        const std::string message = messageOf([&] { Profile::fromFile(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}

TEST(Profile, ReadsClassSpacesAndDescription) {
    CMS_REQUIRE_FILE(kPressCMYK);
    struct Case {
        const char* name;
        Core::SmartPtr<Profile> profile;
        Cms::ProfileClass profileClass;
        Drawing::ColorSpaceSignature space;
        Drawing::ColorSpaceSignature pcs;
        Drawing::ColorSpaceType model;
    };
    const Case kCases[] = {
        {"sRGB", Profile::sRGB(), Cms::ProfileClassDisplay, Drawing::ColorSpaceSignatureRGB,
         Drawing::ColorSpaceSignatureXYZ, Drawing::ColorSpaceTypeRGB},
        {"gray", Profile::gray(), Cms::ProfileClassDisplay, Drawing::ColorSpaceSignatureGray,
         Drawing::ColorSpaceSignatureXYZ, Drawing::ColorSpaceTypeGrayScale},
        {"Lab", Profile::labD50(), Cms::ProfileClassAbstract, Drawing::ColorSpaceSignatureLab,
         Drawing::ColorSpaceSignatureLab, Drawing::ColorSpaceTypeNone},
        {"press", Profile::fromFile(kPressCMYK), Cms::ProfileClassOutput,
         Drawing::ColorSpaceSignatureCMYK, Drawing::ColorSpaceSignatureLab,
         Drawing::ColorSpaceTypeCMYK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.profile->getClass(), c.profileClass);
        EXPECT_EQ(c.profile->getDataColorSpace(), c.space);
        EXPECT_EQ(c.profile->getPCS(), c.pcs);
        EXPECT_EQ(c.profile->getModel(), c.model);
        EXPECT_FALSE(c.profile->getDescription().empty());
        // The bytes open again as the same profile, also through an ICC colour space.
        const Core::SmartPtr<Profile> again = Profile::fromColorSpace(*c.profile->toColorSpace());
        EXPECT_EQ(again->getDataColorSpace(), c.space);
        EXPECT_EQ(again->getDescription(), c.profile->getDescription());
    }
    EXPECT_EQ(Profile::fromFile(kPressCMYK)->getKey(),
              Profile::fromBytes(CmsTests::fileBytes(kPressCMYK), "copy")->getKey());
    EXPECT_NE(Profile::sRGB()->getKey(), Profile::gray()->getKey());
}

TEST(Profile, SpaceWithoutBytesIsRefused) {
    const Drawing::ICCColorSpace named("Coated press");
    const std::string message = messageOf([&] { Profile::fromColorSpace(named); });
    EXPECT_NE(message.find("Coated press"), std::string::npos) << message;
    EXPECT_NE(message.find("empty"), std::string::npos) << message;
}

}  // namespace
