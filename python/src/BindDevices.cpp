// Output devices: the PDF writer, SVG pages, Cairo's PDF and PNG, and the trace of calls. Each
// is used by one render context (one thread) at a time. Their calls first make the calls that
// render contexts recorded, so that a device is seen (and changed) after the pages drawn on it.
#include "drawing/document/BookmarkNode.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/TraceOutputContext.h"

#include "Bindings.h"

#ifdef DRAWINGM_PYTHON_HAVE_PDF
#include "devices/pdf/PdfAttachments.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfImages.h"
#include "devices/pdf/PdfOutputContext.h"
#endif
#ifdef DRAWINGM_PYTHON_HAVE_SVG
#include "devices/svg/SvgOutputContext.h"
#endif
#ifdef DRAWINGM_PYTHON_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif

#include <map>
#include <sstream>
#include <string>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

// Devices that write to a stream take it by reference; as the first base it is made before the
// device and ends after it.
struct StreamHolder {
    std::ostringstream stream;
};

class MemoryTrace : private StreamHolder, public TraceOutputContext {
public:
    explicit MemoryTrace(int outputType) : TraceOutputContext(stream, outputType) {}
    std::string text() const { return stream.str(); }
};

#ifdef DRAWINGM_PYTHON_HAVE_PDF
class MemoryPdf : private StreamHolder, public Devices::PdfOutputContext {
public:
    MemoryPdf() : Devices::PdfOutputContext(stream) {}
    std::string bytes() const { return stream.str(); }
};

void bindPdfStandards(
    py::module_& m,
    py::class_<Devices::PdfOutputContext, IOutputContext, SmartPtr<Devices::PdfOutputContext>>&
        pdf) {
    using Devices::PdfOutputContext;
    py::enum_<Devices::PdfStandard>(m, "PdfStandard")
        .value("NONE", Devices::PdfStandardNone)
        .value("X4", Devices::PdfStandardX4)
        .value("VT1", Devices::PdfStandardVT1)
        .value("A2B", Devices::PdfStandardA2b)
        .value("A3B", Devices::PdfStandardA3b);
    py::enum_<Devices::PdfRelationship>(m, "PdfRelationship")
        .value("SOURCE", Devices::PdfRelationshipSource)
        .value("DATA", Devices::PdfRelationshipData)
        .value("ALTERNATIVE", Devices::PdfRelationshipAlternative)
        .value("SUPPLEMENT", Devices::PdfRelationshipSupplement)
        .value("UNSPECIFIED", Devices::PdfRelationshipUnspecified);
    pdf.def_property("conformance", flushing(&PdfOutputContext::getConformance),
                     flushing(&PdfOutputContext::setConformance),
                     "The standard the document claims (PDF/X-4, PDF/VT-1, PDF/A-2b, PDF/A-3b); "
                     "set before the document starts, with an output intent.")
        .def("set_output_intent_file", flushing(&PdfOutputContext::setOutputIntentFile),
             py::arg("path"), py::arg("condition"),
             "The output intent read from an ICC profile file.")
        .def("set_bleed", flushing(&PdfOutputContext::setBleed), py::arg("points"),
             "Bleed around every page, 0 to 144 points; before the document starts.")
        .def("set_trapped", flushing(&PdfOutputContext::setTrapped), py::arg("trapped"))
        .def(
            "begin_record",
            [](PdfOutputContext& device, const Core::String& recipient,
               const std::map<std::string, Core::String>& metadata) {
                makeRecordedCalls();
                Devices::PdfRecordMetadata entries(metadata.begin(), metadata.end());
                device.beginRecord(recipient, entries);
            },
            py::arg("recipient"), py::arg("metadata") = std::map<std::string, Core::String>(),
            "Opens the record of a recipient (PDF/VT-1), between pages; see also record().")
        .def("end_record", flushing(&PdfOutputContext::endRecord))
        .def_property_readonly("record_count", flushing(&PdfOutputContext::getRecordCount))
        .def("attach_file", flushing(&PdfOutputContext::attachFile), py::arg("path"),
             py::arg("mime_type"), py::arg("description") = Core::String(),
             py::arg("relationship") = Devices::PdfRelationshipUnspecified,
             "Embeds a file (PDF/A-3b, or no standard), listed as an associated file.")
        .def("attach_data", flushing(&PdfOutputContext::attachData), py::arg("name"),
             py::arg("data"), py::arg("mime_type"), py::arg("description") = Core::String(),
             py::arg("relationship") = Devices::PdfRelationshipUnspecified);
}

void setImageOptions(Devices::PdfOutputContext& device,
                     int jpegQuality,
                     bool lossless,
                     int flateLevel) {
    makeRecordedCalls();
    Devices::PdfImageOptions options;
    options.jpegQuality = checkedRange(jpegQuality, 1, 100, "jpeg_quality");
    options.lossless = lossless;
    options.flateLevel = checkedRange(flateLevel, 0, 9, "flate_level");
    device.setImageOptions(options);
}

