// How the PDF device stores images that a filter converted from JPEG files: as JPEG again, at
// the quality the caller sets, unless lossless images are asked for; judged by poppler's
// pdfimages and pdftoppm and by qpdf.
#include "core/Exception.h"
#include "core/String.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "PdfTestSupport.h"
#include "codecs/EncodeOptions.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"
#include "devices/pdf/PdfOutputContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using Core::SmartPtr;
using namespace DeviceTests;

// Four quadrants (red, green, blue, yellow) with a soft gradient and a photo's grain, as a JPEG
// file's image.
SmartPtr<Drawing::Image> quadrantJpeg() {
    const int width = 160;
    const int height = 120;
    SmartPtr<Drawing::Bitmap> bitmap(
        new Drawing::Bitmap(width, height, 3, new Drawing::RGBColorSpace()));
    const uint8_t kQuadrants[4][3] = {{220, 30, 30}, {30, 180, 60}, {40, 60, 200}, {240, 220, 40}};
    uint32_t noise = 99;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>((noise >> 24) & 0x0F) - 8;
            Drawing::PixelRGB pixel;
            pixel.r = static_cast<uint8_t>(c[0] * (0.9 + 0.1 * x / width) + grain);
            pixel.g = static_cast<uint8_t>(c[1] + grain);
            pixel.b = static_cast<uint8_t>(c[2] * (0.9 + 0.1 * y / height) + grain);
            bitmap->setPixel(x, y, pixel);
        }
    }
    Codecs::EncodeOptions options;
    options.quality = 90;
    options.resolution = 72;
    return Codecs::ImageReader::read(Codecs::JpegEncoder::encode(*bitmap, options), "quadrants");
}

// The one image of the file as pdfimages lists it: "type width height color comp bpc enc".
std::string listedImage(const std::string& path) {
    int status = 0;
    std::istringstream lines(runCommand("pdfimages -list '" + path + "' 2>&1", status));
    std::string line;
    std::string found;
    int row = 0;
    while (std::getline(lines, line)) {
        if (++row <= 2) {
            continue;  // the heading and its rule
        }
        std::istringstream fields(line);
        std::string page, number, type, width, height, color, comp, bpc, enc;
        fields >> page >> number >> type >> width >> height >> color >> comp >> bpc >> enc;
        if (type == "image") {
            found += (found.empty() ? "" : "; ") + width + "x" + height + " " + color + " " + enc;
        }
    }
    return found;
}

std::string drawOnePage(const std::string& path,
                        const char* filterText,
                        const Devices::PdfImageOptions& options,
                        const SmartPtr<Drawing::Image>& image) {
    SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext(path);
    pdf->setImageOptions(options);
    SmartPtr<Drawing::RenderContext> context =
        new Drawing::RenderContext(pdf, Drawing::ImageFilter::parseStrict(filterText));
    context->startDocument();
    context->startPage(Drawing::SizeF(160, 120));
    context->drawImage(image, 0, 0, 160, 120, 0);
    context->endPage();
    context->endDocument();
    return path;
}

}  // namespace

TEST(PdfImageStorage, ConvertedJpegSourcesAreStoredAsJpegInTheirNewColours) {
    if (!haveTool("pdfimages") || !haveTool("pdftoppm") || !haveTool("qpdf")) {
        GTEST_SKIP() << "poppler-utils and qpdf are needed";
    }
    const std::string folder = freshFolder("pdf-image-storage");
    const SmartPtr<Drawing::Image> jpeg = quadrantJpeg();
    Devices::PdfImageOptions lossless;
    lossless.lossless = true;
    Devices::PdfImageOptions draft;
    draft.jpegQuality = 40;
    struct Case {
        const char* name;
        const char* filter;
        Devices::PdfImageOptions options;
        const char* listed;
    };
    // Lossless CMYK first: poppler's own reading of DeviceCMYK is what the JPEG forms are held
    // against.
    const Case kCases[] = {
        {"cmyk lossless", "convert-to-cmyk()", lossless, "160x120 cmyk image"},
        {"cmyk", "convert-to-cmyk()", Devices::PdfImageOptions(), "160x120 cmyk jpeg"},
        {"cmyk draft", "convert-to-cmyk()", draft, "160x120 cmyk jpeg"},
        {"cmyk resampled", "convert-to-cmyk();resample(36)", Devices::PdfImageOptions(),
         "80x60 cmyk jpeg"},
        {"unconverted", "", Devices::PdfImageOptions(), "160x120 rgb jpeg"},
        {"rgb", "convert-to-rgb()", Devices::PdfImageOptions(), "160x120 rgb jpeg"},
        {"gray", "convert-to-grayscale()", Devices::PdfImageOptions(), "160x120 gray jpeg"},
    };
    const int kCentres[4][2] = {{40, 30}, {120, 30}, {40, 90}, {120, 90}};
    int expectedRgb[4][3] = {{209, 30, 30}, {30, 180, 60}, {40, 60, 190}, {228, 220, 40}};
    int expectedCmyk[4][3] = {};
    std::uintmax_t losslessSize = 0;
    std::uintmax_t cmykSize = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string path =
            drawOnePage(folder + "/" + name + ".pdf", c.filter, c.options, jpeg);
        EXPECT_EQ(listedImage(path), c.listed);
        bool ok = false;
        const std::string check = qpdfCheck(path, ok);
        EXPECT_TRUE(ok) << check;
        const std::uintmax_t size = std::filesystem::file_size(path);
        if (name == "cmyk lossless") {
            losslessSize = size;
        } else if (name == "cmyk") {
            cmykSize = size;
            EXPECT_LT(cmykSize * 2, losslessSize);
        } else if (name == "cmyk draft") {
            EXPECT_LT(size, cmykSize);
        }
        // The quadrants keep their colours: an inverted CMYK JPEG would show them as their
        // complements.
        Raster page;
        ASSERT_TRUE(renderPage(path, 1, 72, page));
        for (int q = 0; q < 4; ++q) {
            const uint8_t* p = page.at(kCentres[q][0], kCentres[q][1]);
            if (name == "cmyk lossless") {
                for (int channel = 0; channel < 3; ++channel) {
                    expectedCmyk[q][channel] = p[channel];
                }
                continue;
            }
            int expected[3] = {expectedRgb[q][0], expectedRgb[q][1], expectedRgb[q][2]};
            if (name.rfind("cmyk", 0) == 0) {
                std::copy(expectedCmyk[q], expectedCmyk[q] + 3, expected);
            } else if (name == "gray") {
                const int gray = (expected[0] * 2 + expected[1] * 7 + expected[2]) / 10;
                expected[0] = expected[1] = expected[2] = gray;
            }
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(p[channel], expected[channel], 24)
                    << "quadrant " << q << " channel " << channel;
            }
        }
    }
}

TEST(PdfImageStorage, TheOptionsAreCheckedWhenSet) {
    Devices::PdfImageOptions options;
    std::ostringstream out;
    SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext(out);
    for (int quality : {0, 101, -5}) {
        options.jpegQuality = quality;
        EXPECT_THROW(pdf->setImageOptions(options), Core::Exception) << quality;
    }
    options.jpegQuality = 1;
    EXPECT_NO_THROW(pdf->setImageOptions(options));
    for (int level : {-1, 10}) {
        options.flateLevel = level;
        EXPECT_THROW(pdf->setImageOptions(options), Core::Exception) << level;
    }
}
