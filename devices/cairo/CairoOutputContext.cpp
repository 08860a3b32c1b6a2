// CairoOutputContext: every drawing call saves the Cairo state, sets the clip in page space and
// the pushed transform, builds the shape and paints it with the pushed fill and stroke. Cairo
// errors stick to the context, so values Cairo would reject (singular matrices, negative
// dashes, invalid text) are screened before they reach it.
#include "devices/cairo/CairoOutputContext.h"

#include "core/ByteArray.h"
#include "drawing/color/Color.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContext.h"

#include "codecs/DecodedImage.h"
#include "codecs/PngEncoder.h"
#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/internal/PendingFile.h"
#include "devices/internal/ReleaseQueue.h"
#include "fonts/TextShaper.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace Devices {

using Core::SmartPtr;
using Drawing::Brush;
using Drawing::Matrix;

namespace {

const char* const kSource = "CairoOutputContext";
const std::size_t kImageCacheSize = 16;
const double kPi = 3.14159265358979323846;

bool finite(double a) {
    return std::isfinite(a);
}

// Cairo puts a context into a permanent error state for a singular or non-finite matrix.
bool usable(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    return finite(m.xx) && finite(m.yx) && finite(m.xy) && finite(m.yy) && finite(m.x0) &&
           finite(m.y0) && det != 0 && finite(det);
}

cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(),
                      m.getTranslateX(), m.getTranslateY());
    return c;
}

