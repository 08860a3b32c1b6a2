// Links against the installed library, its devices, the barcodes, colour and layout modules and
// uses them as the README shows: a page drawn through a render context that converts to CMYK,
// with a paragraph, traced by the library's own debugging device, then the same page written by
// each installed device (SVG, Cairo PDF, our PDF) into the folder given (or "."), and one colour
// through the colour module.
#include "drawing/DrawingM.h"

#include "barcodes/Encoder.h"
#include "cms/ColorManager.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"
#include "layout/Paragraph.h"

#include <iostream>
#include <sstream>
#include <string>

using namespace Drawing;

namespace {

void drawPage(const Core::SmartPtr<IOutputContext>& device) {
    ImageFilter filter;
    ImageFilter::parseFilter(filter, "convert-to-cmyk()");
    Core::SmartPtr<RenderContext> page = new RenderContext(device, filter);
    page->startDocument();
    page->startPage(SizeF(595, 842));
    page->setFill(new SolidColorBrush(new RGBColor(200, 30, 30)));  // becomes CMYK
    page->drawRectangle(50, 50, 200, 100, 10, 10);  // rounded: reaches the device as a path
    Barcodes::Encoder::encode(Barcodes::SymbologyQRCode, "DrawingM").draw(page, 300, 50);
    Core::SmartPtr<Layout::Paragraph> terms = new Layout::Paragraph();
    terms->append(
        "Payment is due within thirty days of the invoice date.",
        Layout::TextStyle(Font("DejaVu Serif", 11), new SolidColorBrush(new RGBColor(0, 0, 0))));
    terms->layout(200)->draw(page, 50, 200);
    page->endPage();
    page->endDocument();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    std::ostringstream trace;
    drawPage(new TraceOutputContext(trace));
    std::cout << trace.str();
    if (trace.str().find("drawPath") == std::string::npos) {
        return 1;
    }
    drawPage(new Devices::SvgOutputContext(folder));
    drawPage(new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPDF,
                                             folder + "/consumer.pdf"));
    drawPage(new Devices::PdfOutputContext(folder + "/consumer-pdf.pdf"));
    // The colour module: device gray through the built-in gray profile to sRGB keeps white.
    Cms::ColorManager toScreen(Cms::Profile::sRGB(), Cms::TransformOptions());
    Core::SmartPtr<Color> white = toScreen.convertColor(new GrayScaleColor(255));
    return static_cast<RGBColor&>(*white).getR() == 255 ? 0 : 1;
}
