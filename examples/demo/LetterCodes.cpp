// LetterCodes: the codes come from the shared encoding cache, as a variable-data job would take
// them: a reprinted letter is not encoded again.
#include "LetterCodes.h"

#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"

#include "barcodes/EncodingCache.h"

namespace Demo {

using Core::SmartPtr;

namespace {

float codePixelGrid = 0;

}  // namespace

void setLetterCodePixelGrid(float resolution) {
    codePixelGrid = resolution;
}

void drawLetterCodes(const SmartPtr<Drawing::RenderContext>& context,
                     const std::string& reference) {
    Barcodes::EncodingCache& cache = Barcodes::EncodingCache::shared();
    Barcodes::DrawOptions ink;
    ink.pixelGrid = codePixelGrid;

    // The postal code under the address: a mailer's tracking code ending in the reference and
    // a five-digit routing code.
    const Barcodes::Symbol postal =
        cache.encode(Barcodes::SymbologyIntelligentMail, "00270123456000" + reference + "-44101");
    postal.draw(context, 50, 220, ink);

    // The reference for insertion machines and returns, above the footer.
    Barcodes::EncodeOptions text;
    text.showText = true;
    text.height = 28;
    cache.encode(Barcodes::SymbologyCode128, reference, text).draw(context, 50, 720, ink);
    Barcodes::DrawOptions navy = ink;
    navy.brush = SmartPtr<Drawing::Brush>(
        new Drawing::SolidColorBrush(SmartPtr<Drawing::Color>(new Drawing::RGBColor(16, 50, 120))));
    const Barcodes::Symbol matrix = cache.encode(Barcodes::SymbologyDataMatrix, reference);
    matrix.draw(context, 545 - matrix.getWidth(), 770 - matrix.getHeight(), navy);
}

}  // namespace Demo