void bindPdf(py::module_& m) {
    using Devices::PdfOutputContext;
    py::class_<PdfOutputContext, IOutputContext, SmartPtr<PdfOutputContext>> pdf(
        m, "PdfDevice",
        "Print-grade PDF: colours keep their model (CMYK, spot inks as Separation spaces, ICC), "
        "fonts are embedded as subsets, each static layer is written once. Pages stream out "
        "as they end.");
    py::enum_<PdfOutputContext::AbandonedDocument>(
        m, "AbandonedDocument",
        "What a PdfDevice freed with its document still open does: KEEP finishes the file with "
        "the pages completed, REMOVE deletes it.")
        .value("KEEP", PdfOutputContext::AbandonedDocumentKeep)
        .value("REMOVE", PdfOutputContext::AbandonedDocumentRemove);
    pdf.def(py::init([](py::object path, int jpeg_quality, bool lossless, int flate_level,
                        PdfOutputContext::AbandonedDocument abandoned) {
                SmartPtr<PdfOutputContext> device;
                if (path.is_none()) {
                    device = new MemoryPdf();
                } else {
                    device = new PdfOutputContext(fsPath(path));
                }
                setImageOptions(*device, jpeg_quality, lossless, flate_level);
                device->setAbandonedDocument(abandoned);
                return device;
            }),
            py::arg("path") = py::none(), py::kw_only(), py::arg("jpeg_quality") = 92,
            py::arg("lossless") = false, py::arg("flate_level") = 4,
            py::arg("abandoned") = PdfOutputContext::AbandonedDocumentKeep,
            "Writes to the file at `path` (str or os.PathLike), or to memory without one "
            "(see `data`). Images converted from JPEG files are stored as JPEG at jpeg_quality "
            "(1 to 100), or every image losslessly with lossless=True, at flate_level (0 to 9). "
            "`abandoned` says what happens to a document the device is freed in.")
        .def("set_image_options", &setImageOptions, py::kw_only(), py::arg("jpeg_quality") = 92,
             py::arg("lossless") = false, py::arg("flate_level") = 4,
             "As the constructor's; before the document starts (later: from the next one).")
        .def("set_abandoned_document", flushing(&PdfOutputContext::setAbandonedDocument),
             py::arg("policy"),
             "What happens to a document the device is freed in, as the constructor's "
             "`abandoned`.")
        .def_property_readonly(
            "image_options",
            [](const PdfOutputContext& device) {
                const Devices::PdfImageOptions options = device.getImageOptions();
                py::dict values;
                values["jpeg_quality"] = options.jpegQuality;
                values["lossless"] = options.lossless;
                values["flate_level"] = options.flateLevel;
                return values;
            },
            "The image options as set_image_options takes them: "
            "{\"jpeg_quality\": 92, \"lossless\": False, \"flate_level\": 4} unless set.")
        .def_property_readonly("abandoned_document", &PdfOutputContext::getAbandonedDocument,
                               "What happens to a document the device is freed in.")
        .def_property_readonly(
            "data",
            [](const PdfOutputContext& device) {
                makeRecordedCalls();
                const auto* memory = dynamic_cast<const MemoryPdf*>(&device);
                if (memory == nullptr) {
                    throw py::value_error(
                        "this PdfDevice writes to a file; data is only kept "
                        "by a PdfDevice made without a path");
                }
                return py::bytes(memory->bytes());
            },
            "The PDF written so far, for a device made without a path.")
        .def("set_output_intent", flushing(&PdfOutputContext::setOutputIntent), py::arg("profile"),
             py::arg("condition"),
             "The output intent: the bytes of an ICC profile and the printing condition.")
        .def(
            "add_bookmark",
            [](PdfOutputContext& device, const SmartPtr<BookmarkNode>& root) {
                if (root.isNull()) {
                    throw py::type_error("add_bookmark needs a Bookmark, not None");
                }
                makeRecordedCalls();
                device.addBookmark(root);
            },
            py::arg("root"),
            "An outline entry and the entries below it, in the document's outline.")
        .def_property_readonly("page_count", flushing(&PdfOutputContext::getPageCount))
        .def_property_readonly("fragment_count", flushing(&PdfOutputContext::getFragmentCount))
        .def_property_readonly("placement_count", flushing(&PdfOutputContext::getPlacementCount))
        .def_property_readonly("image_count", flushing(&PdfOutputContext::getImageCount));
    bindPdfStandards(m, pdf);
}
#endif

