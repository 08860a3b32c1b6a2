#include "drawing/render/ImageFilter.h"

#include <gtest/gtest.h>

#include <string>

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
