// Screen devices as proofs of the press: CMYK goes to RGB through the press profile when the
// device has colour management, by the library's formula otherwise.
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContext.h"

#include "cms/ColorManager.h"
#include "codecs/ImageReader.h"
#include "devices/svg/SvgOutputContext.h"
#if CMS_TESTS_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif

#include "CmsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using Core::SmartPtr;

SmartPtr<Cms::ColorManager> pressProof() {
    SmartPtr<Cms::ColorManager> proof = new Cms::ColorManager(
        Cms::Profile::sRGB(),
        Cms::TransformOptions{Cms::RenderingIntentRelativeColorimetric, true});
    proof->setCMYKSource(Cms::Profile::fromFile(CmsTests::kPressCMYK));
    return proof;
}

// A cyan square, and a CMYK photo pixel of the same ink beside it.
void drawCyan(const SmartPtr<Drawing::IOutputContext>& device) {
    Drawing::RenderContext context(device, Drawing::ImageFilter());
    context.startDocument();
    context.startPage(Drawing::SizeF(20, 10));
    context.setFill(new Drawing::SolidColorBrush(new Drawing::CMYKColor(1, 0, 0, 0)));
    context.drawRectangle(0, 0, 10, 10, 0, 0);
    const SmartPtr<Drawing::Bitmap> photo = new Drawing::Bitmap(
        1, 1, 4, Drawing::CMYKColor().getColorSpace(), Core::ByteArray{255, 0, 0, 0});
    context.drawImage(new Drawing::RAWImage(photo, false, true, 72, 72), 10, 0, 10, 10, 0);
    context.endPage();
    context.endDocument();
}

std::string hex(const Drawing::RGBColor& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.getR(), rgb.getG(), rgb.getB());
    return text;
}

TEST(DeviceProof, CMYKGoesThroughThePressProfile) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    const SmartPtr<Cms::ColorManager> proof = pressProof();
    const SmartPtr<Drawing::Color> expected =
        proof->convertColor(new Drawing::CMYKColor(1, 0, 0, 0));
    const auto& rgb = static_cast<const Drawing::RGBColor&>(*expected);
    // The formula's cyan is 00acef; a press cyan on screen is another colour.
    ASSERT_NE(hex(rgb), "#00acef");

    SmartPtr<Devices::SvgOutputContext> svg = new Devices::SvgOutputContext("");
    svg->setColorManagement(proof);
    drawCyan(svg);
    EXPECT_NE(svg->getPageTexts().at(0).find(hex(rgb)), std::string::npos);
    SmartPtr<Devices::SvgOutputContext> plain = new Devices::SvgOutputContext("");
    drawCyan(plain);
    EXPECT_NE(plain->getPageTexts().at(0).find("#00acef"), std::string::npos);

#if CMS_TESTS_HAVE_CAIRO
    const std::string folder = CmsTests::scratch("proof");
    SmartPtr<Devices::CairoOutputContext> cairo =
        new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG, folder);
    cairo->setColorManagement(proof);
    drawCyan(cairo);
    const Core::ByteArray bgra =
        Codecs::ImageReader::open(folder + "/page-0001.png")->getBGRAImage();
    const std::size_t centre = (5 * 20 + 5) * 4;
    EXPECT_EQ(bgra[centre + 2], rgb.getR());
    EXPECT_EQ(bgra[centre + 1], rgb.getG());
    EXPECT_EQ(bgra[centre], rgb.getB());
    // The photo's pixel went through the press's 8-bit transform: within one of the colour.
    const std::size_t photoCentre = (5 * 20 + 15) * 4;
    EXPECT_NEAR(bgra[photoCentre + 2], rgb.getR(), 1);
    EXPECT_NEAR(bgra[photoCentre + 1], rgb.getG(), 1);
    EXPECT_NEAR(bgra[photoCentre], rgb.getB(), 1);
#endif
}

}  // namespace
