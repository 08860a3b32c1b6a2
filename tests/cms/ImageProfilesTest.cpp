// Images whose files say what their colours are: embedded profiles, and PNG's colour chunks.
#include "core/Exception.h"
#include "drawing/render/ImageFilter.h"

#include "CmsTestSupport.h"
#include "cms/ColorManager.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

namespace {

using Core::SmartPtr;

void putBig32(Core::ByteArray& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(static_cast<uint8_t>(value >> shift));
    }
}

// `png` with a chunk of `type` and 32-bit big-endian `values` put right after IHDR.
Core::ByteArray withChunk(const Core::ByteArray& png,
                          const char* type,
                          const std::vector<uint32_t>& values,
                          std::size_t byteCount = 0) {
    Core::ByteArray chunk;
    chunk.append(reinterpret_cast<const uint8_t*>(type), 4);
    if (byteCount == 1) {
        chunk.append(static_cast<uint8_t>(values[0]));
    } else {
        for (uint32_t v : values) {
            putBig32(chunk, v);
        }
    }
    Core::ByteArray result(png.ptr(), 33);  // signature and IHDR
    putBig32(result, static_cast<uint32_t>(chunk.size() - 4));
    result.append(chunk);
    putBig32(result, static_cast<uint32_t>(crc32(0, chunk.ptr(), static_cast<uInt>(chunk.size()))));
    result.append(png.ptr() + 33, png.size() - 33);
    return result;
}

TEST(PngColorChunks, BecomeTheImageProfile) {
    const SmartPtr<Drawing::Bitmap> gray = new Drawing::Bitmap(
        1, 1, 3, Drawing::RGBColor().getColorSpace(), Core::ByteArray{128, 128, 128});
    const Core::ByteArray png = Codecs::ImageWriter::encode(*gray, Drawing::ImageFormatPNG);
    const std::vector<uint32_t> srgbChromaticities = {31270, 32900, 64000, 33000,
                                                      30000, 60000, 15000, 6000};
    struct Case {
        const char* name;
        Core::ByteArray file;
        uint8_t inSRGB;  // the pixel once converted to sRGB
    };
    const Case kCases[] = {
        // Linear light 0.5 is sRGB 0.735.
        {"gAMA 1.0 and cHRM",
         withChunk(withChunk(png, "gAMA", {100000}), "cHRM", srgbChromaticities), 188},
        {"gAMA 1.0 alone", withChunk(png, "gAMA", {100000}), 188},
        {"sRGB", withChunk(png, "sRGB", {0}, 1), 128},
    };
    Cms::ColorManager toScreen(Cms::Profile::sRGB(), Cms::TransformOptions{});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SmartPtr<Codecs::DecodedImage> image = Codecs::ImageReader::read(c.file, c.name);
        const SmartPtr<Drawing::Bitmap> bitmap = image->getBitmap(0);
        ASSERT_EQ(bitmap->getColorSpaceType(), Drawing::ColorSpaceTypeICC);
        const Core::ByteArray rgb = toScreen.convertBitmap(bitmap, true, false)->getData();
        EXPECT_NEAR(rgb[0], c.inSRGB, 1);
        EXPECT_EQ(rgb[0], rgb[2]);
    }
    // Without chunks the file is device RGB, as before.
    EXPECT_EQ(Codecs::ImageReader::read(png, "plain")->getBitmap(0)->getColorSpaceType(),
              Drawing::ColorSpaceTypeRGB);
}

// A photo that embeds its profile, as cameras write them: the profile survives writing and
// reading, the colour-managed filter converts from it, and the plain one no longer refuses it.
TEST(EmbeddedProfiles, JpegAndTiffKeepTheirProfileAndConvertFromIt) {
    CMS_REQUIRE_FILE(CmsTests::kAdobeRGB);
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Cms::Profile> adobe = Cms::Profile::fromFile(CmsTests::kAdobeRGB);
    const SmartPtr<Drawing::Bitmap> photo = new Drawing::Bitmap(
        2, 1, 3, adobe->toColorSpace(), Core::ByteArray{224, 172, 140, 30, 60, 200});
    Drawing::ImageFilter managed(Drawing::ImageFilter::ConvertToCMYK);
    const SmartPtr<Cms::ColorManager> manager =
        new Cms::ColorManager(Cms::Profile::fromFile(CmsTests::kPressCMYK),
                              Cms::TransformOptions{Cms::RenderingIntentPerceptual, true});
    managed.setColorManagement(manager);
    for (Drawing::ImageFormat format : {Drawing::ImageFormatJPEG, Drawing::ImageFormatTIFF}) {
        SCOPED_TRACE(static_cast<int>(format));
        const SmartPtr<Codecs::DecodedImage> image =
            Codecs::ImageReader::read(Codecs::ImageWriter::encode(*photo, format), "photo");
        const SmartPtr<Drawing::Bitmap> bitmap = image->getBitmap(0);
        ASSERT_EQ(bitmap->getColorSpaceType(), Drawing::ColorSpaceTypeICC);
        EXPECT_EQ(Cms::Profile::fromColorSpace(
                      static_cast<const Drawing::ICCColorSpace&>(*bitmap->getColorSpace()))
                      ->getKey(),
                  adobe->getKey());
        EXPECT_NO_THROW(
            Drawing::ImageFilter(Drawing::ImageFilter::ConvertToCMYK).convertImage(image));
        const SmartPtr<Drawing::Bitmap> cmyk = managed.convertImage(image)->getBitmap(0);
        EXPECT_EQ(cmyk->getColorSpaceType(), Drawing::ColorSpaceTypeCMYK);
        EXPECT_EQ(cmyk->getData(), manager->convertBitmap(bitmap, true, false)->getData());
    }
}

}  // namespace
