// Encodes fuzzed data as a fuzzed symbology with fuzzed options, then draws the symbol with
// fuzzed drawing options: bad input is refused with the library's exception; a symbol that is
// made has finite, positive rectangles inside its area and draws without any other failure.
#include "core/SmartPtr.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "FuzzSupport.h"
#include "barcodes/Encoder.h"
#include "tests/support/RecordingOutputContext.h"

#include <cmath>
#include <string>

namespace {

// Mostly ordinary sizes; byte 255 reads any float at all.
float size(Fuzz::Input& input, float scale) {
    const uint8_t pick = input.byte();
    return pick == 255 ? input.f32() : pick * scale;
}

Barcodes::EncodeOptions options(Fuzz::Input& input, uint8_t flags) {
    Barcodes::EncodeOptions o;
    o.showText = (flags & 1) != 0;
    o.gs1 = (flags & 2) != 0;
    o.encoding = (flags & 4) != 0 ? Barcodes::DataEncodingBinary : Barcodes::DataEncodingUTF8;
    o.checkDigit = static_cast<Barcodes::CheckDigit>(input.byte() % 4);
    o.shape = static_cast<Barcodes::DataMatrixShape>(input.byte() % 4);
    o.bearerBars = static_cast<Barcodes::BearerBars>(input.byte() % 4);
    o.bearerWidth = static_cast<int>(input.byte()) - 1;
    o.errorCorrection = static_cast<int>(input.byte()) - 2;
    o.symbolSize = static_cast<int>(input.byte()) - 1;
    o.mask = (flags & 128) != 0 ? static_cast<int>(input.byte()) - 1 : -1;
    o.moduleWidth = size(input, 0.02f);
    o.height = size(input, 0.5f);
    const uint8_t quiet = input.byte();
    o.quietZone = quiet == 255 ? input.f32() : static_cast<float>(quiet) - 2;
    if ((flags & 64) != 0) {
        o.addOn = input.shortBytes();
    }
    return o;
}

void checkSymbol(const Barcodes::Symbol& symbol) {
    FUZZ_CHECK(!symbol.isEmpty());
    FUZZ_CHECK(std::isfinite(symbol.getWidth()) && std::isfinite(symbol.getHeight()));
    for (const Barcodes::SymbolBar& bar : symbol.getBars()) {
        FUZZ_CHECK(std::isfinite(bar.x) && std::isfinite(bar.y));
        FUZZ_CHECK(bar.width > 0 && bar.height > 0);
        FUZZ_CHECK(bar.x >= 0 && bar.x + bar.width <= symbol.getWidth() * 1.0001f + 1e-3f);
        FUZZ_CHECK(bar.y >= 0 && bar.y + bar.height <= symbol.getHeight() * 1.0001f + 1e-3f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const auto symbology = static_cast<Barcodes::Symbology>(static_cast<int>(input.byte()) - 2);
    const uint8_t flags = input.byte();
    const Barcodes::EncodeOptions encodeOptions = options(input, flags);
    Barcodes::DrawOptions drawOptions;
    drawOptions.mode = static_cast<Barcodes::DrawMode>(input.byte() % 3);
    drawOptions.pixelGrid = (flags & 8) != 0 ? input.f32() : 0;
    drawOptions.barWidthReduction = (flags & 16) != 0 ? ::size(input, 0.01f) : 0;
    const bool rotate = (flags & 32) != 0;
    const std::string payload = input.rest();

    Fuzz::tolerateLibraryExceptions([&] {
        const Barcodes::Symbol symbol =
            Barcodes::Encoder::encode(symbology, payload, encodeOptions);
        checkSymbol(symbol);
        Core::SmartPtr<RecordingOutputContext> device(new RecordingOutputContext());
        Core::SmartPtr<Drawing::RenderContext> context(
            new Drawing::RenderContext(device, Drawing::ImageFilter()));
        context->addTranslateTransform(10.5f, 20.25f);
        if (rotate) {
            context->addRotateTransform(33);
        }
        symbol.draw(context, 0, 0, drawOptions);
    });
    return 0;
}
