#include "drawing/render/ImageFilter.h"

#include "core/Exception.h"
#include "drawing/raster/Image.h"

#include "tests/drawing/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Core::SmartPtr;
using Drawing::Image;
using Drawing::ImageFilter;

TEST(ImageFilter, ParseFilter) {
    struct Case {
        const char* text;
        bool ok;
        ImageFilter::Type type;
        float resolution;
    };
    const Case kCases[] = {
        {"convert-to-grayscale();resample(150)", true, ImageFilter::ConvertToGrayscale, 150},
        {"resample(150);convert-to-cmyk()", true, ImageFilter::ConvertToCMYK, 150},
        {"convert-to-rgb();convert-to-cmyk()", true, ImageFilter::ConvertToCMYK, -1},
        {"resample(72);resample(300)", true, ImageFilter::NoConversion, 300},
        {"resample(2.5)", true, ImageFilter::NoConversion, 2.5f},
        {"", true, ImageFilter::NoConversion, -1},
        {";;", true, ImageFilter::NoConversion, -1},
        // Badly formed "resample" pieces are ignored.
        {"resample", true, ImageFilter::NoConversion, -1},
        {"resample(150", true, ImageFilter::NoConversion, -1},
        {"resample 150)", true, ImageFilter::NoConversion, -1},
        {"resample(", true, ImageFilter::NoConversion, -1},
        {"resample(300);resample(150", true, ImageFilter::NoConversion, 300},
        // Unknown pieces are ignored; pieces are not trimmed.
        {"sharpen();blur(2)", true, ImageFilter::NoConversion, -1},
        {" convert-to-rgb()", true, ImageFilter::NoConversion, -1},
        {"CONVERT-TO-RGB()", true, ImageFilter::NoConversion, -1},
        {"convert-to-rgb", true, ImageFilter::NoConversion, -1},
        {"convert-to-rgb();x", true, ImageFilter::ConvertToRGB, -1},
        // What follows the closing parenthesis is not read.
        {"resample(150)junk", true, ImageFilter::NoConversion, 150},
        {"resampled(150)", true, ImageFilter::NoConversion, -1},
        // A resolution that is no number stops the parse.
        {"resample(abc)", false, ImageFilter::NoConversion, -1},
        {"resample()", false, ImageFilter::NoConversion, -1},
        {"resample(150)(2)", true, ImageFilter::NoConversion, 150},
        {"convert-to-rgb();resample(x);convert-to-cmyk()", false, ImageFilter::ConvertToRGB, -1},
        {"resample(300);resample(x)", false, ImageFilter::NoConversion, -1},
        {"resample(nan)", false, ImageFilter::NoConversion, -1},
        {"resample(inf)", false, ImageFilter::NoConversion, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ImageFilter filter(ImageFilter::ConvertToRGB);
        filter.resolution = 42;  // must be reset by the parse
        EXPECT_EQ(ImageFilter::parseFilter(filter, c.text), c.ok);
        EXPECT_EQ(filter.getType(), c.type);
        EXPECT_EQ(filter.resolution, c.resolution);
    }
}

// Issue 23: "convert-to-cymk()" parsed as true and converted nothing, without a word.
TEST(ImageFilter, ParseFilterWarnsAboutEachPieceItIgnores) {
    struct Case {
        const char* text;
        std::vector<std::string> named;
    };
    const Case kCases[] = {
        {"convert-to-cymk()", {"'convert-to-cymk()'"}},
        {"convert-to-rgb();blur(2);resample 150)", {"'blur(2)'", "'resample 150)'"}},
        {" convert-to-rgb()", {"' convert-to-rgb()'"}},
        {"convert-to-cmyk();resample(150);;", {}},
        {"", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        ImageFilter filter;
        EXPECT_TRUE(ImageFilter::parseFilter(filter, c.text));
        const std::vector<std::string> warnings = log.warnings();
        ASSERT_EQ(warnings.size(), c.named.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].find("unknown piece " + c.named[i]), std::string::npos)
                << warnings[i];
        }
    }
}

