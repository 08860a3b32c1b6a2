// ReadmeExamples: the README's C++ examples as functions, so that the tests build and run them.
#ifndef TESTS_README_READMEEXAMPLES_H
#define TESTS_README_READMEEXAMPLES_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/paint/Brush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/text/Font.h"

#include "devices/pdf/PdfOutputContext.h"

#include <string>
#include <vector>

namespace ReadmeExamples {

/// Who the variable-data example writes to.
struct Customer {
    std::string name;
};

/// "Using it": writes hello.pdf in the current folder.
void usingIt();
/// "Text": right-aligns an amount on `page`.
void rightAlign(const Core::SmartPtr<Drawing::RenderContext>& page);
/// "Image files": reads photo.jpg, writes photo-cmyk.tif and photo-1bit.tif in the current
/// folder.
void imageFiles();
/// The form and the customer's block of the variable-data example.
void drawForm(Drawing::RenderContext& page);
void drawCustomer(Drawing::RenderContext& page, const Customer& customer);
/// "Variable-data mode": one page per customer on `page`.
void variableData(const Core::SmartPtr<Drawing::RenderContext>& page,
                  const std::vector<Customer>& customers);
/// "PDF output": writes letters.pdf in the current folder.
void pdfOutput(const Core::ByteArray& profileBytes,
               const Core::SmartPtr<Drawing::BookmarkNode>& chapter,
               const Drawing::ImageFilter& filter);
/// A recipient of the mailing example.
struct Letter {
    Core::String recipientId;
    Core::String postcode;
};
/// One page of `letter`.
void drawLetter(Drawing::RenderContext& page, const Letter& letter);
/// "PDF standards": writes press.pdf (PDF/X-4, one page) in the current folder.
void pdfX4();
/// "PDF standards": the mailing as PDF/VT-1 on `pdf`, one record per letter.
void pdfVt1(const Core::SmartPtr<Devices::PdfOutputContext>& pdf,
            const std::string& cmykProfile,
            const std::vector<Letter>& letters);
/// "PDF standards": one page of PDF/A-2b on `pdf`.
void pdfA2b(const Core::SmartPtr<Devices::PdfOutputContext>& pdf);
/// "PDF standards": one page of PDF/A-3b on `pdf` with invoice.xml of the current folder.
void pdfA3b(const Core::SmartPtr<Devices::PdfOutputContext>& pdf);
/// "Configuration and resources": installs a sink and asks for informational lines.
void logSink();

// The examples of the modules, built when the module is (DRAWING_README_HAVE_<MODULE>).

/// "Paragraphs": a justified German paragraph on `page`.
void justifiedParagraph(const Core::SmartPtr<Drawing::RenderContext>& page,
                        const Drawing::Font& body,
                        const Drawing::Font& bold,
                        const Core::SmartPtr<Drawing::Brush>& black);
/// "Colour management": reads photo.jpg and writes a page of letters.pdf through the press
/// profile, in the current folder.
void colorManagedJob();
/// "Barcodes": a Data Matrix and an Intelligent Mail barcode on `context`.
void barcodes(const Core::SmartPtr<Drawing::RenderContext>& context,
              const Core::SmartPtr<Drawing::SpotColorFunction>& inkFunction);

}  // namespace ReadmeExamples

#endif  // TESTS_README_READMEEXAMPLES_H
