// CairoOutputContext: every drawing call saves the Cairo state, sets the clip in page space and
// the pushed transform, builds the shape and paints it with the pushed fill and stroke. Cairo
// errors stick to the context, so values Cairo would reject (singular matrices, negative
// dashes, invalid text) are screened before they reach it.
#include "devices/cairo/CairoOutputContext.h"

#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Image.h"
#include "drawing/render/RenderContext.h"

#include "codecs/PngEncoder.h"
#include "devices/cairo/CairoImages.h"
#include "devices/cairo/CairoMatrix.h"
#include "devices/cairo/CairoPages.h"
#include "devices/cairo/CairoPaint.h"
#include "devices/cairo/CairoText.h"
#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/internal/PendingFile.h"
#include "devices/internal/ReleaseQueue.h"
#include "fonts/TextShaper.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

namespace Devices {

using Core::SmartPtr;
using Drawing::Brush;
using Drawing::Matrix;

namespace {

const char* const kSource = "CairoOutputContext";
const double kPi = 3.14159265358979323846;

// Restores the state saved by `begin`, also when an exception leaves the drawing call.
class SavedState {
public:
    explicit SavedState(cairo_t* context) : cr(context) {}
    ~SavedState() {
        if (cr != nullptr) {
            cairo_new_path(cr);
            cairo_restore(cr);
        }
    }
    void finish() {
        cairo_new_path(cr);
        cairo_restore(cr);
        cr = nullptr;
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    cairo_t* cr;
};

}  // namespace

// What the page device and all its fragments share.
struct CairoOutputContext::Shared : public Core::Object {
    float resolution = 72;
    // Pages are rasterised here (PNG), not described (PDF).
    bool raster = false;
    int nextId = 1;
    int pageCount = 0;
    // Pages ended before the current document started.
    int documentStart = 0;
    int fragmentCount = 0;
    int placementCount = 0;
    std::vector<std::string> writtenFiles;
    CairoImages images;
    CairoFaces fonts;
    Core::SmartPtr<Drawing::ColorManagement> colorManagement;
    // Page space as far as Cairo's fixed-point device coordinates reach at the resolution.
    Internal::DeviceLimits limits{kSource, Internal::kMaxCoordinate};
    // PNG pages, written as a series.
    Codecs::PngEncoder pageEncoder;
    // The PDF being written, under its temporary name until it is finished.
    std::unique_ptr<Internal::PendingFile> pdfFile;
    // The fragments alive, whose states the page device clears when it goes.
    std::set<CairoOutputContext*> fragments;
    std::int64_t pixelBudget = kDefaultPixelBudget;
};

CairoOutputContext::CairoOutputContext(OutputFormat newFormat,
                                       const std::string& newTarget,
                                       float resolution)
    : shared(new Shared()),
      root(true),
      id(0),
      surface(nullptr),
      cr(nullptr),
      baseScale(1),
      format(newFormat),
      target(newTarget),
      pageOpen(false) {
    if (!(resolution > 0) || !std::isfinite(resolution)) {
        DEVICES_FAIL("resolution " + std::to_string(resolution) + " is not positive", kSource);
    }
    if (format != OutputFormatPDF && format != OutputFormatPNG) {
        CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
    shared->resolution = resolution;
    shared->raster = format == OutputFormatPNG;
    if (format == OutputFormatPNG) {
        baseScale = resolution / 72.0;
        // 4e6 pixels leaves Cairo's 24-bit integer part room for strokes and curve control
        // points past the checked ones.
        shared->limits =
            Internal::DeviceLimits(kSource, std::min(Internal::kMaxCoordinate, 4e6 / baseScale));
    }
}

CairoOutputContext::CairoOutputContext(const SmartPtr<Shared>& newShared, float width, float height)
    : shared(newShared),
      root(false),
      id(newShared->nextId++),
      surface(nullptr),
      cr(nullptr),
      baseScale(1),
      format(OutputFormatPDF),
      pageOpen(false) {
    cairo_rectangle_t extents = {0, 0, std::isfinite(width) && width > 0 ? width : 0,
                                 std::isfinite(height) && height > 0 ? height : 0};
    surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cr = cairo_create(surface);
    checkStatus("createDocumentFragment");
    shared->fragments.insert(this);
}

CairoOutputContext::~CairoOutputContext() {
    if (root) {
        Internal::ReleaseQueue::releaseStates(
            shared->fragments,
            [](CairoOutputContext& f) -> Drawing::GraphicsState& { return f.state; });
    } else {
        shared->fragments.erase(this);
    }
    Internal::ReleaseQueue::releaseFragment(placed, state);
    if (root && format == OutputFormatPDF && surface != nullptr) {
        // The PDF left open is finished with the pages drawn, as endDocument finishes it.
        try {
            finishPdf();
        } catch (const std::exception&) {
            // The file failed and is removed; a destructor lets nothing out.
        }
        return;
    }
    if (cr != nullptr) {
        cairo_destroy(cr);
    }
    if (surface != nullptr) {
        cairo_surface_destroy(surface);
    }
}

void CairoOutputContext::finishPdf() {
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    surface = nullptr;
    pageOpen = false;
    std::unique_ptr<Internal::PendingFile> file = std::move(shared->pdfFile);
    if (status == CAIRO_STATUS_WRITE_ERROR) {
        file->fail(file->failure("CairoOutputContext::endDocument"));
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        DEVICES_FAIL("CairoOutputContext::endDocument: writing " + target + ": " +
                         cairo_status_to_string(status),
                     kSource);
    }
    file->commit("CairoOutputContext::endDocument");
}

void CairoOutputContext::checkStatus(const char* operation) {
    cairo_status_t status = cr != nullptr ? cairo_status(cr) : CAIRO_STATUS_SUCCESS;
    if (status == CAIRO_STATUS_SUCCESS && surface != nullptr) {
        status = cairo_surface_status(surface);
    }
    if (status == CAIRO_STATUS_WRITE_ERROR && shared->pdfFile != nullptr) {
        shared->pdfFile->fail(shared->pdfFile->failure(operation));
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        recover();
        DEVICES_FAIL(std::string(operation) + ": " + cairo_status_to_string(status), kSource);
    }
}

void CairoOutputContext::recover() {
    // An error sticks to a Cairo context for good, while its surface keeps what was drawn:
    // a fresh context over the same surface lets the page, and the document, go on.
    if (cr == nullptr || cairo_status(cr) == CAIRO_STATUS_SUCCESS || surface == nullptr ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    cairo_destroy(cr);
    cr = cairo_create(surface);
}

void CairoOutputContext::requireRoot(const char* operation) const {
    if (!root) {
        DEVICES_FAIL(std::string(operation) + " is not available on a document fragment", kSource);
    }
}

void CairoOutputContext::requireCanvas() const {
    if (cr == nullptr || (root && !pageOpen)) {
        DEVICES_FAIL("drawing outside a page", kSource);
    }
}

int CairoOutputContext::getOutputType() {
    return format == OutputFormatPNG ? 4 : 1;
}

void CairoOutputContext::startDocument() {
    shared->documentStart = shared->pageCount;
}

void CairoOutputContext::endDocument() {
    if (!root) {
        return;
    }
    // As every device of this library: a document without a page is refused, not written.
    if (shared->pageCount == shared->documentStart && !pageOpen) {
        DEVICES_FAIL("endDocument: the document has no page; none was written", kSource);
    }
    shared->documentStart = shared->pageCount;
    if (format != OutputFormatPDF || surface == nullptr) {
        return;
    }
    finishPdf();
}

void CairoOutputContext::startPage(const Drawing::SizeF& size) {
    requireRoot("startPage");
    shared->limits.checkPageSize(
        "startPage", size,
        format == OutputFormatPDF ? Internal::kMaxPdfPageSide : shared->limits.getMaxCoordinate());
    if (pageOpen) {
        endPage();
    }
    if (format == OutputFormatPDF) {
        if (surface == nullptr) {
            shared->pdfFile.reset(
                new Internal::PendingFile(target, "CairoOutputContext::startPage", kSource));
            surface = cairo_pdf_surface_create_for_stream(cairoWritePdfBytes, shared->pdfFile.get(),
                                                          size.width, size.height);
            cr = cairo_create(surface);
            checkStatus(("creating " + target).c_str());
            shared->writtenFiles.push_back(target);
        } else {
            cairo_pdf_surface_set_size(surface, size.width, size.height);
        }
    } else {
        const double w = std::ceil(size.width * baseScale);
        const double h = std::ceil(size.height * baseScale);
        // Cairo's image surfaces stop at 32767 pixels a side.
        if (w > 32767 || h > 32767) {
            DEVICES_FAIL("CairoOutputContext::startPage: a page of " + std::to_string(w) + " x " +
                             std::to_string(h) +
                             " pixels is beyond Cairo's 32767 pixels a side at this resolution",
                         kSource);
        }
        if (w * h > static_cast<double>(shared->pixelBudget)) {
            DEVICES_FAIL("CairoOutputContext::startPage: a page of " +
                             std::to_string(static_cast<int64_t>(w)) + " x " +
                             std::to_string(static_cast<int64_t>(h)) + " pixels is beyond the " +
                             "pixel budget of " + std::to_string(shared->pixelBudget),
                         kSource);
        }
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w),
                                             static_cast<int>(h));
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        checkStatus("startPage");
    }
    pageOpen = true;
}

void CairoOutputContext::endPage() {
    requireRoot("endPage");
    if (!pageOpen) {
        DEVICES_FAIL("endPage without startPage", kSource);
    }
    pageOpen = false;
    const int number = ++shared->pageCount;
    recover();
    if (format == OutputFormatPDF) {
        cairo_show_page(cr);
        checkStatus("endPage");
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(target, error);
    const std::string path =
        (std::filesystem::path(target) / Internal::pageFileName("page", number, ".png")).string();
    cairo_surface_flush(surface);
    cairo_destroy(cr);
    cr = nullptr;
    cairo_surface_t* page = surface;
    surface = nullptr;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> owned(page, cairo_surface_destroy);
    cairoWritePagePng(page, path, shared->resolution, shared->pageEncoder);
    shared->writtenFiles.push_back(path);
}

void CairoOutputContext::setStroke(SmartPtr<Drawing::Stroke> newStroke) {
    state.stroke = newStroke;
}

void CairoOutputContext::setFill(SmartPtr<Brush> newFill) {
    state.fill = newFill;
}

void CairoOutputContext::setClip(const Core::Vector<SmartPtr<Drawing::Path>>& newClip) {
    for (std::size_t i = 0; i < newClip.size(); ++i) {
        if (!newClip[i].isNull()) {
            shared->limits.checkPath("setClip", Matrix(), *newClip[i]);
        }
    }
    state.clip = newClip;
}

void CairoOutputContext::setTransform(const Matrix& newTransform) {
    state.transform = newTransform;
}

void CairoOutputContext::setFont(SmartPtr<Drawing::Font> newFont) {
    state.font = newFont;
}

void CairoOutputContext::addPath(const Drawing::Path& path) {
    for (unsigned int i = 0; i < path.getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path.getCommandAt(i);
        switch (c.type) {
            case Drawing::PathCommandMoveTo:
                if (std::isfinite(c.x) && std::isfinite(c.y)) {
                    cairo_move_to(cr, c.x, c.y);
                }
                break;
            case Drawing::PathCommandLineTo:
                if (std::isfinite(c.x) && std::isfinite(c.y)) {
                    cairo_line_to(cr, c.x, c.y);
                }
                break;
            case Drawing::PathCommandCurveTo:
                if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.x1) &&
                    std::isfinite(c.y1) && std::isfinite(c.x2) && std::isfinite(c.y2)) {
                    cairo_curve_to(cr, c.x1, c.y1, c.x2, c.y2, c.x, c.y);
                }
                break;
            case Drawing::PathCommandClosePath: cairo_close_path(cr); break;
            // Paths may hold undefined commands (default-constructed ones); they draw nothing.
            case Drawing::PathCommandUndefined: break;
            default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
        }
    }
}

void CairoOutputContext::begin() {
    requireCanvas();
    recover();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_scale(cr, baseScale, baseScale);
    for (std::size_t i = 0; i < state.clip.size(); ++i) {
        cairo_new_path(cr);
        if (!state.clip[i].isNull()) {
            addPath(*state.clip[i]);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    cairo_new_path(cr);
}

bool CairoOutputContext::setImageSource(const Drawing::ImageBrush& brush, double opacity) {
    if (brush.getImage().isNull()) {
        return false;
    }
    // Checked before the surface is taken, so that a refusal leaves no reference behind.
    shared->limits.checkMatrix("painting with an image brush", "image brush matrix",
                               brush.getMatrix());
    cairo_surface_t* pixels =
        shared->images.surface(*brush.getImage(), shared->colorManagement.get(), shared->raster);
    if (pixels == nullptr) {
        return false;
    }
    return cairoSetImageSource(cr, brush, pixels, opacity);
}

bool CairoOutputContext::setPatternSource(const Drawing::PatternBrush& brush, double opacity) {
    Drawing::IOutputContext* content = brush.getPatternRenderContext();
    const double width = brush.getWidth();
    const double height = brush.getHeight();
    if (content == nullptr) {
        return false;
    }
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    auto* other = dynamic_cast<CairoOutputContext*>(content);
    if (other == nullptr || other->shared.get() != shared.get() || other->root) {
        DEVICES_FAIL("a pattern brush whose cell was not drawn on a fragment of this device",
                     kSource);
    }
    // A recording painted into itself, directly or through the fragments it places, never
    // ends.
    const auto placedOf = [](const CairoOutputContext* f) -> const auto& {
        return f->placed;
    };
    if (Internal::countReplays(other, this, placedOf).reaches) {
        Internal::dropPaint(state, brush);
        DEVICES_FAIL("a pattern brush whose cell contains the content it paints", kSource);
    }
    shared->limits.checkMatrix("painting with a pattern brush", "pattern matrix",
                               brush.getMatrix());
    shared->limits.checkPatternCell("painting with a pattern brush", width, height,
                                    brush.getMatrix(), x1, y1, x2, y2);
    // The cell is the brush's size, whatever the fragment's.
    cairo_rectangle_t extents = {0, 0, width, height};
    cairo_surface_t* cell = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cellCr = cairo_create(cell);
    cairo_set_source_surface(cellCr, other->surface, 0, 0);
    cairo_paint_with_alpha(cellCr, opacity);
    cairo_destroy(cellCr);
    cairoSetCellSource(cr, cairo_pattern_create_for_surface(cell), cairoMatrix(brush.getMatrix()),
                       true);
    cairo_surface_destroy(cell);
    if (!root) {
        placed.push_back(SmartPtr<CairoOutputContext>(other));
    }
    return true;
}

bool CairoOutputContext::setBrushSource(const Brush& brush, double opacity, bool needsBounds) {
    (void)needsBounds;
    opacity = Internal::unitOr(opacity, 1);
    const Drawing::BrushType type = brush.getBrushType();
    if (type == Drawing::BrushTypeLinearGradient || type == Drawing::BrushTypeRadialGradient) {
        cairoSetGradientSource(cr, static_cast<const Drawing::GradientBrush&>(brush), opacity,
                               shared->limits, shared->colorManagement.get());
        return true;
    }
    if (type == Drawing::BrushTypeImage) {
        return setImageSource(static_cast<const Drawing::ImageBrush&>(brush), opacity);
    }
    if (type == Drawing::BrushTypePattern) {
        return setPatternSource(static_cast<const Drawing::PatternBrush&>(brush), opacity);
    }
    Internal::Rgb rgb;
    if (!Internal::solidColor(brush, rgb, shared->colorManagement.get())) {
        return false;
    }
    cairo_set_source_rgba(cr, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0, opacity);
    return true;
}

bool CairoOutputContext::applyStroke() {
    if (state.stroke.isNull() || state.stroke->getBrush().isNull()) {
        return false;
    }
    const Drawing::Stroke& s = *state.stroke;
    if (!(s.getThickness() > 0) || !std::isfinite(s.getThickness())) {
        return false;
    }
    if (!setBrushSource(*s.getBrush(), Internal::strokeOpacity(s), true)) {
        return false;
    }
    cairoSetStrokeStyle(cr, s, shared->limits.getMaxCoordinate());
    return true;
}

void CairoOutputContext::paintCurrentPath(bool filled, bool stroked) {
    if (filled && !state.fill.isNull() &&
        setBrushSource(*state.fill, state.fill->getOpacity(), true)) {
        cairo_set_fill_rule(cr, state.fill->getFillMode() == Drawing::FillModeEvenOdd
                                    ? CAIRO_FILL_RULE_EVEN_ODD
                                    : CAIRO_FILL_RULE_WINDING);
        cairo_fill_preserve(cr);
    }
    if (stroked && applyStroke()) {
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

void CairoOutputContext::drawLine(float x1, float y1, float x2, float y2) {
    shared->limits.checkCall("drawLine", state, {x1, y1, x2, y2});
    const cairo_matrix_t m = cairoMatrix(state.transform);
    if (!cairoUsable(m) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2)) {
        return;
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    paintCurrentPath(false, true);
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::drawRectangle(
    float x, float y, float width, float height, float rx, float ry) {
    shared->limits.checkBox("drawRectangle", state, x, y, width, height);
    if (rx != 0 || ry != 0) {
        drawPath(Drawing::RenderContext::roundedRectanglePath(x, y, width, height, rx, ry));
        return;
    }
    const cairo_matrix_t m = cairoMatrix(state.transform);
    if (!cairoUsable(m) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
        !std::isfinite(height)) {
        return;
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairo_rectangle(cr, x, y, width, height);
    paintCurrentPath(true, true);
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::drawEllipse(float x1, float y1, float x2, float y2) {
    shared->limits.checkBox("drawEllipse", state, x1, y1, static_cast<double>(x2) - x1,
                            static_cast<double>(y2) - y1);
    const cairo_matrix_t m = cairoMatrix(state.transform);
    const double cx = (static_cast<double>(x1) + x2) / 2;
    const double cy = (static_cast<double>(y1) + y2) / 2;
    const double rx = std::fabs(static_cast<double>(x2) - x1) / 2;
    const double ry = std::fabs(static_cast<double>(y2) - y1) / 2;
    if (!cairoUsable(m) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
        !std::isfinite(ry) || rx == 0 || ry == 0) {
        return;
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // The path stays, in user space; strokes are drawn with the undistorted transform.
    cairo_restore(cr);
    paintCurrentPath(true, true);
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::drawPath(SmartPtr<Drawing::Path> path) {
    if (path.isNull()) {
        return;
    }
    shared->limits.checkCall("drawPath", state, {});
    shared->limits.checkPath("drawPath", state.transform, *path);
    const cairo_matrix_t m = cairoMatrix(state.transform);
    if (!cairoUsable(m)) {
        return;
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    addPath(*path);
    paintCurrentPath(true, true);
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::drawText(
    const Core::String& text, int length, float x, float y, float extent, bool flag) {
    shared->limits.checkText("drawText", state, x, y, extent);
    const cairo_matrix_t m = cairoMatrix(state.transform);
    if (state.font.isNull() || !cairoUsable(m) || !std::isfinite(x) || !std::isfinite(y)) {
        return;
    }
    const Drawing::Font& f = *state.font;
    const double size = std::fabs(f.getFontSize());
    if (size < 0.00001 || !std::isfinite(size)) {
        return;
    }
    const Core::String runText = Internal::textRun(text, length);
    if (runText.empty()) {
        return;
    }
    // Shaped glyphs, not text: every surface puts each glyph where the shaper said, and the
    // width a caller measured with the shaper is the width drawn.
    const SmartPtr<Fonts::ShapedRun> run = Fonts::TextShaper::shared()->shape(runText, f, extent);
    std::vector<CairoGlyphs> segments;
    for (const Fonts::ShapedSegment& segment : run->getSegments()) {
        segments.push_back(cairoGlyphs(*run, segment, x, y,
                                       format == OutputFormatPDF ? size * kCairoPdfNudge : 0));
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairoSetTextOptions(cr);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init(&fontMatrix, size * run->getHorizontalScale(), 0, 0, size, 0, 0);
    const auto useFace = [&](const Fonts::ShapedSegment& segment) {
        cairo_set_font_face(cr, shared->fonts.get(*run->getFaces()[segment.face]));
        cairo_set_font_matrix(cr, &fontMatrix);
    };
    const auto outline = [&] {
        cairo_new_path(cr);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            useFace(run->getSegments()[i]);
            cairo_glyph_path(cr, segments[i].glyphs.data(),
                             static_cast<int>(segments[i].glyphs.size()));
        }
    };
    if (!state.fill.isNull()) {
        const Drawing::BrushType type = state.fill->getBrushType();
        const bool bounded = (type == Drawing::BrushTypeLinearGradient ||
                              type == Drawing::BrushTypeRadialGradient) &&
                             static_cast<const Drawing::GradientBrush&>(*state.fill).getUnits() ==
                                 Drawing::GradientUnitsObjectBoundingBox;
        if (bounded) {
            // Gradients over the text's box need its outline first.
            outline();
            paintCurrentPath(true, false);
        } else if (setBrushSource(*state.fill, state.fill->getOpacity(), false)) {
            // Real text keeps PDF pages small, searchable and copyable.
            for (std::size_t i = 0; i < segments.size(); ++i) {
                const CairoGlyphs& g = segments[i];
                useFace(run->getSegments()[i]);
                cairoShowGlyphs(cr, g);
            }
        }
    }
    // The outline only when asked: a stroke set for rules and boxes does not thicken text.
    if (flag && !state.stroke.isNull()) {
        outline();
        paintCurrentPath(false, true);
    }
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::paintImage(
    const SmartPtr<Drawing::Image>& image, float x, float y, float width, float height) {
    const cairo_matrix_t m = cairoMatrix(state.transform);
    if (!cairoUsable(m) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) ||
        !std::isfinite(height) || width == 0 || height == 0) {
        return;
    }
    requireCanvas();
    cairo_surface_t* pixels =
        shared->images.surface(*image, shared->colorManagement.get(), shared->raster);
    if (pixels == nullptr) {
        return;
    }
    const double iw = cairo_image_surface_get_width(pixels);
    const double ih = cairo_image_surface_get_height(pixels);
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / iw, height / ih);
    cairo_set_source_surface(cr, pixels, 0, 0);
    if (shared->raster) {
        // Smoothing would otherwise blend the edge pixels with the transparent surroundings.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    }
    cairo_rectangle(cr, 0, 0, iw, ih);
    cairo_fill(cr);
    cairo_surface_destroy(pixels);
    saved.finish();
    checkStatus("drawing");
}

void CairoOutputContext::drawImage(
    SmartPtr<Drawing::Image> image, float x, float y, float width, float height, int frame) {
    shared->limits.checkBox("drawImage", state, x, y, width, height);
    if (image.isNull()) {
        return;
    }
    const Internal::FrameSelection selection(image, frame);
    paintImage(image, x, y, width, height);
}

void CairoOutputContext::draw3DObject(
    SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) {
    shared->limits.checkBox("draw3DObject", state, x, y, width, height);
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    paintImage(object->getPreviewImage(), x, y, width, height);
}

void CairoOutputContext::drawMediaObject(
    SmartPtr<Drawing::MediaObject> object, float x, float y, float width, float height) {
    shared->limits.checkBox("drawMediaObject", state, x, y, width, height);
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    paintImage(object->getPreviewImage(), x, y, width, height);
}

SmartPtr<Drawing::IOutputContext> CairoOutputContext::createDocumentFragment(float width,
                                                                             float height) {
    shared->limits.checkFragmentSize("createDocumentFragment", width, height);
    SmartPtr<Drawing::IOutputContext> fragment(new CairoOutputContext(shared, width, height));
    ++shared->fragmentCount;
    return fragment;
}

void CairoOutputContext::drawDocumentFragment(SmartPtr<Drawing::IOutputContext> fragment) {
    if (fragment.isNull()) {
        DEVICES_FAIL("drawDocumentFragment of a null fragment", kSource);
    }
    SmartPtr<CairoOutputContext> other = Core::dynamicPointerCast<CairoOutputContext>(fragment);
    if (other.isNull() || other->shared.get() != shared.get() || other->root) {
        DEVICES_FAIL("drawDocumentFragment of a fragment made by another device", kSource);
    }
    // A recording surface painted into itself, directly or through others, never ends; one
    // that replays others a great many times takes as long to render.
    const auto placedOf = [](const CairoOutputContext* f) -> const auto& {
        return f->placed;
    };
    shared->limits.checkPlacement(
        "drawDocumentFragment", root, Internal::countReplays(other.get(), this, placedOf),
        root ? Internal::FragmentReplays() : Internal::countReplays(this, this, placedOf));
    cairo_rectangle_t extents = {0, 0, 0, 0};
    cairo_recording_surface_get_extents(other->surface, &extents);
    shared->limits.checkBox("drawDocumentFragment", state, 0, 0, extents.width, extents.height);
    const cairo_matrix_t m = cairoMatrix(state.transform);
    ++shared->placementCount;
    if (!cairoUsable(m)) {
        return;
    }
    begin();
    SavedState saved(cr);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, other->surface, 0, 0);
    cairo_paint(cr);
    saved.finish();
    checkStatus("drawing");
    if (!root) {
        placed.push_back(other);
    }
}

bool CairoOutputContext::isFragmentOf(SmartPtr<Drawing::IOutputContext> device) {
    SmartPtr<CairoOutputContext> other = Core::dynamicPointerCast<CairoOutputContext>(device);
    return !other.isNull() && other.get() != this && other->shared.get() == shared.get();
}

Core::String CairoOutputContext::getHashKey() {
    return Core::String(("cairo-fragment-" + std::to_string(id)).c_str());
}

void CairoOutputContext::beginMarkedContent(const Core::String& tag) {
    (void)tag;
}

void CairoOutputContext::endMarkedContent() {}

void CairoOutputContext::setColorManagement(const SmartPtr<Drawing::ColorManagement>& management) {
    shared->colorManagement = management;
}

void CairoOutputContext::setProperty(const Drawing::DrawingProperty& property) {
    (void)property;
}

void CairoOutputContext::addMetadata(SmartPtr<Drawing::Metadata> metadata) {
    (void)metadata;
}

void CairoOutputContext::setPixelBudget(std::int64_t pixels) {
    if (pixels < 1) {
        DEVICES_FAIL("CairoOutputContext::setPixelBudget: a budget of " + std::to_string(pixels) +
                         " pixels is below 1",
                     kSource);
    }
    shared->pixelBudget = pixels;
}

std::int64_t CairoOutputContext::getPixelBudget() const {
    return shared->pixelBudget;
}

const std::vector<std::string>& CairoOutputContext::getWrittenFiles() const {
    return shared->writtenFiles;
}

int CairoOutputContext::getPageCount() const {
    return shared->pageCount;
}

int CairoOutputContext::getFragmentCount() const {
    return shared->fragmentCount;
}

int CairoOutputContext::getPlacementCount() const {
    return shared->placementCount;
}

}  // namespace Devices
