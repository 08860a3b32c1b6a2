// Tests of ImageWriter: the format follows the file name, and a bitmap in an ICC space (as
// Image::getBitmap gives for a file with a profile) is written with its profile embedded.
#include "codecs/ImageWriter.h"

#include "core/Exception.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"

#include <gtest/gtest.h>

namespace {

using Codecs::ImageReader;
using Codecs::ImageWriter;
using Core::SmartPtr;
using namespace CodecTests;

TEST(ImageWriter, FormatFollowsTheExtension) {
    struct Case {
        const char* name;
        Drawing::ImageFormat format;
    };
    // The extension counts in either case, a dot in a folder name is not taken for one, and "png"
    // without a dot is a name, not a format.
    const Case kCases[] = {
        {"a.png", Drawing::ImageFormatPNG},   {"dir.v2/b.JPG", Drawing::ImageFormatJPEG},
        {"c.jpeg", Drawing::ImageFormatJPEG}, {"d.Tiff", Drawing::ImageFormatTIFF},
        {"e.tif", Drawing::ImageFormatTIFF},  {"f.gif", Drawing::ImageFormatUnknown},
        {"png", Drawing::ImageFormatUnknown},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageWriter::formatOfName(c.name), c.format);
    }
    // Complete pixel data, 2 x 2 x 3 = 12 bytes, so the refusals below concern the format and not
    // the bitmap.
    const SmartPtr<Drawing::Bitmap> bitmap =
        makeBitmap(2, 2, 3, Drawing::ColorSpaceTypeRGB, std::vector<uint8_t>(12, 7));
    // If save throws nothing, messageOf gives "no exception", which lacks the phrase, so the check
    // fails then too.
    EXPECT_NE(messageOf([&] {
                  ImageWriter::save(*bitmap, fixture("x.gif"));
              }).find("cannot tell the image format"),
              std::string::npos);
    EXPECT_THROW(ImageWriter::encode(*bitmap, Drawing::ImageFormatBMP), Core::Exception);
}

TEST(ImageWriter, EmbedsTheProfileOfAnICCBitmap) {
    SmartPtr<Codecs::DecodedImage> source = ImageReader::open(fixture("rgb-icc.png"));
    // The later checks mean something only if this bitmap is in an ICC space, hence the assertion
    // that follows.
    const SmartPtr<Drawing::Bitmap> bitmap = source->getBitmap(0);
    ASSERT_EQ(bitmap->getColorSpaceType(), Drawing::ColorSpaceTypeICC);
    const Core::ByteArray profile = fileBytes(fixture("profile.icc"));
    for (Drawing::ImageFormat format :
         {Drawing::ImageFormatPNG, Drawing::ImageFormatJPEG, Drawing::ImageFormatTIFF}) {
        SCOPED_TRACE(format);
        SmartPtr<Codecs::DecodedImage> image =
            ImageReader::read(ImageWriter::encode(*bitmap, format));
        // Stops the test here, as the next line would go through a null pointer.
        ASSERT_FALSE(image->getEmbeddedProfile().isNull());
        EXPECT_EQ(image->getEmbeddedProfile()->getData(), profile);
        EXPECT_EQ(image->getColorSpace()->getType(), Drawing::ColorSpaceTypeICC);
        // JPEG is lossy, so its samples may differ from the source; PNG and TIFF must return them
        // exactly.
        if (format != Drawing::ImageFormatJPEG) {
            EXPECT_EQ(image->getFrameBitmap()->getData(), source->getFrameBitmap()->getData());
        }
    }
}

}  // namespace