cairo_extend_t extendOf(Drawing::GradientSpreadMethod spread) {
    switch (spread) {
        case Drawing::GradientSpreadMethodPad: return CAIRO_EXTEND_PAD;
        case Drawing::GradientSpreadMethodReflect: return CAIRO_EXTEND_REFLECT;
        case Drawing::GradientSpreadMethodRepeat: return CAIRO_EXTEND_REPEAT;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

cairo_line_cap_t capOf(Drawing::LineCap cap) {
    switch (cap) {
        case Drawing::LineCapButt: return CAIRO_LINE_CAP_BUTT;
        case Drawing::LineCapRound: return CAIRO_LINE_CAP_ROUND;
        case Drawing::LineCapSquare: return CAIRO_LINE_CAP_SQUARE;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

cairo_line_join_t joinOf(Drawing::LineJoin join) {
    switch (join) {
        case Drawing::LineJoinMiter: return CAIRO_LINE_JOIN_MITER;
        case Drawing::LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
        case Drawing::LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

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

// Cairo faces over the shaper's faces, one per face for an output (the page device and its
// fragments), so that a PDF subsets each face once. Cairo opens the files itself. Its PDF
// writer still embeds a face twice when the text mixes glyphs of single WinAnsi characters
// with others (ligatures such as "ffi", characters beyond WinAnsi): the former go into an
// 8-bit subset, the rest into a CID subset, a split it offers no way to turn off.
class CairoFaces {
public:
    CairoFaces() = default;
    ~CairoFaces() {
        for (auto& entry : faces) {
            cairo_font_face_destroy(entry.second);
        }
    }
    CairoFaces(const CairoFaces&) = delete;
    CairoFaces& operator=(const CairoFaces&) = delete;

    cairo_font_face_t* get(const Fonts::FontFace& face) {
        const auto found = faces.find(face.getKey());
        if (found != faces.end()) {
            return found->second;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE,
                           reinterpret_cast<const FcChar8*>(face.getPath().c_str()));
        FcPatternAddInteger(pattern, FC_INDEX, face.getIndex());
        cairo_font_face_t* created = cairo_ft_font_face_create_for_pattern(pattern);
        FcPatternDestroy(pattern);
        faces.emplace(face.getKey(), created);
        return created;
    }

private:
    std::map<std::string, cairo_font_face_t*> faces;
};

// One segment of a shaped run as Cairo takes it: glyphs at page positions and, for PDF text
// extraction, the segment's text with clusters tying glyphs to it.
struct CairoGlyphs {
    std::vector<cairo_glyph_t> glyphs;
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t flags = cairo_text_cluster_flags_t(0);
};

// Cairo's PDF writer rounds glyph widths to thousandths of an em and keeps a text position
// a viewer does not share, so a viewer's pen drifts further with every glyph of one text
// line. Cairo starts a new line, at the exact position, where the baseline moves: words (and
// every 32 glyphs of a long one) are lowered by turns by this much of the size, far below what
// a device can show, so the drift never outgrows one word.
const double kCairoPdfNudge = 0.0015;
const int kCairoPdfPiece = 32;

// A cluster's text as Cairo takes it. Cairo refuses noncharacters (U+FDD0 to U+FDEF and the
// last two code points of every plane) as invalid UTF-8 and leaves the context in error, so
// they go as U+FFFD: the glyphs are drawn all the same.
std::string clusterUtf8(std::u16string units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            if ((c & 0xFFFE) == 0xFFFE) {
                units.replace(i, 2, 1, u'\uFFFD');
            } else {
                ++i;
            }
        } else if ((u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE) {
            units[i] = u'\uFFFD';
        }
    }
    return Core::String(units).toUTF8();
}

CairoGlyphs cairoGlyphs(const Fonts::ShapedRun& run,
                        const Fonts::ShapedSegment& segment,
                        double x,
                        double y,
                        double nudge) {
    CairoGlyphs out;
    const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
    const std::u16string& units = run.getText().units16();
    // Consecutive glyphs of one cluster, in drawing order.
    std::vector<std::pair<uint32_t, int>> groups;
    bool raised = false;
    int piece = 0;
    for (uint32_t i = segment.firstGlyph; i < segment.firstGlyph + segment.glyphCount; ++i) {
        const Fonts::ShapedGlyph& g = glyphs[i];
        const bool space = g.cluster < units.size() && units[g.cluster] == u' ';
        if (nudge != 0 && !space && (++piece > kCairoPdfPiece || (i > segment.firstGlyph &&
                                                                 groups.back().first != g.cluster &&
                                                                 units[groups.back().first] == u' '))) {
            raised = !raised;
            piece = 1;
        }
        out.glyphs.push_back(cairo_glyph_t{g.glyphId, x + g.x, y + g.y + (raised ? nudge : 0)});
        if (groups.empty() || groups.back().first != g.cluster) {
            groups.emplace_back(g.cluster, 1);
        } else {
            ++groups.back().second;
        }
    }
    // Each cluster's text runs to the next cluster start; the first also takes any text before
    // it. The text is in logical order, the clusters in drawing order (backwards for RTL).
    std::map<uint32_t, int> bytes;
    for (const auto& group : groups) {
        bytes.emplace(group.first, 0);
    }
    if (bytes.size() != groups.size()) {
        // A cluster split by another: no clean mapping, so the glyphs go without text.
        out.clusters.clear();
        return out;
    }
    const std::u16string& text = run.getText().units16();
    const uint32_t end = segment.textStart + segment.textLength;
    for (auto it = bytes.begin(); it != bytes.end(); ++it) {
        const uint32_t from = it == bytes.begin() ? segment.textStart : it->first;
        const auto next = std::next(it);
        const uint32_t to = next == bytes.end() ? end : next->first;
        const std::string piece = clusterUtf8(text.substr(from, to > from ? to - from : 0));
        it->second = static_cast<int>(piece.size());
        out.utf8 += piece;
    }
    for (const auto& group : groups) {
        out.clusters.push_back(cairo_text_cluster_t{bytes[group.first], group.second});
    }
    if (segment.rightToLeft) {
        // Backward clusters follow the text forwards and the glyphs from the last one back,
        // so the first cluster is the one drawn rightmost.
        std::reverse(out.clusters.begin(), out.clusters.end());
        out.flags = CAIRO_TEXT_CLUSTER_FLAG_BACKWARD;
    }
    return out;
}

// Writes a page surface as PNG through our encoder. Pages are mostly flat colour: the Up filter
// and a low level compress them about as well as adaptive filtering at zlib's default, at a
// fraction of the time, and the bands a page shares with the page before (the static form of a
// variable-data job) are not compressed again. Opaque pages (all of them, painted white first)
// are written as RGB.
void writePagePng(cairo_surface_t* page,
                  const std::string& path,
                  float resolution,
                  Codecs::PngEncoder& encoder) {
    const int width = cairo_image_surface_get_width(page);
    const int height = cairo_image_surface_get_height(page);
    const int stride = cairo_image_surface_get_stride(page);
    const unsigned char* data = cairo_image_surface_get_data(page);
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 255) {
                opaque = false;
                break;
            }
        }
    }
    const std::size_t channels = opaque ? 3 : 4;
    Core::ByteArray pixels(static_cast<std::size_t>(width) * height * channels);
    uint8_t* out = pixels.ptr();
    for (int y = 0; y < height; ++y) {
        // ARGB32 is a native-endian 32-bit word with premultiplied colour.
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, out += channels) {
            const uint32_t word = row[x];
            const uint32_t a = word >> 24;
            uint32_t r = (word >> 16) & 0xFF;
            uint32_t g = (word >> 8) & 0xFF;
            uint32_t b = word & 0xFF;
            if (!opaque) {
                r = a == 0 ? 0 : (r * 255 + a / 2) / a;
                g = a == 0 ? 0 : (g * 255 + a / 2) / a;
                b = a == 0 ? 0 : (b * 255 + a / 2) / a;
                out[3] = static_cast<uint8_t>(a);
            }
            out[0] = static_cast<uint8_t>(r);
            out[1] = static_cast<uint8_t>(g);
            out[2] = static_cast<uint8_t>(b);
        }
    }
    const Drawing::Bitmap bitmap(width, height, static_cast<int>(channels),
                                 Drawing::ColorSpace::getShared(Drawing::ColorSpaceTypeRGB),
                                 std::move(pixels));
    Codecs::EncodeOptions options;
    options.resolution = resolution;
    options.filter = Codecs::PngFilterUp;
    options.compressionLevel = 1;
    const Core::ByteArray png = encoder.encodeNext(bitmap, options);
    Internal::PendingFile file(path, "CairoOutputContext::endPage", kSource);
    file.write(reinterpret_cast<const char*>(png.ptr()), png.size());
    file.commit("CairoOutputContext::endPage");
}

// Cairo's PDF output goes through the pending file, so that its failures name the file and
// the system's reason, and a PDF that did not complete never has its name.
cairo_status_t writePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<Internal::PendingFile*>(closure);
    return file->write(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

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
    // Image surfaces by hash key, most recent last. One surface per image lets the PDF
    // writer store the pixels once however often they are drawn.
    std::vector<std::pair<std::string, cairo_surface_t*>> images;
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

    ~Shared() override {
        for (auto& entry : images) {
            cairo_surface_destroy(entry.second);
        }
    }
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
    if (!(resolution > 0) || !finite(resolution)) {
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
    cairo_rectangle_t extents = {0, 0, finite(width) && width > 0 ? width : 0,
                                 finite(height) && height > 0 ? height : 0};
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
        DEVICES_FAIL(std::string(operation) + " is not available on a document fragment",
                       kSource);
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
            surface = cairo_pdf_surface_create_for_stream(writePdfBytes, shared->pdfFile.get(),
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
    writePagePng(page, path, shared->resolution, shared->pageEncoder);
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
                if (finite(c.x) && finite(c.y)) {
                    cairo_move_to(cr, c.x, c.y);
                }
                break;
            case Drawing::PathCommandLineTo:
                if (finite(c.x) && finite(c.y)) {
                    cairo_line_to(cr, c.x, c.y);
                }
                break;
            case Drawing::PathCommandCurveTo:
                if (finite(c.x) && finite(c.y) && finite(c.x1) && finite(c.y1) && finite(c.x2) &&
                    finite(c.y2)) {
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

void CairoOutputContext::setGradientSource(const Drawing::GradientBrush& gradient, double opacity) {
    cairo_pattern_t* pattern = nullptr;
    // The stretch of an elliptical radial gradient, in gradient space.
    cairo_matrix_t stretch;
    cairo_matrix_init_identity(&stretch);
    const char* const operation = "painting with a gradient";
    shared->limits.checkMatrix(operation, "gradient matrix", gradient.getMatrix());
    if (gradient.getBrushType() == Drawing::BrushTypeLinearGradient) {
        const auto& linear = static_cast<const Drawing::LinearGradientBrush&>(gradient);
        shared->limits.checkValues(
            operation, "gradient geometry",
            {linear.getX1(), linear.getY1(), linear.getX2(), linear.getY2()});
        pattern = cairo_pattern_create_linear(linear.getX1(), linear.getY1(), linear.getX2(),
                                              linear.getY2());
    } else {
        const auto& radial = static_cast<const Drawing::RadialGradientBrush&>(gradient);
        const double cx = radial.getCenterX();
        const double cy = radial.getCenterY();
        const double rx = std::fabs(radial.getRadiusX());
        const double ry = std::fabs(radial.getRadiusY());
        shared->limits.checkValues(operation, "gradient geometry", {cx, cy, rx, ry});
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, rx);
        if (rx != 0 && ry != rx) {
            cairo_matrix_translate(&stretch, cx, cy);
            cairo_matrix_scale(&stretch, 1, ry / rx);
            cairo_matrix_translate(&stretch, -cx, -cy);
        }
    }
    // Gradient space to user space: the stretch, then the gradient's own matrix, then the
    // bounding box for gradients in object units.
    cairo_matrix_t toUser;
    const cairo_matrix_t own = toCairo(gradient.getMatrix());
    cairo_matrix_multiply(&toUser, &stretch, &own);
    if (gradient.getUnits() == Drawing::GradientUnitsObjectBoundingBox) {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        cairo_path_extents(cr, &x1, &y1, &x2, &y2);
        cairo_matrix_t box;
        cairo_matrix_init(&box, x2 - x1, 0, 0, y2 - y1, x1, y1);
        cairo_matrix_t combined;
        cairo_matrix_multiply(&combined, &toUser, &box);
        toUser = combined;
    }
    cairo_matrix_t toPattern = toUser;
    if (!usable(toUser) || cairo_matrix_invert(&toPattern) != CAIRO_STATUS_SUCCESS) {
        // A flat gradient covers no area: nothing is painted.
        cairo_pattern_destroy(pattern);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_set_matrix(pattern, &toPattern);
    cairo_pattern_set_extend(pattern, extendOf(gradient.getSpreadMethod()));
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    double previous = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Internal::Rgb rgb;
        const bool known =
            Internal::toRgb(stops[i].getColor(), rgb, shared->colorManagement.get());
        // As the PDF device reads them: an offset that is not a number stays at the one before,
        // an opacity that is not a number is transparent.
        previous = Internal::unitOr(stops[i].getOffset(), previous);
        cairo_pattern_add_color_stop_rgba(
            pattern, previous, rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0,
            known ? Internal::unitOr(stops[i].getOpacity(), 0) * opacity : 0);
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Sets `pattern` as the source, repeating its cell unless `repeat` is false, with `cellToUser`
// placing the cell in user space. Takes the pattern's reference.
void CairoOutputContext::setCellSource(cairo_pattern_t* pattern,
                                       const cairo_matrix_t& cellToUser,
                                       bool repeat) {
    cairo_matrix_t toCell = cellToUser;
    if (!usable(cellToUser) || cairo_matrix_invert(&toCell) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(pattern);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        return;
    }
    cairo_pattern_set_matrix(pattern, &toCell);
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

bool CairoOutputContext::setImageSource(const Drawing::ImageBrush& brush, double opacity) {
    if (brush.getImage().isNull()) {
        return false;
    }
    cairo_surface_t* pixels = imageSurface(brush.getImage());
    if (pixels == nullptr) {
        return false;
    }
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    shared->limits.checkMatrix("painting with an image brush", "image brush matrix",
                               brush.getMatrix());
    Internal::ImageTiling tiling;
    if (!Internal::imageTiling(brush, cairo_image_surface_get_width(pixels),
                               cairo_image_surface_get_height(pixels), x1, y1, x2 - x1, y2 - y1,
                               tiling)) {
        cairo_surface_destroy(pixels);
        return false;
    }
    // One cell, with the mirrored copies of the flip modes, drawn once as a recording.
    cairo_rectangle_t extents = {0, 0, tiling.cellWidth, tiling.cellHeight};
    cairo_surface_t* cell = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cellCr = cairo_create(cell);
    for (int j = 0; j < (tiling.flipY ? 2 : 1); ++j) {
        for (int i = 0; i < (tiling.flipX ? 2 : 1); ++i) {
            cairo_save(cellCr);
            cairo_translate(cellCr, i == 1 ? 2 * tiling.portWidth : 0,
                            j == 1 ? 2 * tiling.portHeight : 0);
            cairo_scale(cellCr, i == 1 ? -1 : 1, j == 1 ? -1 : 1);
            cairo_rectangle(cellCr, 0, 0, tiling.portWidth, tiling.portHeight);
            cairo_clip(cellCr);
            cairo_scale(cellCr, tiling.portWidth / tiling.viewBoxWidth,
                        tiling.portHeight / tiling.viewBoxHeight);
            // The view box alone, its edge pixels repeated outward, so that smoothing never
            // reaches the pixels around it.
            cairo_surface_t* shown =
                cairo_surface_create_for_rectangle(pixels, tiling.viewBoxX, tiling.viewBoxY,
                                                   tiling.viewBoxWidth, tiling.viewBoxHeight);
            cairo_set_source_surface(cellCr, shown, 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cellCr), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cellCr, opacity);
            cairo_surface_destroy(shown);
            cairo_restore(cellCr);
        }
    }
    cairo_destroy(cellCr);
    cairo_surface_destroy(pixels);
    // Cells repeat every step; beyond the cell a step is empty.
    cairo_rectangle_t stepExtents = {0, 0, tiling.stepX, tiling.stepY};
    cairo_surface_t* step = cell;
    if (tiling.stepX != tiling.cellWidth || tiling.stepY != tiling.cellHeight) {
        step = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &stepExtents);
        cairo_t* stepCr = cairo_create(step);
        cairo_set_source_surface(stepCr, cell, 0, 0);
        cairo_paint(stepCr);
        cairo_destroy(stepCr);
        cairo_surface_destroy(cell);
    }
    cairo_matrix_t cellToUser;
    cairo_matrix_init_translate(&cellToUser, tiling.portX, tiling.portY);
    const cairo_matrix_t own = toCairo(brush.getMatrix());
    cairo_matrix_t combined;
    cairo_matrix_multiply(&combined, &cellToUser, &own);
    setCellSource(cairo_pattern_create_for_surface(step), combined, tiling.repeat);
    cairo_surface_destroy(step);
    return true;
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
    setCellSource(cairo_pattern_create_for_surface(cell), toCairo(brush.getMatrix()), true);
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
        setGradientSource(static_cast<const Drawing::GradientBrush&>(brush), opacity);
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
    if (!(s.getThickness() > 0) || !finite(s.getThickness())) {
        return false;
    }
    if (!setBrushSource(*s.getBrush(), Internal::strokeOpacity(s), true)) {
        return false;
    }
    cairo_set_line_width(cr, s.getThickness());
    cairo_set_line_cap(cr, capOf(s.getStartLineCap()));
    cairo_set_line_join(cr, joinOf(s.getLineJoin()));
    // The PDF device's rules: a miter limit of 1 to 10,000, dashes solid when a length is
    // negative or beyond the range, an offset beyond the range read as 0.
    const double limit = shared->limits.getMaxCoordinate();
    cairo_set_miter_limit(cr, finite(s.getMiterLimit()) && s.getMiterLimit() > 1
                                  ? std::min<double>(s.getMiterLimit(), 1e4)
                                  : 1);
    const Core::Vector<float> dashes = s.getDashArray();
    std::vector<double> lengths;
    bool valid = dashes.size() > 0;
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        valid = valid && dashes[i] >= 0 && dashes[i] <= limit;
        total += dashes[i];
        lengths.push_back(dashes[i]);
    }
    // Negative or all-zero dash lengths would put Cairo in an error state; such strokes are
    // drawn solid, as the SVG device does.
    if (valid && total > 0) {
        const double offset = s.getDashOffset();
        cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()),
                       std::fabs(offset) <= limit ? offset : 0);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    return true;
}

void CairoOutputContext::paintCurrentPath(bool filled, bool stroked) {
    if (filled && !state.fill.isNull() && setBrushSource(*state.fill, state.fill->getOpacity(), true)) {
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
    const cairo_matrix_t m = toCairo(state.transform);
    if (!usable(m) || !finite(x1) || !finite(y1) || !finite(x2) || !finite(y2)) {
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
    const cairo_matrix_t m = toCairo(state.transform);
    if (!usable(m) || !finite(x) || !finite(y) || !finite(width) || !finite(height)) {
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
    const cairo_matrix_t m = toCairo(state.transform);
    const double cx = (static_cast<double>(x1) + x2) / 2;
    const double cy = (static_cast<double>(y1) + y2) / 2;
    const double rx = std::fabs(static_cast<double>(x2) - x1) / 2;
    const double ry = std::fabs(static_cast<double>(y2) - y1) / 2;
    if (!usable(m) || !finite(cx) || !finite(cy) || !finite(rx) || !finite(ry) || rx == 0 ||
        ry == 0) {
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
    const cairo_matrix_t m = toCairo(state.transform);
    if (!usable(m)) {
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
    const cairo_matrix_t m = toCairo(state.transform);
    if (state.font.isNull() || !usable(m) || !finite(x) || !finite(y)) {
        return;
    }
    const Drawing::Font& f = *state.font;
    const double size = std::fabs(f.getFontSize());
    if (size < 0.00001 || !finite(size)) {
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
    // Unhinted metrics everywhere, recording surfaces included, so that Cairo's own glyph
    // widths (the PDF's /Widths) agree with the shaper's advances; outlines hinted only
    // vertically, so that no stem moves sideways from where the shaper put its glyph.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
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
                if (g.clusters.empty()) {
                    cairo_show_glyphs(cr, g.glyphs.data(), static_cast<int>(g.glyphs.size()));
                } else {
                    cairo_show_text_glyphs(cr, g.utf8.data(), static_cast<int>(g.utf8.size()),
                                           g.glyphs.data(), static_cast<int>(g.glyphs.size()),
                                           g.clusters.data(), static_cast<int>(g.clusters.size()),
                                           g.flags);
                }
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

cairo_surface_t* CairoOutputContext::imageSurface(const SmartPtr<Drawing::Image>& image) {
    const std::string key = Internal::imageKey(*image);
    for (std::size_t i = 0; !key.empty() && i < shared->images.size(); ++i) {
        if (shared->images[i].first == key) {
            return cairo_surface_reference(shared->images[i].second);
        }
    }
    const Drawing::Size size = image->getSize();
    if (size.width <= 0 || size.height <= 0 || size.width > 32767 || size.height > 32767) {
        return nullptr;
    }
    // Decoded files hand out premultiplied pixels as they are; other images straight alpha.
    auto* decoded = dynamic_cast<Codecs::DecodedImage*>(image.get());
    Core::ByteArray bgra;
    const SmartPtr<Drawing::Bitmap> proof =
        shared->colorManagement.isNull()
            ? SmartPtr<Drawing::Bitmap>()
            : Internal::proofBitmap(image->getBitmap(0), image->getMinIsWhite(),
                                    shared->colorManagement.get());
    if (!proof.isNull() && proof->getColorSpaceType() == Drawing::ColorSpaceTypeRGB) {
        bgra = Drawing::RAWImage(proof, false, true, 72, 72).getBGRAImage();
    } else {
        bgra = decoded != nullptr ? decoded->getBGRAImage(true) : image->getBGRAImage();
    }
    const std::size_t needed =
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
    if (bgra.size() < needed) {
        DEVICES_FAIL("image pixels hold " + std::to_string(bgra.size()) + " bytes, " +
                           std::to_string(size.width) + " x " + std::to_string(size.height) +
                           " needs " + std::to_string(needed),
                       kSource);
    }
    cairo_surface_t* pixels =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
        const cairo_status_t status = cairo_surface_status(pixels);
        cairo_surface_destroy(pixels);
        DEVICES_FAIL(std::string("image surface: ") + cairo_status_to_string(status), kSource);
    }
    cairo_surface_flush(pixels);
    unsigned char* data = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    const uint8_t* source = bgra.ptr();
    const bool premultiplied = decoded != nullptr;
    for (int y = 0; y < size.height; ++y) {
        // ARGB32 is a native-endian 32-bit word with premultiplied colour.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const uint8_t* p = source + static_cast<std::size_t>(y) * size.width * 4;
        for (int x = 0; x < size.width; ++x, p += 4) {
            const uint32_t a = p[3];
            const uint32_t r = premultiplied ? p[2] : (p[2] * a + 127) / 255;
            const uint32_t g = premultiplied ? p[1] : (p[1] * a + 127) / 255;
            const uint32_t b = premultiplied ? p[0] : (p[0] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(pixels);
    if (decoded != nullptr && !shared->raster && decoded->getFormat() == Drawing::ImageFormatJPEG &&
        decoded->getFrameInfo().space->getType() != Drawing::ColorSpaceTypeCMYK) {
        // The PDF stores the JPEG file itself instead of recompressing the pixels; set once
        // the pixels are final, as Cairo drops mime data of a surface marked dirty.
        const Core::ByteArray& jpeg = decoded->getSourceBytes();
        auto* copy = static_cast<unsigned char*>(std::malloc(jpeg.size()));
        if (copy != nullptr) {
            std::memcpy(copy, jpeg.ptr(), jpeg.size());
            if (cairo_surface_set_mime_data(pixels, CAIRO_MIME_TYPE_JPEG, copy, jpeg.size(),
                                            std::free, copy) != CAIRO_STATUS_SUCCESS) {
                std::free(copy);
            }
        }
    }
    if (!key.empty()) {
        if (shared->images.size() >= kImageCacheSize) {
            cairo_surface_destroy(shared->images.front().second);
            shared->images.erase(shared->images.begin());
        }
        shared->images.emplace_back(key, cairo_surface_reference(pixels));
    }
    return pixels;
}

void CairoOutputContext::paintImage(
    const SmartPtr<Drawing::Image>& image, float x, float y, float width, float height) {
    const cairo_matrix_t m = toCairo(state.transform);
    if (!usable(m) || !finite(x) || !finite(y) || !finite(width) || !finite(height) || width == 0 ||
        height == 0) {
        return;
    }
    requireCanvas();
    cairo_surface_t* pixels = imageSurface(image);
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
    const cairo_matrix_t m = toCairo(state.transform);
    ++shared->placementCount;
    if (!usable(m)) {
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

void CairoOutputContext::setColorManagement(
    const SmartPtr<Drawing::ColorManagement>& management) {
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
