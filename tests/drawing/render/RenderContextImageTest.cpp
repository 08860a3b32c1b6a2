// Images, 3D and media objects on the render context: the image filter's conversion and
// resampling, frame selection around the device call, and the shade rectangle of an opacity
// scale.
#include "core/Exception.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"

#include "tests/drawing/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::ColorSpaceType;
using Drawing::Image;
using Drawing::ImageFilter;
using Drawing::RAWImage;
using Drawing::ScaleOpacityRenderContextScope;
using RenderTest::concat;
using RenderTest::defaultPush;
using RenderTest::FrameImage;
using RenderTest::Rig;

using Lines = std::vector<std::string>;

ImageFilter filterOf(ImageFilter::Type type, float resolution = -1) {
    ImageFilter filter(type);
    filter.resolution = resolution;
    return filter;
}

// Keeps the frame an image had selected while the device drew it.
class FrameWatchingDevice : public RecordingOutputContext {
public:
    int frameDuringDraw = -2;

    void drawImage(
        SmartPtr<Image> image, float x, float y, float width, float height, int frame) override {
        if (auto* frames = dynamic_cast<FrameImage*>(image.get())) {
            frameDuringDraw = frames->currentFrame;
        }
        RecordingOutputContext::drawImage(image, x, y, width, height, frame);
    }
};

// convertImage
// ============

TEST(ImageFilter, ConvertImageResamplesToTheTargetResolution) {
    SmartPtr<Image> source = RenderTest::rawImage(300, 200, 3, RenderTest::rgbSpace(), 300);
    SmartPtr<Image> result = filterOf(ImageFilter::NoConversion, 150).convertImage(source);
    ASSERT_NE(dynamic_cast<RAWImage*>(result.get()), nullptr);
    EXPECT_NE(result.get(), source.get());
    EXPECT_EQ(result->getSize().width, 150);
    EXPECT_EQ(result->getSize().height, 100);
    EXPECT_EQ(result->getHorizontalResolution(), 150);
    EXPECT_EQ(result->getVerticalResolution(), 150);
    EXPECT_EQ(source->getSize().width, 300);
    EXPECT_EQ(source->getHorizontalResolution(), 300);
}

TEST(ImageFilter, ConvertImageTruncatesEachAxisByItsOwnResolution) {
    SmartPtr<Image> source = new RAWImage(new Drawing::Bitmap(100, 90, 1, RenderTest::graySpace()),
                                          false, false, 72, 96);
    SmartPtr<Image> result = filterOf(ImageFilter::ConvertToGrayscale, 50).convertImage(source);
    // 100 x 50 / 72 = 69.4 and 90 x 50 / 96 = 46.9, both cut toward zero.
    EXPECT_EQ(result->getSize().width, 69);
    EXPECT_EQ(result->getSize().height, 46);
}

TEST(ImageFilter, ConvertImageChoosesTheConversionByAlpha) {
    struct Case {
        const char* name;
        ImageFilter::Type type;
        int channels;
        SmartPtr<Drawing::ColorSpace> space;
        ColorSpaceType expectedType;
        unsigned int expectedChannels;
    };
    const Case kCases[] = {
        {"rgb to gray", ImageFilter::ConvertToGrayscale, 3, RenderTest::rgbSpace(),
         Drawing::ColorSpaceTypeGrayScale, 1},
        {"rgba to gray with alpha", ImageFilter::ConvertToGrayscale, 4, RenderTest::rgbSpace(),
         Drawing::ColorSpaceTypeGrayScale, 2},
        {"cmyk to rgb", ImageFilter::ConvertToRGB, 4, RenderTest::cmykSpace(),
         Drawing::ColorSpaceTypeRGB, 3},
        {"rgba stays rgba", ImageFilter::ConvertToRGB, 4, RenderTest::rgbSpace(),
         Drawing::ColorSpaceTypeRGB, 4},
        {"rgb to cmyk", ImageFilter::ConvertToCMYK, 3, RenderTest::rgbSpace(),
         Drawing::ColorSpaceTypeCMYK, 4},
        {"rgba to cmyk with alpha", ImageFilter::ConvertToCMYK, 4, RenderTest::rgbSpace(),
         Drawing::ColorSpaceTypeCMYK, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Image> source =
            new RAWImage(new Drawing::Bitmap(3, 2, c.channels, c.space), true, true, 96, 120);
        SmartPtr<Image> result = ImageFilter(c.type).convertImage(source);
        auto* raw = dynamic_cast<RAWImage*>(result.get());
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->getColorSpace()->getType(), c.expectedType);
        SmartPtr<Drawing::Bitmap> bitmap = raw->getBitmap(0);
        EXPECT_EQ(bitmap->getChannelCount(), c.expectedChannels);
        EXPECT_EQ(raw->getSize().width, 3);
        // The source's flags and resolutions carry over when nothing is resampled.
        EXPECT_TRUE(raw->getMinIsWhite());
        EXPECT_TRUE(raw->getAlphaMinIsTransparent());
        EXPECT_EQ(raw->getHorizontalResolution(), 96);
        EXPECT_EQ(raw->getVerticalResolution(), 120);
    }
}

