// Barcodes: symbols encoded once (through the shared encoding cache) and drawn as vector
// shapes on a render context.
#include "Bindings.h"
#include "LockedRenderContext.h"

#ifdef DRAWINGM_PYTHON_HAVE_BARCODES
#include "drawing/paint/Brush.h"

#include "barcodes/DrawOptions.h"
#include "barcodes/EncodeOptions.h"
#include "barcodes/EncodingCache.h"
#include "barcodes/Symbol.h"
#include "barcodes/Symbology.h"
#endif

namespace DrawingPython {

#ifdef DRAWINGM_PYTHON_HAVE_BARCODES
namespace {

using namespace Barcodes;

void bindSymbologies(py::module_& m) {
    py::enum_<Symbology> symbologies(m, "Symbology", "The barcode symbologies.");
    const std::pair<const char*, Symbology> kNames[] = {
        {"CODE128", SymbologyCode128},
        {"GS1_128", SymbologyGS1_128},
        {"CODE39", SymbologyCode39},
        {"INTERLEAVED_2_OF_5", SymbologyInterleaved2of5},
        {"EAN13", SymbologyEAN13},
        {"EAN8", SymbologyEAN8},
        {"UPCA", SymbologyUPCA},
        {"UPCE", SymbologyUPCE},
        {"QR_CODE", SymbologyQRCode},
        {"DATA_MATRIX", SymbologyDataMatrix},
        {"PDF417", SymbologyPDF417},
        {"AZTEC", SymbologyAztec},
        {"INTELLIGENT_MAIL", SymbologyIntelligentMail},
        {"ROYAL_MAIL_4STATE", SymbologyRoyalMail4State},
        {"MAILMARK", SymbologyMailmark},
        {"AUSTRALIA_POST", SymbologyAustraliaPost},
        {"KIX", SymbologyKIX},
        {"POSTNET", SymbologyPOSTNET},
        {"PLANET", SymbologyPLANET},
    };
    static_assert(sizeof kNames / sizeof kNames[0] == kSymbologyCount, "every symbology");
    for (const auto& entry : kNames) {
        symbologies.value(entry.first, entry.second);
    }
    py::enum_<CheckDigit>(m, "CheckDigit")
        .value("AUTO", CheckDigitAuto)
        .value("ADD", CheckDigitAdd)
        .value("VERIFY", CheckDigitVerify);
    py::enum_<DrawMode>(m, "BarcodeDrawMode")
        .value("PATH", DrawModePath)
        .value("RECTANGLES", DrawModeRectangles);
}

void bindSymbol(py::module_& m) {
    py::class_<Symbol>(m, "Barcode",
                       "An encoded symbol: dark rectangles in points from its top left corner.")
        .def_property_readonly("symbology", &Symbol::getSymbology)
        .def_property_readonly("width", &Symbol::getWidth)
        .def_property_readonly("height", &Symbol::getHeight)
        .def_property_readonly("module_width", &Symbol::getModuleWidth)
        .def_property_readonly("rows", &Symbol::getRows)
        .def_property_readonly("columns", &Symbol::getColumns)
        .def_property_readonly(
            "bars",
            [](const Symbol& s) {
                py::list bars;
                for (const SymbolBar& bar : s.getBars()) {
                    bars.append(Drawing::RectF(bar.x, bar.y, bar.width, bar.height));
                }
                return bars;
            },
            "The dark rectangles, as Rects.")
        .def("to_path", &Symbol::toPath, py::arg("x") = 0.0f, py::arg("y") = 0.0f,
             "The rectangles as one path, for the even-odd rule.")
        .def(
            "draw",
            [](const Symbol& s, const Context& page, float x, float y,
               const Core::SmartPtr<Drawing::Brush>& brush,
               const Core::SmartPtr<Drawing::Brush>& background, DrawMode mode, float pixel_grid,
               bool dynamic_layer) {
                if (page.isNull()) {
                    throw py::type_error("draw needs a RenderContext, not None");
                }
                DrawOptions options;
                options.brush = brush;
                options.background = background;
                options.mode = mode;
                options.pixelGrid = pixel_grid;
                options.dynamicLayer = dynamic_layer;
                unlocked(*page, [&](Drawing::RenderContext&) { s.draw(page, x, y, options); });
            },
            py::arg("context"), py::arg("x"), py::arg("y"), py::arg("brush") = nullptr,
            py::arg("background") = nullptr, py::arg("mode") = DrawModePath,
            py::arg("pixel_grid") = 0.0f, py::arg("dynamic_layer") = true,
            "Draws the symbol with its top left corner at (x, y); black unless a brush is "
            "given. In variable-data mode it goes to the dynamic layer unless told otherwise.");

    m.def(
        "barcode",
        [](Symbology symbology, const std::string& data, float module_width, float height,
           float quiet_zone, bool show_text, int error_correction, int symbol_size,
           CheckDigit check_digit, bool gs1) {
            EncodeOptions options;
            options.moduleWidth = module_width;
            options.height = height;
            options.quietZone = quiet_zone;
            options.showText = show_text;
            options.errorCorrection = error_correction;
            options.symbolSize = symbol_size;
            options.checkDigit = check_digit;
            options.gs1 = gs1;
            py::gil_scoped_release released;
            return EncodingCache::shared().encode(symbology, data, options);
        },
        py::arg("symbology"), py::arg("data"), py::arg("module_width") = 0.0f,
        py::arg("height") = 0.0f, py::arg("quiet_zone") = -1.0f, py::arg("show_text") = false,
        py::arg("error_correction") = -1, py::arg("symbol_size") = 0,
        py::arg("check_digit") = CheckDigitAuto, py::arg("gs1") = false,
        "The data encoded as a symbol (cached by symbology, data and options); data the "
        "symbology cannot take raises drawingm.Error saying why.");
    m.def(
        "set_barcode_cache_budget",
        [](std::size_t bytes) { EncodingCache::shared().setBudget(bytes); }, py::arg("bytes"),
        "The most bytes of encoded symbols kept (4 MiB unless set); 0 keeps none.");
    m.def(
        "barcode_cache_counters",
        []() {
            const EncodingCache& cache = EncodingCache::shared();
            const EncodingCache::Counters found = cache.getCounters();
            CacheCounters counters;
            counters.hits = found.hits;
            counters.misses = found.misses;
            counters.entries = found.entries;
            counters.bytes = found.bytes;
            counters.budget = cache.getBudget();
            return counters;
        },
        "The symbols barcode() encoded (misses) and found again (hits), process-wide.");
    m.def(
        "clear_barcode_cache", []() { EncodingCache::shared().clear(); },
        "Drops every symbol; the counters stay.");
}

}  // namespace
#endif

void bindBarcodes(py::module_& m) {
#ifdef DRAWINGM_PYTHON_HAVE_BARCODES
    bindSymbologies(m);
    bindSymbol(m);
    m.attr("HAVE_BARCODES") = true;
#else
    m.attr("HAVE_BARCODES") = false;
#endif
}

}  // namespace DrawingPython
