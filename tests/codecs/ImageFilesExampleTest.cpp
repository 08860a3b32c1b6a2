// The README's example of image files, run as written on a photograph made by Pillow: the files
// it saves read back as the bitmaps it computed.
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace Drawing;

TEST(ImageFilesExample, PhotoToCMYKAt300DpiDitheredAndSaved) {
    const std::string folder = CodecTests::fixture("");
    Core::SmartPtr<Codecs::DecodedImage> photo =
        Codecs::ImageReader::open(CodecTests::fixture("rgb.jpg"));
    // From here as in the README.
    Core::SmartPtr<Bitmap> cmyk =
        BitmapConversionAlgorithms::convertToCMYK(photo->getFrameBitmap());
    const int width =
        static_cast<int>(photo->getSize().width * 300 / photo->getHorizontalResolution());
    const int height =
        static_cast<int>(photo->getSize().height * 300 / photo->getVerticalResolution());
    Core::SmartPtr<Bitmap> at300 =
        BitmapConversionAlgorithms::resample(cmyk, width, height, ResamplingBSpline);
    Core::SmartPtr<Bitmap> dithered =
        BitmapConversionAlgorithms::convertToMonochrome(at300, DitheringFloydSteinberg);
    Codecs::EncodeOptions options;
    options.resolution = 300;
    Codecs::ImageWriter::save(*at300, folder + "photo-cmyk.tif", options);
    Codecs::ImageWriter::save(*dithered, folder + "photo-1bit.tif", options);

    EXPECT_EQ(width, 154);  // 37 pixels at 72 dpi
    Core::SmartPtr<Codecs::DecodedImage> savedCmyk =
        Codecs::ImageReader::open(folder + "photo-cmyk.tif");
    EXPECT_EQ(savedCmyk->getFrameBitmap()->getData(), at300->getData());
    EXPECT_FLOAT_EQ(savedCmyk->getHorizontalResolution(), 300);
    Core::SmartPtr<Codecs::DecodedImage> saved1bit =
        Codecs::ImageReader::open(folder + "photo-1bit.tif");
    EXPECT_EQ(saved1bit->getFrameBitmap()->getColorSpaceType(), ColorSpaceTypeMonochrome);
    EXPECT_EQ(saved1bit->getFrameBitmap()->getData(), dithered->getData());
}

}  // namespace