TEST(ImageFilter, ParseStrictRefusesTheWholeTextNamingTheBadPiece) {
    struct Case {
        const char* text;
        const char* bad;  // null: accepted
        ImageFilter::Type type;
        float resolution;
    };
    const Case kCases[] = {
        {"convert-to-grayscale();resample(150)", nullptr, ImageFilter::ConvertToGrayscale, 150},
        {"resample(72);convert-to-cmyk();", nullptr, ImageFilter::ConvertToCMYK, 72},
        {"", nullptr, ImageFilter::NoConversion, -1},
        {"convert-to-cymk()", "'convert-to-cymk()'", ImageFilter::NoConversion, -1},
        {"convert-to-rgb(); convert-to-cmyk()", "' convert-to-cmyk()'", ImageFilter::NoConversion,
         -1},
        {"resample(300dpi)", "'resample(300dpi)'", ImageFilter::NoConversion, -1},
        {"resample(150))", "'resample(150))'", ImageFilter::NoConversion, -1},
        {"resample(150", "'resample(150'", ImageFilter::NoConversion, -1},
        {"resample(0)", "'resample(0)'", ImageFilter::NoConversion, -1},
        {"resample(-72)", "'resample(-72)'", ImageFilter::NoConversion, -1},
        {"resample(inf)", "'resample(inf)'", ImageFilter::NoConversion, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        if (c.bad == nullptr) {
            const ImageFilter filter = ImageFilter::parseStrict(c.text);
            EXPECT_EQ(filter.type, c.type);
            EXPECT_EQ(filter.resolution, c.resolution);
            continue;
        }
        try {
            ImageFilter::parseStrict(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const Core::Exception& e) {
            EXPECT_NE(e.getMessage().toUTF8().find(c.bad), std::string::npos) << e.what();
            EXPECT_EQ(e.getSourceName(), Core::String("ImageFilter"));
        }
    }
}

TEST(ImageFilter, ToStringWritesTheConversionOnly) {
    struct Case {
        ImageFilter::Type type;
        const char* text;
    };
    const Case kCases[] = {
        {ImageFilter::ConvertToGrayscale, "convert-to-grayscale()"},
        {ImageFilter::ConvertToRGB, "convert-to-rgb()"},
        {ImageFilter::ConvertToCMYK, "convert-to-cmyk()"},
        {ImageFilter::NoConversion, ""},
        {static_cast<ImageFilter::Type>(9), ""},
        {static_cast<ImageFilter::Type>(-1), ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ImageFilter filter(c.type);
        filter.resolution = 150;
        EXPECT_EQ(filter.toString().toUTF8(), c.text);

        // The text form reads back to the same conversion, without the resolution.
        ImageFilter read;
        EXPECT_TRUE(ImageFilter::parseFilter(read, filter.toString()));
        if (c.type >= ImageFilter::ConvertToGrayscale && c.type <= ImageFilter::NoConversion) {
            EXPECT_EQ(read.getType(), c.type);
        }
        EXPECT_EQ(read.resolution, -1.0f);
    }
}

TEST(ImageFilter, EqualityIgnoresResolutionAndIsDefaultDoesNot) {
    ImageFilter sampled(ImageFilter::ConvertToRGB);
    sampled.resolution = 150;
    const ImageFilter plain(ImageFilter::ConvertToRGB);
    EXPECT_TRUE(sampled == plain);
    EXPECT_FALSE(sampled == ImageFilter(ImageFilter::ConvertToCMYK));

    EXPECT_TRUE(ImageFilter().isDefault());
    EXPECT_EQ(ImageFilter().resolution, -1.0f);
    ImageFilter dpi72;
    dpi72.resolution = 72;
    EXPECT_FALSE(dpi72.isDefault());
    EXPECT_TRUE(dpi72 == ImageFilter());
    EXPECT_FALSE(ImageFilter(ImageFilter::ConvertToGrayscale).isDefault());
}

// issue 19: a 2 x 2 image declared at 0.01 dpi once became 30000 x 30000 pixels (7.9 GB).
TEST(ImageFilter, ResamplingBeyondThePixelBudgetIsRefusedBeforeAllocating) {
    ASSERT_EQ(ImageFilter::getPixelBudget(), std::int64_t{1} << 28);
    ImageFilter filter(ImageFilter::ConvertToRGB);
    filter.resolution = 150;
    try {
        filter.convertImage(RenderTest::rawImage(2, 2, 3, RenderTest::rgbSpace(), 0.01f));
        FAIL() << "a 30000 x 30000 result must be refused";
    } catch (const Core::Exception& e) {
        const std::string text = e.what();
        for (const char* part : {"ImageFilter::convertImage", "2 x 2 image", "0.01 x 0.01 dpi",
                                 "150 dpi", "30000 x 30000 pixels", "268435456", "(ImageFilter:"}) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        }
    }

    // The budget is a setting: 4 x 4 pixels fit 16 and not 15.
    filter.resolution = 144;
    const SmartPtr<Image> small = RenderTest::rawImage(2, 2);
    ImageFilter::setPixelBudget(16);
    EXPECT_EQ(filter.convertImage(small)->getSize().width, 4);
    ImageFilter::setPixelBudget(15);
    EXPECT_THROW(filter.convertImage(small), Core::Exception);
    EXPECT_THROW(ImageFilter::setPixelBudget(0), Core::Exception);
    ImageFilter::setPixelBudget(std::int64_t{1} << 28);
}
