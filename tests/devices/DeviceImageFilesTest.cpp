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
#include "devices/cairo/CairoOutputContext.h"
#endif

#include <gtest/gtest.h>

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

}  // namespace