TEST(ImageFilter, ConvertImagePassesOnTheFailuresOfTheBitmapConversions) {
    // Spot-colour pixels have no RGB form.
    SmartPtr<Image> source = new RAWImage(
        new Drawing::Bitmap(2, 2, 1, new Drawing::SpotColorSpace(), Core::ByteArray(4)), false,
        false, 72, 72);
    Rig rig{ImageFilter(ImageFilter::ConvertToRGB)};
    EXPECT_THROW(rig.context->drawImage(source, 0, 0, 1, 1, 0), Core::UnreacheableCodeException);
    EXPECT_TRUE(rig.device->calls().empty());
}

TEST(ImageFilter, ConvertImageWithTheDefaultFilterReturnsTheImageItself) {
    SmartPtr<Image> source = RenderTest::rawImage(2, 2);
    EXPECT_EQ(ImageFilter().convertImage(source).get(), source.get());
    EXPECT_TRUE(ImageFilter().convertImage(nullptr).isNull());
    EXPECT_THROW(ImageFilter(ImageFilter::ConvertToRGB).convertImage(nullptr),
                 Core::NullPointerException);
    // Any other filter makes a new image, also one that changes nothing.
    SmartPtr<Image> same = filterOf(ImageFilter::ConvertToRGB).convertImage(source);
    EXPECT_NE(same.get(), source.get());
    EXPECT_NE(dynamic_cast<RAWImage*>(same.get()), nullptr);
}

