// The README's colour management example, held here exactly as the README shows it (the README
// test checks) and run on a photo saved by the codecs: the
// photo comes out in the press's CMYK and the job's PDF names the press as its output intent.
#include "cms/ColorManager.h"
#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"
#include "devices/pdf/PdfOutputContext.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/render/RenderContext.h"

#include "CmsTestSupport.h"
#include "TestPicture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Drawing;

TEST(ColorManagementExample, PhotoAndJobToThePress) {
    CMS_REQUIRE_FILE(CmsTests::kPressCMYK);
    Codecs::ImageWriter::save(*CmsTests::testPicture(), CmsTests::scratch("photo.jpg"));
    ASSERT_EQ(chdir(CmsTests::scratchFolder().c_str()), 0);
    // README begin
    Core::SmartPtr<Cms::Profile> press =
        Cms::Profile::fromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc");
    Core::SmartPtr<Cms::ColorManager> toPress = new Cms::ColorManager(
        press, Cms::TransformOptions{Cms::RenderingIntentPerceptual, /*blackPointCompensation=*/true});
    // One photo, from the profile it embeds (as sRGB when it has none), to the press's CMYK.
    Core::SmartPtr<Codecs::DecodedImage> photo = Codecs::ImageReader::open("photo.jpg");
    Core::SmartPtr<Bitmap> cmyk = toPress->convertBitmap(photo->getBitmap(0), true, false);
    // A whole job: everything drawn goes through the profile, which the PDF names as its intent.
    ImageFilter filter(ImageFilter::ConvertToCMYK);
    filter.setColorManagement(toPress);
    Core::SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext("letters.pdf");
    pdf->setOutputIntent(press->getBytes(), press->getDescription());
    Core::SmartPtr<RenderContext> page = new RenderContext(pdf, filter);
    // README end
    // A page to show it.
    page->startDocument();
    page->startPage(SizeF(200, 100));
    page->setFill(new SolidColorBrush(new RGBColor(224, 172, 140)));
    page->drawRectangle(10, 10, 80, 80, 0, 0);
    page->drawImage(photo, 100, 10, 90, 80, 0);
    page->endPage();
    page->endDocument();

    EXPECT_EQ(cmyk->getColorSpaceType(), ColorSpaceTypeCMYK);
    EXPECT_EQ(cmyk->getChannelCount(), 4u);
    EXPECT_EQ(CmsTests::run("qpdf --check letters.pdf >/dev/null && echo ok"), "ok\n");
    EXPECT_NE(CmsTests::run("pdfimages -list letters.pdf").find("cmyk"), std::string::npos);
    EXPECT_EQ(CmsTests::run("/usr/bin/python3 -c \"import pikepdf; "
                            "print(pikepdf.open('letters.pdf').Root.OutputIntents[0].S)\""),
              "/GTS_PDFX\n");
}

}  // namespace
