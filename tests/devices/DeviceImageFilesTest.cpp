// The devices and image files: the SVG device embeds a JPEG file's bytes as they are and other
// images as compressed PNG; the Cairo device stores a JPEG file in its PDF unchanged.
#include "core/Encoder.h"
#include "drawing/color/Color.h"
#include "drawing/raster/RAWImage.h"

#include "DeviceTestSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"
#include "devices/svg/SvgOutputContext.h"

#ifdef DRAWING_TESTS_HAVE_CAIRO
#include "PngDecode.h"
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
#include "PdfTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"
#endif
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Core::SmartPtr;

// A smooth 64 x 48 RGB picture, as a JPEG file of the codecs' encoder.
Core::ByteArray jpegFile() {
    std::vector<uint8_t> bytes(64 * 48 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>((i / 3) % 64 * 4 + (i % 3) * 40);
    }
    const Drawing::Bitmap bitmap(64, 48, 3, Drawing::RGBColor().getColorSpace(),
                                 Core::ByteArray(bytes.data(), bytes.size()));
    return Codecs::JpegEncoder::encode(bitmap);
}

template <class Device>
void drawOnePage(Device& device, const SmartPtr<Drawing::Image>& image) {
    device.startDocument();
    device.startPage(Drawing::SizeF(200, 200));
    device.drawImage(image, 10, 10, 64, 48, 0);
    device.endPage();
    device.endDocument();
}

TEST(DeviceImageFiles, SvgEmbedsJpegFilesAsTheyAreAndTheRestAsPng) {
    const Core::ByteArray jpeg = jpegFile();
    const std::string folder = DeviceTests::freshFolder("image-files-svg");
    SmartPtr<Devices::SvgOutputContext> device(new Devices::SvgOutputContext(folder));
    drawOnePage(*device, SmartPtr<Drawing::Image>(Codecs::ImageReader::read(jpeg).get()));
    const std::string svg = DeviceTests::readFile(device->getWrittenFiles().at(0));
    EXPECT_NE(svg.find("data:image/jpeg;base64," +
                       Core::Encoder::encodeBase64(jpeg.ptr(), jpeg.size()).toUTF8() + "\""),
              std::string::npos);

    // Pixels in memory go in as PNG, much smaller than their raw bytes when they are flat.
    std::vector<uint8_t> flat(300 * 200 * 3, 90);
    SmartPtr<Drawing::Bitmap> bitmap(
        new Drawing::Bitmap(300, 200, 3, Drawing::RGBColor().getColorSpace(),
                            Core::ByteArray(flat.data(), flat.size())));
    SmartPtr<Devices::SvgOutputContext> second(new Devices::SvgOutputContext(folder, "flat"));
    drawOnePage(*second, new Drawing::RAWImage(bitmap, false, false, 72, 72));
    const std::string flatSvg = DeviceTests::readFile(second->getWrittenFiles().at(0));
    EXPECT_NE(flatSvg.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_LT(flatSvg.size(), 4000u);
}

#ifdef DRAWING_TESTS_HAVE_CAIRO
TEST(DeviceImageFiles, CairoPdfStoresJpegFilesAsTheyAre) {
    if (!DeviceTests::haveTool("pdfimages")) {
        GTEST_SKIP() << "pdfimages is not installed";
    }
    const std::string folder = DeviceTests::freshFolder("image-files-cairo");
    SmartPtr<Devices::CairoOutputContext> device(new Devices::CairoOutputContext(
        Devices::CairoOutputContext::OutputFormatPDF, folder + "/out.pdf"));
    drawOnePage(*device, SmartPtr<Drawing::Image>(Codecs::ImageReader::read(jpegFile()).get()));
    int status = 0;
    const std::string list =
        DeviceTests::runCommand("pdfimages -list " + folder + "/out.pdf", status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(list.find(" jpeg "), std::string::npos) << list;
}
#endif

// Three frames of 4 x 4 pixels: red, green (0, 160, 0) and blue.
const uint8_t kThreeFrameGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x04, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x00,
    0x00, 0x00, 0xA0, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x04, 0x0A,
    0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02, 0x0A,
    0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00, 0x01, 0x02, 0x05, 0x00, 0x21, 0xF9, 0x04, 0x04,
    0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x02,
    0x0A, 0x4C, 0x98, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x13, 0x26, 0x05, 0x00, 0x21, 0xF9, 0x04,
    0x04, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00,
    0x02, 0x0A, 0x94, 0x28, 0x51, 0xA2, 0x44, 0x89, 0x12, 0x25, 0x4A, 0x05, 0x00, 0x3B};

// Frames 0, 1 and 2 of the GIF side by side, 40 points each, from (10, 10), through `filter`.
void drawThreeFrames(const SmartPtr<Drawing::IOutputContext>& device,
                     const Drawing::ImageFilter& filter) {
    SmartPtr<Drawing::Image> gif(
        Codecs::ImageReader::read(Core::ByteArray(kThreeFrameGif, sizeof kThreeFrameGif)).get());
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(device, filter));
    context->startDocument();
    context->startPage(Drawing::SizeF(140, 60));
    for (int frame = 0; frame < 3; ++frame) {
        context->drawImage(gif, 10 + 40.0f * frame, 10, 40, 40, frame);
    }
    context->endPage();
    context->endDocument();
}