#ifdef DRAWINGM_PYTHON_HAVE_SVG
void bindSvg(py::module_& m) {
    using Devices::SvgOutputContext;
    py::class_<SvgOutputContext, IOutputContext, SmartPtr<SvgOutputContext>>(
        m, "SvgDevice", "One SVG file per page, or the pages' texts in memory.")
        .def(py::init([](py::object folder, const std::string& prefix, bool embed_fonts) {
                 const std::string path = folder.is_none() ? std::string() : fsPath(folder);
                 SmartPtr<SvgOutputContext> device(new SvgOutputContext(path, prefix));
                 device->setFontEmbedding(embed_fonts);
                 return device;
             }),
             py::arg("folder") = py::none(), py::arg("prefix") = "page",
             py::arg("embed_fonts") = false,
             "Pages as files <prefix>-0001.svg ... in `folder`; without a folder their texts "
             "are kept (see `pages`).")
        .def_property_readonly("pages", flushing(&SvgOutputContext::getPageTexts))
        .def_property_readonly("files", flushing(&SvgOutputContext::getWrittenFiles))
        .def_property_readonly("fragment_count", flushing(&SvgOutputContext::getFragmentCount))
        .def_property_readonly("placement_count", flushing(&SvgOutputContext::getPlacementCount));
}
#endif

#ifdef DRAWINGM_PYTHON_HAVE_CAIRO
void bindCairo(py::module_& m) {
    using Devices::CairoOutputContext;
    py::class_<CairoOutputContext, IOutputContext, SmartPtr<CairoOutputContext>>(
        m, "CairoDevice", "Pages through Cairo: one PDF file, or a PNG file per page.")
        .def(
            py::init([](py::object target, const std::string& format, float resolution) {
                CairoOutputContext::OutputFormat kind;
                if (format == "pdf") {
                    kind = CairoOutputContext::OutputFormatPDF;
                } else if (format == "png") {
                    kind = CairoOutputContext::OutputFormatPNG;
                } else {
                    throw py::value_error("a Cairo device writes \"pdf\" or \"png\", not \"" +
                                          format + "\"");
                }
                if (!(resolution > 0 && resolution <= 2400)) {
                    throw py::value_error("a resolution is above 0 and at most 2,400 dpi");
                }
                const std::string path = fsPath(target);
                return SmartPtr<CairoOutputContext>(new CairoOutputContext(kind, path, resolution));
            }),
            py::arg("target"), py::arg("format") = "pdf", py::arg("resolution") = 72.0f,
            "PDF: `target` is the file. PNG: `target` is a folder that receives page-0001.png "
            "and so on at `resolution` pixels per inch.")
        .def_property_readonly("files", flushing(&CairoOutputContext::getWrittenFiles))
        .def_property_readonly("page_count", flushing(&CairoOutputContext::getPageCount))
        .def_property_readonly("fragment_count", flushing(&CairoOutputContext::getFragmentCount))
        .def_property_readonly("placement_count", flushing(&CairoOutputContext::getPlacementCount));
}
#endif

}  // namespace

void bindBookmarks(py::module_& m) {
    py::class_<BookmarkNode, SmartPtr<BookmarkNode>>(
        m, "Bookmark",
        "An outline entry leading to a point of a page (0 is the first page). An entry made with a "
        "parent is listed below it.")
        .def(py::init([](const Core::String& title, int page, float x, float y,
                         const SmartPtr<BookmarkNode>& parent, bool collapsed) {
                 if (page < 0) {
                     throw py::value_error("a bookmark's page is 0 or more");
                 }
                 return SmartPtr<BookmarkNode>(
                     new BookmarkNode(parent, title, page, x, y, 0, nullptr, collapsed));
             }),
             py::arg("title"), py::arg("page") = 0, py::arg("x") = 0.0f, py::arg("y") = 0.0f,
             py::arg("parent") = nullptr, py::arg("collapsed") = false,
             // The parent holds its children; a child kept from Python keeps the parent too.
             py::keep_alive<1, 6>())
        .def_readonly("title", &BookmarkNode::title)
        .def_property_readonly("page", &BookmarkNode::getPageIdx)
        .def_property_readonly("parent", &BookmarkNode::getParent)
        .def_readonly("children", &BookmarkNode::children);
}

void bindDevices(py::module_& m) {
    bindBookmarks(m);
    py::class_<IOutputContext, SmartPtr<IOutputContext>>(
        m, "Device", "Where a render context's calls go. Fragments of a device are Devices too.")
        .def_property_readonly("output_type", &IOutputContext::getOutputType)
        .def_property_readonly("hash_key", &IOutputContext::getHashKey);

    py::class_<MemoryTrace, IOutputContext, SmartPtr<MemoryTrace>>(
        m, "TraceDevice", "Writes every call as a readable line: for tests and debugging.")
        .def(py::init([](int output_type) {
                 return SmartPtr<MemoryTrace>(new MemoryTrace(output_type));
             }),
             py::arg("output_type") = 0)
        .def_property_readonly("text", flushing(&MemoryTrace::text));

    py::list devices;
    devices.append("trace");
#ifdef DRAWINGM_PYTHON_HAVE_PDF
    bindPdf(m);
    devices.append("pdf");
#endif
#ifdef DRAWINGM_PYTHON_HAVE_SVG
    bindSvg(m);
    devices.append("svg");
#endif
#ifdef DRAWINGM_PYTHON_HAVE_CAIRO
    bindCairo(m);
    devices.append("cairo");
#endif
    m.attr("DEVICES") = py::tuple(devices);
}

}  // namespace DrawingPython
