// Tests of GIF reading: the transparent index as alpha, frames composed as ImageMagick composes
// them, frames selected in any order, and refusal of bad files before giflib allocates.
#include "codecs/GifImage.h"

#include "core/Exception.h"
#include "drawing/raster/ImageFrameScope.h"

#include "CodecTestSupport.h"
#include "codecs/ImageReader.h"

#include <gtest/gtest.h>

namespace {

using Codecs::ImageReader;
using Core::SmartPtr;
using namespace CodecTests;

TEST(GifImage, TransparentIndexIsAlpha) {
    SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture("transparent.gif"));
    EXPECT_EQ(image->getFormat(), Drawing::ImageFormatGIF);
    EXPECT_EQ(image->getFrameCount(), 1);
    EXPECT_TRUE(image->hasAlpha());
    const Reference expected = reference("transparent.gif");
    EXPECT_EQ(maxDifference(image->getBGRAImage(), expected.rgba), 0);
    const Core::ByteArray alpha = image->getAlphaBitmap();
    EXPECT_NE(std::count(alpha.ptr(), alpha.ptr() + alpha.size(), 0), 0);
}

TEST(GifImage, FramesAreComposedInAnyOrder) {
    SmartPtr<Codecs::DecodedImage> image = ImageReader::open(fixture("frames.gif"));
    ASSERT_EQ(image->getFrameCount(), 3);
    SmartPtr<Drawing::Image> asImage(image.get());
    // Backwards and forwards: composition restarts when an earlier frame is asked for.
    for (int frame : {2, 0, 1, 2}) {
        SCOPED_TRACE(frame);
        Drawing::ImageFrameScope scope(asImage, frame);
        EXPECT_EQ(maxDifference(image->getBGRAImage(),
                                reference("frames.gif." + std::to_string(frame)).rgba),
                  0);
    }
}

TEST(GifImage, RefusesBadFilesBeforeDecoding) {
    const std::vector<uint8_t> good = readFile(fixture("frames.gif"));
    std::vector<uint8_t> huge = good;
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
    std::vector<uint8_t> badBlock = good;
    // The first block, after the global colour map of 2^(n + 1) entries.
    badBlock[13 + (3u << ((good[10] & 7) + 1))] = 0x99;
    struct Case {
        const char* name;
        Core::ByteArray bytes;
        const char* message;
    };
    const Case kCases[] = {
        {"signature", Core::ByteArray({'G', 'I', 'F', '8', '8', 'a'}),
         "not a GIF file: bad signature"},
        {"cut", Core::ByteArray(good.data(), good.size() / 2), "truncated GIF file after"},
        {"65535 x 65535", Core::ByteArray(huge.data(), huge.size()), "exceeds the pixel budget"},
        {"unknown block", Core::ByteArray(badBlock.data(), badBlock.size()), "unknown block 153"},
        {"no picture", Core::ByteArray({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}),
         "without a picture"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            ImageReader::read(c.bytes, "in.gif");
            ADD_FAILURE() << "opened";
        } catch (const Core::Exception& e) {
            EXPECT_NE(e.getMessage().toUTF8().find(c.message), std::string::npos)
                << e.getMessage().toUTF8();
        }
    }
}

}  // namespace
