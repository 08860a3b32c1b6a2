// PdfOutputContext: the state is pushed in full before every drawing call; the content stream
// gets only what changed since the stream last set it (PdfContentState): the clip paths (in
// page space) and the transform in q ... Q groups that stay open while they hold, the paints,
// the line style and the graphics-state dictionary. Pages start by flipping the y axis, so the
// content is written in the library's own page units; fragments are written in the same units
// and placed as forms.
#include "devices/pdf/PdfOutputContext.h"

#include "core/Encoder.h"
#include "core/Log.h"
#include "core/MD5MessageDigest.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Image.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/RenderContext.h"

#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/internal/ReleaseQueue.h"
#include "devices/pdf/PdfBrushPaint.h"
#include "devices/pdf/PdfDocument.h"
#include "devices/pdf/PdfMatrix.h"
#include "devices/pdf/PdfPathWriter.h"
#include "devices/pdf/PdfRepeatedFill.h"
#include "devices/pdf/PdfSyntax.h"
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Devices {

using Core::SmartPtr;
using Drawing::Brush;

namespace {

const char* const kSource = "PdfOutputContext";
// The range every call's page-space values are checked against, as the other devices do.
const Internal::DeviceLimits kLimits(kSource, Internal::kMaxCoordinate);

// True for no brush or a solid one, whose operators need no box.
bool solidOrNone(const Drawing::Brush* brush) {
    return brush == nullptr || brush->getBrushType() == Drawing::BrushTypeSolidColor;
}

}  // namespace

PdfOutputContext::PdfOutputContext(const std::string& path)
    : shared(new PdfDocument()),
      root(true),
      fragmentWidth(0),
      fragmentHeight(0),
      patterns(*shared, resources),
      brushPaint(*shared, resources, patterns, brushDevice()),
      openMarkedContent(0),
      pageOpen(false),
      pageWidth(0),
      pageHeight(0),
      formNumber(0),
      writtenSize(0) {
    shared->path = path;
}

PdfBrushPaint::Device PdfOutputContext::brushDevice() {
    return {[this] { return toBase(); },
            [this](const Drawing::PatternBrush& pattern, const PdfBox& box) {
                return tilingPattern(pattern, box);
            }};
}

PdfOutputContext::PdfOutputContext(std::ostream& out) : PdfOutputContext(std::string()) {
    shared->path = "the output stream";
    shared->out = &out;
}

PdfOutputContext::PdfOutputContext(const SmartPtr<PdfDocument>& newShared,
                                   float width,
                                   float height)
    : shared(newShared),
      root(false),
      fragmentWidth(std::isfinite(width) && width > 0 ? width : 0),
      fragmentHeight(std::isfinite(height) && height > 0 ? height : 0),
      patterns(*shared, resources),
      brushPaint(*shared, resources, patterns, brushDevice()),
      openMarkedContent(0),
      pageOpen(false),
      pageWidth(0),
      pageHeight(0),
      formNumber(0),
      writtenSize(0) {
    shared->fragments.insert(this);
}

PdfOutputContext::~PdfOutputContext() {
    if (root) {
        Internal::ReleaseQueue::releaseStates(
            shared->fragments,
            [](PdfOutputContext& f) -> Drawing::GraphicsState& { return f.state; });
    } else {
        shared->fragments.erase(this);
    }
    Internal::ReleaseQueue::releaseFragment(placed, state);
    if (!root || !shared->documentOpen || shared->writer == nullptr || shared->writer->isClosed()) {
        return;
    }
    // A document abandoned half-way (an exception on the way) ends as a valid file with the
    // pages completed, a page left open dropped, unless asked to go; either way the log says.
    const std::string pages = std::to_string(shared->pageObjects.size());
    if (shared->pageObjects.empty() || shared->abandoned == AbandonedDocumentRemove) {
        shared->drop();
        Core::Log::warning(Core::String("PdfOutputContext: the document for " + shared->path +
                                        " was not ended; it is removed, with the " + pages +
                                        " pages completed"));
        return;
    }
    try {
        shared->finish(true);
        Core::Log::warning(Core::String("PdfOutputContext: the document for " + shared->path +
                                        " was not ended; it is kept with the " + pages +
                                        " pages completed"));
    } catch (const std::exception&) {
        // The output failed; what is in it is all there will be. A destructor lets nothing out.
    }
}

void PdfOutputContext::setAbandonedDocument(AbandonedDocument policy) {
    requireRoot("setAbandonedDocument");
    if (policy != AbandonedDocumentKeep && policy != AbandonedDocumentRemove) {
        CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
    shared->abandoned = policy;
}

PdfOutputContext::AbandonedDocument PdfOutputContext::getAbandonedDocument() const {
    return shared->abandoned;
}

int PdfOutputContext::getOutputType() {
    return 1;
}

void PdfOutputContext::requireRoot(const char* operation) const {
    if (!root) {
        DEVICES_FAIL(std::string(operation) + " is not available on a document fragment", kSource);
    }
}

void PdfOutputContext::requireCanvas(const char* operation) const {
    if (root && !pageOpen) {
        DEVICES_FAIL(std::string(operation) + ": drawing outside a page", kSource);
    }
    if (shared->writer == nullptr || shared->writer->isClosed()) {
        DEVICES_FAIL(std::string(operation) + ": no document is open", kSource);
    }
}

void PdfOutputContext::startDocument() {
    requireRoot("startDocument");
    if (shared->documentOpen) {
        DEVICES_FAIL("startDocument: a document is already open", kSource);
    }
    if (shared->writer != nullptr) {
        DEVICES_FAIL("startDocument: this device already wrote its document", kSource);
    }
    const PdfConformance& conformance = shared->conformance;
    conformance.requireReady();
    if (!shared->attachments.empty()) {
        conformance.checkAttachment("startDocument");
    }
    shared->open(kSource);
}

void PdfOutputContext::endDocument() {
    requireRoot("endDocument");
    if (!shared->documentOpen) {
        DEVICES_FAIL("endDocument without startDocument", kSource);
    }
    if (pageOpen) {
        DEVICES_FAIL("endDocument: page " + std::to_string(shared->pageObjects.size() + 1) +
                         " is still open",
                     kSource);
    }
    // Viewers refuse a page tree without pages: a job with nothing to print says so rather
    // than leave a file that no viewer opens, or a blank sheet.
    if (shared->pageObjects.empty()) {
        shared->drop();
        DEVICES_FAIL("endDocument: the document has no page; a PDF needs one, so none was written",
                     kSource);
    }
    shared->metadata.checkOutline(shared->pageObjects.size());
    shared->finish(false);
}

void PdfOutputContext::startPage(const Drawing::SizeF& size) {
    requireRoot("startPage");
    if (!shared->documentOpen) {
        DEVICES_FAIL("startPage outside a document (startDocument first)", kSource);
    }
    if (pageOpen) {
        DEVICES_FAIL("startPage: the previous page was not ended", kSource);
    }
    kLimits.checkPageSize("startPage", size, Internal::kMaxPdfPageSide);
    const PdfConformance& conformance = shared->conformance;
    pageBoxes = conformance.pageBoxes(size.width, size.height, Internal::kMaxPdfPageSide);
    if (conformance.isPdfVT() && !shared->parts->isOpen()) {
        conformance.fail("startPage: page " + std::to_string(shared->pageObjects.size() + 1) +
                         " lies outside any record; open one with beginRecord (or a "
                         "MetaDocumentPart) before its pages");
    }
    pageOpen = true;
    pageWidth = size.width;
    pageHeight = size.height;
    content.clear();
    resources.clear();
    patterns.clear();
    openMarkedContent = 0;
    written.reset();
    lastFill.forget();
    // The library's pages run downwards from the top left corner of the trimmed page.
    const double bleed = conformance.getBleed();
    content = "1 0 0 -1 " + PdfSyntax::number(bleed) + " " + PdfSyntax::number(pageHeight + bleed) +
              " cm\n";
}

void PdfOutputContext::closeMarkedContent() {
    while (openMarkedContent > 0) {
        content += "EMC\n";
        --openMarkedContent;
    }
}

void PdfOutputContext::endPage() {
    requireRoot("endPage");
    if (!pageOpen) {
        DEVICES_FAIL("endPage without startPage", kSource);
    }
    pageOpen = false;
    // Groups never straddle marked content, so they close first.
    written.closeGroups(content);
    closeMarkedContent();
    PdfWriter& writer = *shared->writer;
    const int contents = writer.addStream("", content, PdfWriter::PackingOperators);
    std::string page = "<</Type/Page/Parent " + PdfSyntax::reference(shared->pageParent()) +
                       pageBoxes + "/Resources" + resources.dictionary() + "/Contents " +
                       PdfSyntax::reference(contents);
    if (shared->parts->isOpen()) {
        page += "/DPart " + PdfSyntax::reference(shared->parts->currentLeaf());
    }
    page += shared->takeAnnotations(pageHeight);
    const int object = writer.addObject(page + ">>");
    if (shared->parts->isOpen()) {
        shared->parts->addPage(object);
    }
    shared->addPage(object, static_cast<float>(pageHeight));
    content.clear();
    content.shrink_to_fit();
    lastFill.forget();
    resources.clear();
    patterns.clear();
    writer.flush("endPage");
}

void PdfOutputContext::setStroke(SmartPtr<Drawing::Stroke> newStroke) {
    state.stroke = newStroke;
}

void PdfOutputContext::setFill(SmartPtr<Brush> newFill) {
    state.fill = newFill;
}

void PdfOutputContext::setClip(const Core::Vector<SmartPtr<Drawing::Path>>& newClip) {
    std::string operators;
    for (std::size_t i = 0; i < newClip.size(); ++i) {
        if (!newClip[i].isNull()) {
            kLimits.checkPath("setClip", Drawing::Matrix(), *newClip[i]);
        }
        PdfBox box;
        bool any = false;
        if (newClip[i].isNull() ||
            !PdfPathWriter::append(operators, *newClip[i], box, any, "setClip")) {
            DEVICES_FAIL("setClip: clip path " + std::to_string(i + 1) + " of " +
                             std::to_string(newClip.size()) + " is empty",
                         kSource);
        }
        operators += "W n\n";
    }
    state.clip = newClip;
    clipText = std::move(operators);
}

void PdfOutputContext::setTransform(const Drawing::Matrix& newTransform) {
    state.transform = newTransform;
}

void PdfOutputContext::setFont(SmartPtr<Drawing::Font> newFont) {
    state.font = newFont;
}

PdfMatrix PdfOutputContext::toBase() const {
    // Patterns live in the space of the stream that uses them: the page's unflipped default
    // space, or the fragment's own space.
    PdfMatrix base;
    if (root) {
        const double bleed = shared->conformance.getBleed();
        base = PdfMatrix(1, 0, 0, -1, bleed, pageHeight + bleed);
    }
    return PdfMatrix(state.transform).then(base);
}

void PdfOutputContext::beginDraw(std::string& out, const char* operation) {
    requireCanvas(operation);
    PdfSyntax::checkMatrix(state.transform, operation);
    const PdfMatrix m(state.transform);
    const bool identity = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
    written.frame(out, clipText, identity ? std::string() : PdfPathWriter::matrix(m) + " cm\n");
}

std::string PdfOutputContext::graphicsState(double fillOpacity,
                                            double strokeOpacity,
                                            bool fillOverprint,
                                            bool strokeOverprint) {
    fillOpacity = std::isfinite(fillOpacity) ? Internal::clampUnit(fillOpacity) : 1;
    strokeOpacity = std::isfinite(strokeOpacity) ? Internal::clampUnit(strokeOpacity) : 1;
    const std::string entries =
        written.opacityEntries(fillOpacity, strokeOpacity, fillOverprint, strokeOverprint);
    if (entries.empty()) {
        return std::string();
    }
    const int object = shared->graphicsState(entries);
    return resources.name(PdfResources::CategoryExtGState, object) + " gs\n";
}

std::string PdfOutputContext::tilingPattern(const Drawing::PatternBrush& pattern,
                                            const PdfBox& box) {
    Drawing::IOutputContext* cell = pattern.getPatternRenderContext();
    const double width = pattern.getWidth();
    const double height = pattern.getHeight();
    if (cell == nullptr) {
        return std::string();
    }
    auto* fragment = dynamic_cast<PdfOutputContext*>(cell);
    if (fragment == nullptr || fragment->shared.get() != shared.get() || fragment->root) {
        DEVICES_FAIL("a pattern brush whose cell was not drawn on a fragment of this document",
                     kSource);
    }
    if (fragment->replaysOf(this).reaches) {
        Internal::dropPaint(state, pattern);
        DEVICES_FAIL("a pattern brush whose cell contains the content it paints", kSource);
    }
    kLimits.checkPatternCell("painting with a pattern brush", width, height, pattern.getMatrix(),
                             box.x0, box.y0, box.x1, box.y1);
    const int form = formObject(*fragment);
    const std::string name =
        patterns.tiling(form, width, height, PdfMatrix(pattern.getMatrix()).then(toBase()));
    if (name.empty()) {
        return name;
    }
    if (!root) {
        placed.push_back(SmartPtr<PdfOutputContext>(fragment));
    }
    return name;
}

void PdfOutputContext::paint(
    const PdfBox& box, bool fill, bool stroke, const char* operation, const Geometry& geometry) {
    requireCanvas(operation);
    PdfPaint fillWith;
    PdfPaint strokeWith;
    PdfLineStyle style;
    bool needsMask = false;
    const bool filled = fill && brushPaint.fill(state, box, fillWith, needsMask);
    const bool stroked = stroke && brushPaint.stroke(state, box, strokeWith, style);
    if (!filled && !stroked) {
        return;
    }
    // Made before the stream's state changes, so that a refusal leaves it as it was.
    const std::string mask =
        needsMask
            ? patterns.gradientMask(static_cast<const Drawing::GradientBrush&>(*state.fill), box)
            : std::string();
    // Built apart and added whole, in storage kept from call to call.
    std::string& out = painted;
    out.clear();
    beginDraw(out, operation);
    const double fillOpacity = filled ? state.fill->getOpacity() : 1;
    const bool fillOverprint = filled && state.fill->getOverprint();
    const double strokeOpacity = stroked ? Internal::strokeOpacity(*state.stroke) : 1;
    const bool strokeOverprint = stroked && state.stroke->getBrush()->getOverprint();
    if (needsMask) {
        // The stop opacities mask the fill alone, in a group that drops the mask again; the
        // outline follows outside it.
        written.save(out);
        out += graphicsState(fillOpacity, 1, fillOverprint, false);
        out += mask;
        written.setPaint(out, false, fillWith);
        geometry(out, true, false);
        written.restore(out);
        if (stroked) {
            out += graphicsState(1, strokeOpacity, false, strokeOverprint);
            written.setPaint(out, true, strokeWith);
            written.setLineStyle(out, style);
            geometry(out, false, true);
        }
    } else {
        out += graphicsState(fillOpacity, strokeOpacity, fillOverprint, strokeOverprint);
        if (filled) {
            written.setPaint(out, false, fillWith);
        }
        if (stroked) {
            written.setPaint(out, true, strokeWith);
            written.setLineStyle(out, style);
        }
        geometry(out, filled, stroked);
    }
    content += out;
    if (filled && !stroked && !needsMask) {
        lastFill.remember(state, clipText, content.size());
    } else {
        lastFill.forget();
    }
}

void PdfOutputContext::paintPath(const std::string& path,
                                 const PdfBox& box,
                                 bool fill,
                                 bool stroke,
                                 bool convex,
                                 const char* operation) {
    const bool evenOdd =
        !convex && !state.fill.isNull() && state.fill->getFillMode() == Drawing::FillModeEvenOdd;
    paint(box, fill, stroke, operation, [&](std::string& out, bool filled, bool stroked) {
        written.closeText(out);
        out += path;
        if (filled && stroked) {
            out += evenOdd ? "B*\n" : "B\n";
        } else {
            out += filled ? (evenOdd ? "f*\n" : "f\n") : "S\n";
        }
    });
}

void PdfOutputContext::drawLine(float x1, float y1, float x2, float y2) {
    kLimits.checkCall("drawLine", state, {x1, y1, x2, y2});
    Drawing::Path path;
    path.add(Drawing::PathCommand::moveTo(x1, y1));
    path.add(Drawing::PathCommand::lineTo(x2, y2));
    std::string operators;
    PdfBox box;
    bool any = false;
    PdfPathWriter::append(operators, path, box, any, "drawLine");
    paintPath(operators, box, false, true, true, "drawLine");
}

void PdfOutputContext::drawRectangle(
    float x, float y, float width, float height, float rx, float ry) {
    if (rx != 0 || ry != 0) {
        drawPath(Drawing::RenderContext::roundedRectanglePath(x, y, width, height, rx, ry));
        return;
    }
    kLimits.checkBox("drawRectangle", state, x, y, width, height);
    if (!written.textObject().open && lastFill.repeats(state, clipText, content.size())) {
        // The rectangles of a block of one colour: what the plain path below writes when the
        // state repeats, in one append.
        char text[4 * (PdfSyntax::kMaxNumberLength + 1) + 5];
        char* at = text;
        for (const float value : {x, y, width, height}) {
            at = PdfSyntax::writeNumber(at, value);
            *at++ = ' ';
        }
        requireCanvas("drawRectangle");
        std::memcpy(at, "re\nf\n", 5);
        content.append(text, at + 5);
        lastFill.extend(content.size());
        return;
    }
    std::string operators;
    PdfSyntax::appendNumberSpace(operators, x);
    PdfSyntax::appendNumberSpace(operators, y);
    PdfSyntax::appendNumberSpace(operators, width);
    PdfSyntax::appendNumberSpace(operators, height);
    operators += "re\n";
    PdfBox box;
    box.x0 = std::min<double>(x, x + width);
    box.x1 = std::max<double>(x, x + width);
    box.y0 = std::min<double>(y, y + height);
    box.y1 = std::max<double>(y, y + height);
    paintPath(operators, box, true, true, true, "drawRectangle");
}

void PdfOutputContext::drawEllipse(float x1, float y1, float x2, float y2) {
    kLimits.checkBox("drawEllipse", state, x1, y1, static_cast<double>(x2) - x1,
                     static_cast<double>(y2) - y1);
    const float rx = std::fabs(x2 - x1) / 2;
    const float ry = std::fabs(y2 - y1) / 2;
    if (rx == 0 || ry == 0) {
        return;
    }
    const SmartPtr<Drawing::Path> path =
        Drawing::PathCommand::ellipse((x1 + x2) / 2, (y1 + y2) / 2, rx, ry);
    std::string operators;
    PdfBox box;
    bool any = false;
    PdfPathWriter::append(operators, *path, box, any, "drawEllipse");
    paintPath(operators, box, true, true, true, "drawEllipse");
}

void PdfOutputContext::drawPath(SmartPtr<Drawing::Path> path) {
    if (path.isNull()) {
        return;
    }
    kLimits.checkCall("drawPath", state, {});
    kLimits.checkPath("drawPath", state.transform, *path);
    std::string operators;
    PdfBox box;
    bool any = false;
    if (!PdfPathWriter::append(operators, *path, box, any, "drawPath")) {
        return;
    }
    paintPath(operators, box, true, true, false, "drawPath");
}

void PdfOutputContext::drawText(
    const Core::String& text, int length, float x, float y, float extent, bool flag) {
    requireCanvas("drawText");
    kLimits.checkText("drawText", state, x, y, extent);
    const Core::String run = Internal::textRun(text, length);
    if (state.font.isNull() || run.empty()) {
        return;
    }
    const SmartPtr<Fonts::ShapedRun> shaped =
        Fonts::TextShaper::shared()->shape(run, *state.font, extent);
    if (shaped->getGlyphs().empty()) {
        return;
    }
    // Gradients and patterns over text span its inked box; solid colours need none.
    PdfBox box;
    const Drawing::Brush* outline =
        flag && !state.stroke.isNull() ? state.stroke->getBrush().get() : nullptr;
    if (!solidOrNone(state.fill.get()) || !solidOrNone(outline)) {
        const Drawing::RectF ink = shaped->getInkBounds();
        box.x0 = static_cast<double>(x) + ink.x;
        box.y0 = static_cast<double>(y) + ink.y;
        box.x1 = box.x0 + ink.width;
        box.y1 = box.y0 + ink.height;
    }
    // Refused before the stream's state changes (a glyph placed beyond the range), so that a
    // refused run leaves the stream as it was.
    shared->fonts->checkRun(*shaped, x, y);
    // Text is filled; its outline is stroked too only when the caller asks with `flag`.
    paint(box, true, flag, "drawText", [&](std::string& out, bool filled, bool stroked) {
        written.setRenderMode(out, filled ? (stroked ? 2 : 0) : 1);
        shared->fonts->showRun(out, *shaped, x, y, written.textObject(), written.selectedFont(),
                               resources);
    });
}

void PdfOutputContext::paintImage(const SmartPtr<Drawing::Image>& image,
                                  float x,
                                  float y,
                                  float width,
                                  float height,
                                  const char* operation) {
    kLimits.checkBox(operation, state, x, y, width, height);
    requireCanvas(operation);
    const int xobject = shared->images->image(*image);
    if (width == 0 || height == 0) {
        return;
    }
    std::string out;
    beginDraw(out, operation);
    // Images come faded by the library already; a shape's opacity or overprint left in the
    // stream must not apply to them.
    out += graphicsState(1, 1, false, false);
    written.closeText(out);
    // The unit square, first row on top, onto the target rectangle of the y-down space.
    out += "q " +
           PdfPathWriter::matrix(PdfMatrix(width, 0, 0, -static_cast<double>(height), x,
                                           static_cast<double>(y) + height)) +
           " cm " + resources.name(PdfResources::CategoryXObject, xobject) + " Do Q\n";
    content += out;
}

void PdfOutputContext::drawImage(
    SmartPtr<Drawing::Image> image, float x, float y, float width, float height, int frame) {
    kLimits.checkBox("drawImage", state, x, y, width, height);
    if (image.isNull()) {
        return;
    }
    const Internal::FrameSelection selection(image, frame);
    paintImage(image, x, y, width, height, "drawImage");
}

void PdfOutputContext::draw3DObject(
    SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) {
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    paintImage(object->getPreviewImage(), x, y, width, height, "draw3DObject");
}

void PdfOutputContext::drawMediaObject(
    SmartPtr<Drawing::MediaObject> object, float x, float y, float width, float height) {
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    paintImage(object->getPreviewImage(), x, y, width, height, "drawMediaObject");
}

SmartPtr<Drawing::IOutputContext> PdfOutputContext::createDocumentFragment(float width,
                                                                           float height) {
    kLimits.checkFragmentSize("createDocumentFragment", width, height);
    ++shared->fragmentCount;
    return SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(shared, width, height));
}

Internal::FragmentReplays PdfOutputContext::replaysOf(const PdfOutputContext* target) const {
    return Internal::countReplays(
        this, target, [](const PdfOutputContext* f) -> const auto& { return f->placed; });
}

int PdfOutputContext::formObject(PdfOutputContext& fragment) {
    if (fragment.formNumber != 0 && fragment.writtenSize == fragment.content.size() &&
        fragment.openMarkedContent == 0) {
        return fragment.formNumber;
    }
    std::string stream = fragment.content + fragment.written.closing();
    for (int i = 0; i < fragment.openMarkedContent; ++i) {
        stream += "EMC\n";
    }
    fragment.formNumber = shared->writer->addStream(
        "/Type/XObject/Subtype/Form/BBox" +
            PdfSyntax::box(0, 0, fragment.fragmentWidth, fragment.fragmentHeight) + "/Resources" +
            fragment.resources.dictionary(),
        stream, PdfWriter::PackingOperators);
    fragment.writtenSize = fragment.content.size();
    ++shared->formCount;
    return fragment.formNumber;
}

void PdfOutputContext::drawDocumentFragment(SmartPtr<Drawing::IOutputContext> fragment) {
    if (fragment.isNull()) {
        DEVICES_FAIL("drawDocumentFragment of a null fragment", kSource);
    }
    SmartPtr<PdfOutputContext> other = Core::dynamicPointerCast<PdfOutputContext>(fragment);
    if (other.isNull() || other->shared.get() != shared.get() || other->root) {
        DEVICES_FAIL("drawDocumentFragment of a fragment made by another device", kSource);
    }
    // Readers interpret every placement of a form again: nesting that doubles at each level,
    // or runs deep, is refused as the other devices refuse it.
    kLimits.checkPlacement("drawDocumentFragment", root, other->replaysOf(this),
                           root ? Internal::FragmentReplays() : replaysOf(this));
    requireCanvas("drawDocumentFragment");
    ++shared->placementCount;
    const int form = formObject(*other);
    std::string out;
    beginDraw(out, "drawDocumentFragment");
    // The form assumes the default opacity and overprint, as every stream starts with.
    out += graphicsState(1, 1, false, false);
    written.closeText(out);
    out += resources.name(PdfResources::CategoryXObject, form) + " Do\n";
    content += out;
    if (!root) {
        placed.push_back(other);
    }
}

bool PdfOutputContext::isFragmentOf(SmartPtr<Drawing::IOutputContext> device) {
    SmartPtr<PdfOutputContext> other = Core::dynamicPointerCast<PdfOutputContext>(device);
    return !other.isNull() && other.get() != this && other->shared.get() == shared.get();
}

Core::String PdfOutputContext::getHashKey() {
    // The resources too: the same operators may name other images, fonts or colour spaces.
    const std::string names = resources.dictionary();
    Core::MD5MessageDigest digest;
    digest.update(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    digest.update(reinterpret_cast<const uint8_t*>(names.data()), names.size());
    uint8_t bytes[16];
    digest.digest(bytes);
    return Core::Encoder::encodeBase64(bytes, sizeof bytes);
}

void PdfOutputContext::beginMarkedContent(const Core::String& tag) {
    requireCanvas("beginMarkedContent");
    written.closeGroups(content);
    const std::string name = tag.toUTF8();
    content += PdfSyntax::name(name.empty() ? "Span" : name) + " <<>> BDC\n";
    ++openMarkedContent;
}

void PdfOutputContext::endMarkedContent() {
    requireCanvas("endMarkedContent");
    if (openMarkedContent == 0) {
        DEVICES_FAIL("endMarkedContent without beginMarkedContent", kSource);
    }
    written.closeGroups(content);
    content += "EMC\n";
    --openMarkedContent;
}

void PdfOutputContext::setProperty(const Drawing::DrawingProperty& property) {
    shared->metadata.setProperty(property.getName(), property.getValue());
}

void PdfOutputContext::addMetadata(SmartPtr<Drawing::Metadata> metadata) {
    if (metadata.isNull()) {
        return;
    }
    if (auto* mark = dynamic_cast<const Drawing::MetaDocumentPart*>(metadata.get())) {
        documentPart(*mark);
        return;
    }
    if (auto* watermark = dynamic_cast<const Drawing::MetaUsageRightsWatermark*>(metadata.get())) {
        shared->metadata.setUsageTerms(watermark->text);
        return;
    }
    auto* navigation = dynamic_cast<const Drawing::MetaDTNavigationObject*>(metadata.get());
    if (navigation == nullptr || navigation->params.name.empty()) {
        return;
    }
    shared->addLink(*navigation);
}

void PdfOutputContext::setImageOptions(const PdfImageOptions& options) {
    requireRoot("setImageOptions");
    checkImageOptions(options, "setImageOptions");
    shared->imageOptions = options;
}

PdfImageOptions PdfOutputContext::getImageOptions() const {
    return shared->imageOptions;
}

void PdfOutputContext::setOutputIntent(const Core::ByteArray& profile,
                                       const Core::String& condition) {
    requireRoot("setOutputIntent");
    shared->conformance.setOutputIntent(profile, condition);
}

void PdfOutputContext::requireUnfinished(const char* operation) const {
    requireRoot(operation);
    // What is given once the file is written would be lost without a word.
    if (shared->writer != nullptr && !shared->documentOpen) {
        DEVICES_FAIL(std::string(operation) + ": the document is already finished", kSource);
    }
}

void PdfOutputContext::requireBetweenPages(const char* operation) const {
    requireUnfinished(operation);
    if (pageOpen) {
        DEVICES_FAIL(std::string(operation) + ": page " +
                         std::to_string(shared->pageObjects.size() + 1) +
                         " is open; records start and end between pages",
                     kSource);
    }
}

void PdfOutputContext::setConformance(PdfStandard standard) {
    requireRoot("setConformance");
    if (shared->writer != nullptr) {
        DEVICES_FAIL("setConformance: the document has already started", kSource);
    }
    shared->conformance.setStandard(standard);
}

PdfStandard PdfOutputContext::getConformance() const {
    return shared->conformance.getStandard();
}

void PdfOutputContext::setOutputIntentFile(const std::string& path, const Core::String& condition) {
    requireRoot("setOutputIntentFile");
    const uint64_t kMaxProfileBytes = static_cast<uint64_t>(64) << 20;
    shared->conformance.setOutputIntent(
        PdfAttachments::readFile(path, kMaxProfileBytes, "setOutputIntentFile"), condition, path);
}

void PdfOutputContext::setBleed(float points) {
    requireRoot("setBleed");
    if (shared->writer != nullptr) {
        DEVICES_FAIL("setBleed: the document has already started", kSource);
    }
    shared->conformance.setBleed(points);
}

void PdfOutputContext::setTrapped(bool trapped) {
    requireUnfinished("setTrapped");
    shared->conformance.setTrapped(trapped);
}

void PdfOutputContext::beginRecord(const Core::String& recipient,
                                   const PdfRecordMetadata& metadata) {
    requireBetweenPages("beginRecord");
    if (!shared->conformance.isPdfVT()) {
        DEVICES_FAIL("beginRecord: records are document parts of PDF/VT-1; set that conformance",
                     kSource);
    }
    if (!shared->documentOpen) {
        DEVICES_FAIL("beginRecord outside a document (startDocument first)", kSource);
    }
    shared->parts->begin(recipient, metadata);
}

void PdfOutputContext::endRecord() {
    requireBetweenPages("endRecord");
    if (shared->parts == nullptr || !shared->documentOpen) {
        DEVICES_FAIL("endRecord outside a document", kSource);
    }
    shared->parts->end();
}

int PdfOutputContext::getOutputIntentComponents() const {
    return shared->conformance.getOutputComponents();
}

int PdfOutputContext::getRecordCount() const {
    return shared->parts == nullptr ? 0 : shared->parts->getRecordCount();
}

void PdfOutputContext::documentPart(const Drawing::MetaDocumentPart& mark) {
    // The same job goes to devices that know no records; only PDF/VT-1 groups pages.
    if (!shared->conformance.isPdfVT()) {
        return;
    }
    if (!mark.start) {
        endRecord();
        return;
    }
    PdfRecordMetadata metadata;
    for (std::size_t i = 0; i < mark.names.size() && i < mark.values.size(); ++i) {
        metadata.emplace_back(mark.names[i].toUTF8(), mark.values[i]);
    }
    beginRecord(mark.recipient, metadata);
}

void PdfOutputContext::attachFile(const std::string& path,
                                  const std::string& mimeType,
                                  const Core::String& description,
                                  PdfRelationship relationship) {
    requireUnfinished("attachFile");
    shared->conformance.checkAttachment("attachFile");
    shared->attachments.addFile(path, mimeType, description, relationship);
}

void PdfOutputContext::attachData(const Core::String& name,
                                  const Core::ByteArray& bytes,
                                  const std::string& mimeType,
                                  const Core::String& description,
                                  PdfRelationship relationship) {
    requireUnfinished("attachData");
    shared->conformance.checkAttachment("attachData");
    shared->attachments.addData(name, bytes, mimeType, description, relationship);
}

void PdfOutputContext::setMaxAttachmentSize(uint64_t bytes) {
    requireRoot("setMaxAttachmentSize");
    shared->attachments.setMaxBytes(bytes);
}

void PdfOutputContext::addBookmark(const SmartPtr<Drawing::BookmarkNode>& bookmark) {
    requireRoot("addBookmark");
    shared->metadata.addBookmark(bookmark);
}

int PdfOutputContext::getPageCount() const {
    return static_cast<int>(shared->pageObjects.size());
}

int PdfOutputContext::getFragmentCount() const {
    return shared->fragmentCount;
}

int PdfOutputContext::getPlacementCount() const {
    return shared->placementCount;
}

int PdfOutputContext::getFormCount() const {
    return shared->formCount;
}

int PdfOutputContext::getImageCount() const {
    return shared->images == nullptr ? 0 : shared->images->getWrittenCount();
}

}  // namespace Devices