TEST(ImageFilter, ConvertImageRefusesSizesItCannotCompute) {
    struct Case {
        const char* name;
        int width;
        float sourceDpi;
        float targetDpi;
    };
    const Case kCases[] = {
        {"source resolution 0", 100, 0, 150},    {"negative source resolution", 100, -72, 150},
        {"target resolution 0", 100, 72, 0},     {"negative target resolution", 100, 72, -5},
        {"target below one pixel", 10, 300, 20}, {"target beyond 32 bits", 100000, 1, 1e6f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<Image> source =
            new RAWImage(new Drawing::Bitmap(c.width, 1, 3, RenderTest::rgbSpace()), false, false,
                         c.sourceDpi, c.sourceDpi);
        try {
            filterOf(ImageFilter::NoConversion, c.targetDpi).convertImage(source);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            EXPECT_EQ(e.getSourceName().toUTF8(), "ImageFilter");
            EXPECT_FALSE(e.getMessage().empty());
        }
    }
    // Without resampling a source resolution of 0 is only passed on.
    SmartPtr<Image> zero =
        new RAWImage(new Drawing::Bitmap(2, 2, 3, RenderTest::rgbSpace()), false, false, 0, 0);
    EXPECT_EQ(filterOf(ImageFilter::ConvertToCMYK).convertImage(zero)->getHorizontalResolution(),
              0);
}

TEST(ImageFilter, ConvertImageWithAnUnknownTypeThrows) {
    ImageFilter filter;
    filter.type = static_cast<ImageFilter::Type>(9);
    try {
        filter.convertImage(RenderTest::rawImage(1, 1));
        ADD_FAILURE() << "no exception";
    } catch (const Core::UnreacheableCodeException& e) {
        EXPECT_EQ(e.getSourceName().toUTF8(), "ImageFilter");
    }
}

// drawImage
// =========

TEST(RenderContextImage, DefaultFilterHandsTheCallersImageWithItsFrameSelectedForTheCall) {
    SmartPtr<FrameWatchingDevice> device = new FrameWatchingDevice();
    Drawing::RenderContext context(device, ImageFilter());
    device->clear();
    SmartPtr<FrameImage> image = new FrameImage(4, 3);
    context.drawImage(image, 1, 2, 40, 30, 3);
    EXPECT_EQ(device->calls(), concat(defaultPush(), {"drawImage(image(4x3), 1, 2, 40, 30, 3)"}));
    ASSERT_EQ(device->images.size(), 1u);
    EXPECT_EQ(device->images[0].get(), image.get());
    EXPECT_EQ(device->frameDuringDraw, 3);
    EXPECT_EQ(image->events, (Lines{"setCurrentFrame(3)", "resetCurrentFrame()"}));
}

TEST(RenderContextImage, OpacityScaleAddsAWhiteShadeOverTheImagesPixelArea) {
    Rig rig;
    ScaleOpacityRenderContextScope pale(rig.context, 0.5f, true);
    rig.context->drawImage(RenderTest::rawImage(30, 40), 5, 6, 300, 400, 0);
    EXPECT_EQ(rig.device->calls(),
              concat(defaultPush(), {"drawImage(image(30x40), 5, 6, 300, 400, 0)",
                                     "setFill(solid(opacity 0.5, rgb(255, 255, 255)))",
                                     "drawRectangle(5, 6, 30, 40, 0, 0)"}));
    // The shade's fill never becomes the context's: the next push sends the old one.
    EXPECT_TRUE(rig.context->getState().fill.isNull());
    rig.device->clear();
    rig.context->drawLine(0, 0, 1, 1);
    EXPECT_EQ(rig.device->calls()[2], "setFill(null)");
}

TEST(RenderContextImage, NoShadeWithinTheToleranceOfOne) {
    struct Case {
        float scale;
        bool shaded;
    };
    const Case kCases[] = {
        {1.0f, false}, {0.999995f, false}, {1.000005f, false}, {0.99998f, true}, {1.5f, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scale);
        Rig rig;
        ScaleOpacityRenderContextScope scope(rig.context, c.scale, true);
        rig.context->drawImage(RenderTest::rawImage(2, 2), 0, 0, 1, 1, 0);
        EXPECT_EQ(rig.device->calls().size(), c.shaded ? 8u : 6u);
    }
}

TEST(RenderContextImage, FrameSelectionEndsAlsoWhenTheDeviceThrows) {
    struct Case {
        const char* name;
        const char* operation;
        int occurrence;
    };
    // The second setFill is the shade's white fill, after the image.
    const Case kCases[] = {
        {"image", "drawImage", 1}, {"shade fill", "setFill", 2}, {"shade", "drawRectangle", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ScaleOpacityRenderContextScope pale(rig.context, 0.5f, true);
        SmartPtr<FrameImage> image = new FrameImage(2, 2);
        rig.device->failOn(c.operation, c.occurrence);
        EXPECT_THROW(rig.context->drawImage(image, 0, 0, 1, 1, 7), Core::Exception);
        EXPECT_EQ(image->events, (Lines{"setCurrentFrame(7)", "resetCurrentFrame()"}));
        // The context is still usable.
        rig.device->clear();
        rig.context->drawImage(image, 0, 0, 1, 1, 1);
        EXPECT_EQ(rig.device->calls().size(), 8u);
    }
}

TEST(RenderContextImage, NullImageThrowsFromTheConversionOrFromTheFrameSelection) {
    Rig plain;
    EXPECT_THROW(plain.context->drawImage(nullptr, 0, 0, 1, 1, 0), Core::NullPointerException);
    EXPECT_EQ(plain.device->calls(), defaultPush());
    Rig converting{ImageFilter(ImageFilter::ConvertToGrayscale)};
    EXPECT_THROW(converting.context->drawImage(nullptr, 0, 0, 1, 1, 0), Core::NullPointerException);
    EXPECT_TRUE(converting.device->calls().empty());
}

TEST(RenderContextImage, TheFilteredImageReachesTheDevice) {
    Rig rig{filterOf(ImageFilter::ConvertToCMYK, 36)};
    SmartPtr<Image> source = RenderTest::rawImage(8, 4, 4);
    rig.context->drawImage(source, 0, 0, 8, 4, 0);
    ASSERT_EQ(rig.device->images.size(), 1u);
    SmartPtr<Image> drawn = rig.device->images[0];
    EXPECT_NE(drawn.get(), source.get());
    EXPECT_EQ(drawn->getColorSpace()->getType(), Drawing::ColorSpaceTypeCMYK);
    EXPECT_TRUE(drawn->hasAlpha());
    EXPECT_EQ(rig.device->drawingCalls(), (Lines{"drawImage(image(4x2), 0, 0, 8, 4, 0)"}));
}

TEST(RenderContextImage, ObjectsAreShadedOverTheirPreviewsPixelArea) {
    SmartPtr<Image> preview = RenderTest::rawImage(7, 9);
    Rig rig;
    ScaleOpacityRenderContextScope pale(rig.context, 0.25f, true);
    rig.context->draw3DObject(new Drawing::Object3D(Core::ByteArray(), preview, "Day"), 1, 2, 70,
                              90);
    rig.context->drawMediaObject(
        new Drawing::MediaObject(Core::ByteArray(), preview, Drawing::MediaObject::ParameterList()),
        3, 4, 70, 90);
    const Lines shade = {"setFill(solid(opacity 0.25, rgb(255, 255, 255)))"};
    EXPECT_EQ(rig.device->calls(),
              concat(concat(defaultPush(), {"draw3DObject(object3d, 1, 2, 70, 90)", shade[0],
                                            "drawRectangle(1, 2, 7, 9, 0, 0)"}),
                     concat(defaultPush(), {"drawMediaObject(media, 3, 4, 70, 90)", shade[0],
                                            "drawRectangle(3, 4, 7, 9, 0, 0)"})));
}

TEST(RenderContextImage, ObjectsWithoutPreviewFailOnlyWhenAShadeIsNeeded) {
    Rig rig;
    rig.context->draw3DObject(nullptr, 0, 0, 1, 1);
    rig.context->drawMediaObject(
        new Drawing::MediaObject(Core::ByteArray(), nullptr, Drawing::MediaObject::ParameterList()),
        0, 0, 1, 1);
    EXPECT_EQ(rig.device->drawingCalls(),
              (Lines{"draw3DObject(null, 0, 0, 1, 1)", "drawMediaObject(media, 0, 0, 1, 1)"}));
    rig.device->clear();
    ScaleOpacityRenderContextScope pale(rig.context, 0.5f, true);
    EXPECT_THROW(rig.context->draw3DObject(nullptr, 0, 0, 1, 1), Core::NullPointerException);
    EXPECT_THROW(rig.context->draw3DObject(new Drawing::Object3D(Core::ByteArray(), nullptr, "Day"),
                                           0, 0, 1, 1),
                 Core::NullPointerException);
    // Each failed after its device call.
    EXPECT_EQ(rig.device->drawingCalls(),
              (Lines{"draw3DObject(null, 0, 0, 1, 1)", "draw3DObject(object3d, 0, 0, 1, 1)"}));
}

// Reaches the protected shade rectangle.
class ShadeProbe : public Drawing::RenderContext {
public:
    explicit ShadeProbe(const SmartPtr<Drawing::IOutputContext>& device)
        : Drawing::RenderContext(device, ImageFilter()) {}
    void shade() { drawShadeRectangle(1, 2, 3, 4); }
};

TEST(RenderContextImage, ShadeRectangleNeedsADevice) {
    ShadeProbe withoutDevice(nullptr);
    EXPECT_THROW(withoutDevice.shade(), Core::NullPointerException);
    // Over a device it sets the white fill alone, then the rectangle.
    SmartPtr<RecordingOutputContext> device = new RecordingOutputContext();
    ShadeProbe probe(device);
    device->clear();
    probe.shade();
    EXPECT_EQ(device->calls(), (Lines{"setFill(solid(opacity 1, rgb(255, 255, 255)))",
                                      "drawRectangle(1, 2, 3, 4, 0, 0)"}));
}

}  // namespace
