// The README's barcode example, held exactly as the README shows it (ReadmeTest checks it), in
// a function that gives it the render context and the ink the text around it has made.
#include "drawing/DrawingM.h"

#include "ReadmeExamples.h"
#include "barcodes/Encoder.h"
#include "barcodes/EncodingCache.h"

using namespace Drawing;
using namespace Barcodes;

// The examples keep the README's layout.
// clang-format off
namespace ReadmeExamples {

void barcodes(const Core::SmartPtr<RenderContext>& context,
              const Core::SmartPtr<SpotColorFunction>& inkFunction) {
    // README begin
    EncodeOptions options;
    options.moduleWidth = EncodeOptions::dotsToPoints(3, 600);  // three printer dots
    Symbol matrix = EncodingCache::shared().encode(SymbologyDataMatrix, "000042", options);
    matrix.draw(context, 480, 700);  // top left corner, in user space

    DrawOptions spot;
    spot.brush = new SolidColorBrush(new SpotColor("Postal Blue", 1, inkFunction));
    spot.pixelGrid = 300;          // a 300 dpi PNG device: edges on whole pixels, no grey seams
    spot.barWidthReduction = 0.1;  // print gain: every bar 0.1 pt narrower
    Encoder::encode(SymbologyIntelligentMail, "01234567094987654321-01234567891")
        .draw(context, 50, 220, spot);
    // README end
}

}  // namespace ReadmeExamples
// clang-format on