const int kFrameColours[3][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}};

// Each device shows the three frames in their colours.
void checkThreeFrames(const Drawing::ImageFilter& filter) {
    const std::string folder = DeviceTests::freshFolder("image-files-frames");
    SmartPtr<Devices::SvgOutputContext> svg(new Devices::SvgOutputContext(std::string()));
    drawThreeFrames(svg.get(), filter);
    std::set<std::string> pictures;
    const std::string& text = svg->getPageTexts().at(0);
    for (std::size_t at = text.find("data:image/"); at != std::string::npos;
         at = text.find("data:image/", at + 1)) {
        pictures.insert(text.substr(at, text.find('"', at) - at));
    }
    EXPECT_EQ(pictures.size(), 3u);
#ifdef DRAWING_TESTS_HAVE_CAIRO
    drawThreeFrames(
        new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG, folder),
        filter);
    DeviceTests::DecodedPng png;
    ASSERT_TRUE(DeviceTests::decodePng(folder + "/page-0001.png", png));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("Cairo frame " + std::to_string(frame));
        const uint8_t* pixel = png.at(30 + 40 * frame, 30);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pixel[c], kFrameColours[frame][c], 4);
        }
    }
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
    const std::string path = folder + "/frames.pdf";
    drawThreeFrames(new Devices::PdfOutputContext(path), filter);
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(path, 1, 72, raster));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("PDF frame " + std::to_string(frame));
        const uint8_t* pixel = raster.at(30 + 40 * frame, 30);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pixel[c], kFrameColours[frame][c], 4);
        }
    }
#endif
}

// issue 24: the devices kept converted images by hash key alone, which every frame of a file
// shares, so frames 1 and 2 drawn after frame 0 came out as frame 0; and a render context's
// filter converted whichever frame was selected before the frame asked for.
TEST(DeviceImageFiles, EveryDeviceDrawsTheFrameAskedFor) {
    if (!Codecs::ImageReader::canRead(Drawing::ImageFormatGIF)) {
        GTEST_SKIP() << "this build reads no GIF";
    }
    for (Drawing::ImageFilter::Type type :
         {Drawing::ImageFilter::NoConversion, Drawing::ImageFilter::ConvertToRGB}) {
        SCOPED_TRACE(type == Drawing::ImageFilter::NoConversion ? "unfiltered" : "filtered");
        checkThreeFrames(Drawing::ImageFilter(type));
    }
}

}  // namespace
