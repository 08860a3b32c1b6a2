// The C++ examples of the README, each between README markers exactly as the README shows it
// (ReadmeTest checks both ways), wrapped in a function that gives it what the text around it
// has already made: a page, a font, a customer list.
#include "ReadmeExamples.h"

#include "core/Log.h"
#include "drawing/DrawingM.h"
#include "drawing/raster/BitmapConversionAlgorithms.h"

#include "codecs/ImageReader.h"
#include "codecs/ImageWriter.h"
#include "devices/pdf/PdfOutputContext.h"
#include "fonts/TextShaper.h"

#include <cstdio>

using namespace Drawing;
using Core::SmartPtr;

// The examples keep the README's layout.
// clang-format off
namespace ReadmeExamples {

void usingIt() {
    // README begin
    // parseStrict throws on a typing error; parseFilter ignores unknown pieces with a warning.
    ImageFilter filter = ImageFilter::parseStrict("convert-to-cmyk()");
    Core::SmartPtr<RenderContext> page =
        new RenderContext(new Devices::PdfOutputContext("hello.pdf"), filter);
    page->startDocument();
    page->startPage(SizeF(595, 842));
    page->setFill(new SolidColorBrush(new RGBColor(200, 30, 30)));  // becomes CMYK
    page->drawRectangle(50, 50, 200, 100, 10, 10);                   // reaches the device as a path
    page->setFont(new Font("DejaVu Sans", 24));
    page->drawText("Hello", 5, 60, 200, 0, false);                   // in the fill
    page->endPage();
    page->endDocument();
    // README end
}

void rightAlign(const SmartPtr<RenderContext>& page) {
    // README begin
    const Core::SmartPtr<Fonts::TextShaper>& shaper = Fonts::TextShaper::shared();
    Core::SmartPtr<Drawing::Font> font = new Drawing::Font("DejaVu Sans", false, false, 10);
    const Core::String amount = "1,234.56";
    const double width = shaper->shape(amount, *font)->getWidth();
    page->setFont(font);
    page->setFill(new Drawing::SolidColorBrush(new Drawing::RGBColor(0, 0, 0)));
    page->drawText(amount, amount.length(), static_cast<float>(500 - width), 700, 0, false);
    // README end
}

void imageFiles() {
    // README begin
    Core::SmartPtr<Codecs::DecodedImage> photo = Codecs::ImageReader::open("photo.jpg");
    // The decoded pixels, in device RGB even when the file embeds a profile.
    Core::SmartPtr<Bitmap> cmyk = BitmapConversionAlgorithms::convertToCMYK(photo->getFrameBitmap());
    const int width = static_cast<int>(photo->getSize().width * 300 / photo->getHorizontalResolution());
    const int height = static_cast<int>(photo->getSize().height * 300 / photo->getVerticalResolution());
    Core::SmartPtr<Bitmap> at300 =
        BitmapConversionAlgorithms::resample(cmyk, width, height, ResamplingBSpline);
    Core::SmartPtr<Bitmap> dithered =
        BitmapConversionAlgorithms::convertToMonochrome(at300, DitheringFloydSteinberg);
    Codecs::EncodeOptions options;
    options.resolution = 300;
    Codecs::ImageWriter::save(*at300, "photo-cmyk.tif", options);    // CMYK TIFF, Deflate
    Codecs::ImageWriter::save(*dithered, "photo-1bit.tif", options);  // one bit, CCITT G4
    // README end
}

void drawForm(RenderContext& page) {
    page.setFill(new SolidColorBrush(new RGBColor(16, 50, 120)));
    page.setFont(new Font("DejaVu Sans", 14));
    page.drawText("Northwind Letters", 17, 50, 60, 0, false);
}

void drawCustomer(RenderContext& page, const Customer& customer) {
    page.setFill(new SolidColorBrush(new RGBColor(0, 0, 0)));
    page.setFont(new Font("DejaVu Sans", 11));
    const Core::String name(customer.name.c_str());
    page.drawText(name, name.length(), 56, 176, 0, false);
}

void variableData(const SmartPtr<RenderContext>& page, const std::vector<Customer>& customers) {
    // README begin
    page->enableVDP(VDPFlagNone);             // takes effect at the next startPage
    for (const Customer& customer : customers) {
        page->startPage(SizeF(595, 842));
        {
            VDPContextScope form(page, VDPSwitchStatic);   // the letterhead, rules, body text
            drawForm(*page);
        }
        {
            VDPContextScope data(page, VDPSwitchDynamic);  // name, address, amounts
            drawCustomer(*page, customer);
        }
        page->endPage();
    }
    // README end
}

void pdfOutput(const Core::ByteArray& profileBytes,
               const SmartPtr<BookmarkNode>& chapter,
               const ImageFilter& filter) {
    // README begin
    SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext("letters.pdf");
    pdf->setOutputIntent(profileBytes, "Coated press, 60 lpc");    // optional, for PDF/X workflows
    pdf->addBookmark(chapter);                               // outline entries (BookmarkNode)
    Core::SmartPtr<RenderContext> page = new RenderContext(pdf, filter);
    page->setProperty(DrawingProperty("Title", "Spring letters"));  // Info and XMP metadata
    page->startDocument();
    page->startPage(SizeF(595, 842));
    page->setFill(new SolidColorBrush(new CMYKColor(0, 0, 0, 1)));
    page->setFont(new Font("DejaVu Sans", 12));
    page->drawText("Dear reader,", 12, 50, 100, 0, false);
    page->endPage();
    page->endDocument();
    // README end
}

void drawLetter(RenderContext& page, const Letter& letter) {
    page.startPage(SizeF(595, 842));
    page.setFill(new SolidColorBrush(new RGBColor(20, 40, 120)));
    page.setFont(new Font("DejaVu Sans", 12));
    page.drawText(letter.recipientId, -1, 50, 100, 0, false);
    page.endPage();
}

void pdfX4() {
    // README begin
    Core::SmartPtr<Devices::PdfOutputContext> pdf = new Devices::PdfOutputContext("press.pdf");
    pdf->setConformance(Devices::PdfStandardX4);
    pdf->setOutputIntentFile("/usr/share/color/icc/ghostscript/ps_cmyk.icc", "Coated press");
    pdf->setBleed(9);                  // 9 points around the trimmed page
    pdf->setTrapped(false);
    Core::SmartPtr<RenderContext> page =
        new RenderContext(pdf, ImageFilter(ImageFilter::ConvertToCMYK));
    // README end
    page->startDocument();
    drawLetter(*page, Letter{"Press proof", ""});
    page->endDocument();
}

void pdfVt1(const SmartPtr<Devices::PdfOutputContext>& pdf,
            const std::string& cmykProfile,
            const std::vector<Letter>& letters) {
    // README begin
    pdf->setConformance(Devices::PdfStandardVT1);
    pdf->setOutputIntentFile(cmykProfile, "Coated press");
    Core::SmartPtr<RenderContext> context =
        new RenderContext(pdf, ImageFilter(ImageFilter::ConvertToCMYK));
    context->enableVDP(VDPFlagNone);
    context->startDocument();
    for (const Letter& letter : letters) {
        Core::SmartPtr<MetaDocumentPart> record = new MetaDocumentPart(letter.recipientId);
        record->addValue("PostalCode", letter.postcode);     // DPM entries, for sorting
        context->addMetadata(record);                        // or pdf->beginRecord(id, {...})
        drawLetter(*context, letter);                        // the letter's pages
        context->addMetadata(new MetaDocumentPart());        // or pdf->endRecord()
    }
    context->endDocument();
    // README end
}

void pdfA2b(const SmartPtr<Devices::PdfOutputContext>& pdf) {
    // README begin
    pdf->setConformance(Devices::PdfStandardA2b);
    pdf->setOutputIntentFile("/usr/share/color/icc/sRGB.icc", "sRGB");
    Core::SmartPtr<RenderContext> page =
        new RenderContext(pdf, ImageFilter(ImageFilter::ConvertToRGB));
    // README end
    page->startDocument();
    drawLetter(*page, Letter{"Statement", ""});
    page->endDocument();
}

void pdfA3b(const SmartPtr<Devices::PdfOutputContext>& pdf) {
    // README begin
    pdf->setConformance(Devices::PdfStandardA3b);
    pdf->setOutputIntentFile("/usr/share/color/icc/sRGB.icc", "sRGB");
    pdf->setMaxAttachmentSize(16 << 20);                     // 64 MiB unless set
    pdf->attachFile("invoice.xml", "text/xml", "Invoice data", Devices::PdfRelationshipAlternative);
    // README end
    Core::SmartPtr<RenderContext> page =
        new RenderContext(pdf, ImageFilter(ImageFilter::ConvertToRGB));
    page->startDocument();
    drawLetter(*page, Letter{"Invoice", ""});
    page->endDocument();
}

void logSink() {
    // README begin
    Core::Log::setSink([](Core::Log::Level level, const Core::String& line) {
        static const char* const kNames[] = {"info", "warning", "error"};
        std::fprintf(stderr, "[letters] %s: %s\n", kNames[level], line.toUTF8().c_str());
    });
    Core::Log::setMinimumLevel(Core::Log::LevelInfo);  // informational lines too
    // README end
}

}  // namespace ReadmeExamples
// clang-format on
