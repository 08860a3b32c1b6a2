// The README's colour-management example, held exactly as the README shows it (ReadmeTest
// checks it); after it, the function draws a page of the job it sets up.
#include "drawing/DrawingM.h"

#include "ReadmeExamples.h"
#include "cms/ColorManager.h"
#include "codecs/ImageReader.h"
#include "devices/pdf/PdfOutputContext.h"

using namespace Drawing;

// The examples keep the README's layout.
// clang-format off
namespace ReadmeExamples {

void colorManagedJob() {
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
    page->startDocument();
    page->startPage(SizeF(595, 842));
    page->drawImage(photo, 50, 50, 300, 200, 0);
    page->setFill(new SolidColorBrush(new RGBColor(16, 50, 120)));
    page->setFont(new Font("DejaVu Sans", 14));
    page->drawText("Printed for the press", 21, 50, 300, 0, false);
    page->drawImage(new RAWImage(cmyk, false, false, 72, 72), 50, 400, 100, 60, 0);
    page->endPage();
    page->endDocument();
}

}  // namespace ReadmeExamples
// clang-format on
