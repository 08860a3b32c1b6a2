// SvgOutputContext: every drawing call becomes one element carrying the pushed state (paint
// attributes, transform, clip groups); consecutive shapes that share all of it are written in
// one group that carries it. Definitions (gradients, clip paths, symbols) are written inline
// before their first use in the content they belong to.
#include "devices/svg/SvgOutputContext.h"

#include "core/Encoder.h"
#include "core/MD5MessageDigest.h"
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

#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/internal/PendingFile.h"
#include "devices/internal/ReleaseQueue.h"
#include "devices/svg/SvgImages.h"
#include "devices/svg/SvgPaint.h"
#include "devices/svg/SvgSyntax.h"
#include "devices/svg/SvgText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

namespace Devices {

using Core::SmartPtr;
using Drawing::Brush;
using Drawing::Matrix;

using Internal::escapeXml;

namespace {

const char* const kSource = "SvgOutputContext";

}  // namespace

// What the page device and all its fragments share: ids, counters and finished pages.
struct SvgOutputContext::Shared : public Core::Object {
    std::string folder;
    std::string prefix;
    int nextId = 1;
    int pageNumber = 0;
    // Pages written before the current document started.
    int documentStart = 0;
    int fragmentCount = 0;
    int placementCount = 0;
    std::vector<std::string> pageTexts;
    std::vector<std::string> writtenFiles;
    SvgImages images;
    Internal::DeviceLimits limits{kSource, Internal::kMaxCoordinate};
    SvgText text;
    Core::SmartPtr<Drawing::ColorManagement> colorManagement;
    // The fragments alive, whose states the page device clears when it goes.
    std::set<SvgOutputContext*> fragments;
};

SvgOutputContext::SvgOutputContext(const std::string& folder, const std::string& prefix)
    : shared(new Shared()),
      root(true),
      id(0),
      fragmentWidth(0),
      fragmentHeight(0),
      openGroups(0),
      pageOpen(false),
      pageWidth(0),
      pageHeight(0) {
    shared->folder = folder;
    shared->prefix = prefix;
}

SvgOutputContext::SvgOutputContext(const SmartPtr<Shared>& newShared, float width, float height)
    : shared(newShared),
      root(false),
      id(newShared->nextId++),
      fragmentWidth(width),
      fragmentHeight(height),
      openGroups(0),
      pageOpen(false),
      pageWidth(0),
      pageHeight(0) {
    shared->fragments.insert(this);
}

SvgOutputContext::~SvgOutputContext() {
    if (root) {
        Internal::ReleaseQueue::releaseStates(
            shared->fragments,
            [](SvgOutputContext& f) -> Drawing::GraphicsState& { return f.state; });
    } else {
        shared->fragments.erase(this);
    }
    Internal::ReleaseQueue::releaseFragment(placed, state);
}

int SvgOutputContext::getOutputType() {
    return 7;
}

void SvgOutputContext::startDocument() {
    shared->documentStart = shared->pageNumber;
}

void SvgOutputContext::endDocument() {
    if (!root) {
        return;
    }
    // As every device of this library: a document without a page is refused, not written.
    if (shared->pageNumber == shared->documentStart && !pageOpen) {
        DEVICES_FAIL("endDocument: the document has no page; none was written", kSource);
    }
    shared->documentStart = shared->pageNumber;
}

void SvgOutputContext::requireRoot(const char* operation) const {
    if (!root) {
        DEVICES_FAIL(std::string(operation) + " is not available on a document fragment", kSource);
    }
}

void SvgOutputContext::startPage(const Drawing::SizeF& size) {
    requireRoot("startPage");
    shared->limits.checkPageSize("startPage", size, Internal::kMaxCoordinate);
    pageOpen = true;
    pageWidth = size.width;
    pageHeight = size.height;
    body.clear();
    run = Run();
    placed.clear();
    writtenClip = Core::Vector<SmartPtr<Drawing::Path>>();
    writtenClipIds.clear();
    writtenGradients.clear();
    writtenPatterns.clear();
    symbolsInFile.clear();
    openGroups = 0;
}

void SvgOutputContext::endPage() {
    requireRoot("endPage");
    if (!pageOpen) {
        DEVICES_FAIL("endPage without startPage", kSource);
    }
    pageOpen = false;
    endRun();
    while (openGroups > 0) {
        body += "</g>\n";
        --openGroups;
    }
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text +=
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
        svgNumber(pageWidth) + "pt\" height=\"" + svgNumber(pageHeight) + "pt\" viewBox=\"0 0 " +
        svgNumber(pageWidth) + " " + svgNumber(pageHeight) + "\">\n";
    text += shared->text.embeddedFonts();
    text += body;
    text += "</svg>\n";
    body.clear();
    placed.clear();

    const int number = ++shared->pageNumber;
    if (shared->folder.empty()) {
        shared->pageTexts.push_back(std::move(text));
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(shared->folder, error);
    const std::string path = (std::filesystem::path(shared->folder) /
                              Internal::pageFileName(shared->prefix, number, ".svg"))
                                 .string();
    Internal::PendingFile file(path, "SvgOutputContext::endPage", kSource);
    file.write(text.data(), text.size());
    file.commit("SvgOutputContext::endPage");
    shared->writtenFiles.push_back(path);
}

void SvgOutputContext::setStroke(SmartPtr<Drawing::Stroke> newStroke) {
    state.stroke = newStroke;
}

void SvgOutputContext::setFill(SmartPtr<Brush> newFill) {
    state.fill = newFill;
}

void SvgOutputContext::setClip(const Core::Vector<SmartPtr<Drawing::Path>>& newClip) {
    for (std::size_t i = 0; i < newClip.size(); ++i) {
        if (!newClip[i].isNull()) {
            shared->limits.checkPath("setClip", Matrix(), *newClip[i]);
        }
    }
    state.clip = newClip;
}

void SvgOutputContext::setTransform(const Matrix& newTransform) {
    state.transform = newTransform;
}

void SvgOutputContext::setFont(SmartPtr<Drawing::Font> newFont) {
    state.font = newFont;
}

std::string SvgOutputContext::transformAttribute() const {
    if (svgIsExactIdentity(state.transform)) {
        return std::string();
    }
    return " transform=\"" + svgMatrix(state.transform) + "\"";
}

void SvgOutputContext::writeClipOpen(std::string& out) {
    if (state.clip.size() == 0) {
        return;
    }
    // The same path objects as last time keep their clipPath elements.
    bool same = state.clip.size() == writtenClip.size();
    for (std::size_t i = 0; same && i < state.clip.size(); ++i) {
        same = state.clip[i].get() == writtenClip[i].get();
    }
    if (!same) {
        writtenClip = state.clip;
        writtenClipIds.clear();
        for (std::size_t i = 0; i < state.clip.size(); ++i) {
            const std::string clipId = "c" + std::to_string(shared->nextId++);
            writtenClipIds.push_back(clipId);
            body += "<clipPath id=\"" + clipId + "\" clipPathUnits=\"userSpaceOnUse\">";
            if (!state.clip[i].isNull()) {
                body += "<path d=\"" + svgPathData(*state.clip[i]) + "\"/>";
            }
            body += "</clipPath>\n";
        }
    }
    for (const std::string& clipId : writtenClipIds) {
        out += "<g clip-path=\"url(#" + clipId + ")\">";
    }
}

void SvgOutputContext::writeClipClose(std::string& out) {
    for (std::size_t i = 0; i < writtenClipIds.size() && i < state.clip.size(); ++i) {
        out += "</g>";
    }
}

std::string SvgOutputContext::gradientReference(const Drawing::GradientBrush& gradient) {
    std::string key = gradient.getHashKey().toUTF8();
    for (const auto& written : writtenGradients) {
        if (written.first == key) {
            return written.second;
        }
    }
    const std::string gradientId = "g" + std::to_string(shared->nextId++);
    body +=
        "<defs>" + svgGradient(gradient, gradientId, shared->colorManagement.get()) + "</defs>\n";
    writtenGradients.emplace_back(std::move(key), gradientId);
    return gradientId;
}

std::string SvgOutputContext::tileReference(const Brush& brush) {
    std::string content;
    std::string tile;
    Matrix matrix;
    if (brush.getBrushType() == Drawing::BrushTypePattern) {
        const auto& pattern = static_cast<const Drawing::PatternBrush&>(brush);
        const double width = pattern.getWidth();
        const double height = pattern.getHeight();
        Drawing::IOutputContext* cell = pattern.getPatternRenderContext();
        if (cell == nullptr) {
            return std::string();
        }
        auto* fragment = dynamic_cast<SvgOutputContext*>(cell);
        if (fragment == nullptr || fragment->shared.get() != shared.get() || fragment->root) {
            DEVICES_FAIL("a pattern brush whose cell was not drawn on a fragment of this device",
                         kSource);
        }
        if (fragment->dependsOn(this)) {
            Internal::dropPaint(state, pattern);
            DEVICES_FAIL("a pattern brush whose cell contains the content it paints", kSource);
        }
        shared->limits.checkPatternCell("painting with a pattern brush", width, height,
                                        pattern.getMatrix(), shapeBox[0], shapeBox[1], shapeBox[2],
                                        shapeBox[3]);
        // The cell's symbol goes into the file before the pattern that uses it.
        if (root) {
            writeSymbol(*fragment);
        } else if (std::find_if(placed.begin(), placed.end(),
                                [fragment](const SmartPtr<SvgOutputContext>& inner) {
                                    return inner.get() == fragment;
                                }) == placed.end()) {
            placed.push_back(SmartPtr<SvgOutputContext>(fragment));
        }
        tile = " x=\"0\" y=\"0\" width=\"" + svgNumber(width) + "\" height=\"" + svgNumber(height) +
               "\"";
        content = "<use xlink:href=\"#f" + std::to_string(fragment->id) + "\" width=\"" +
                  svgNumber(fragment->fragmentWidth) + "\" height=\"" +
                  svgNumber(fragment->fragmentHeight) + "\"/>";
        matrix = pattern.getMatrix();
    } else {
        const auto& images = static_cast<const Drawing::ImageBrush&>(brush);
        if (images.getImage().isNull()) {
            return std::string();
        }
        const std::string uri =
            shared->images.uri(*images.getImage(), shared->colorManagement.get());
        if (uri.empty() || !svgImageTile(images, uri, shapeBox, tile, content)) {
            return std::string();
        }
        matrix = images.getMatrix();
    }
    std::string def = "patternUnits=\"userSpaceOnUse\"" + tile;
    if (!svgIsExactIdentity(matrix)) {
        def += " patternTransform=\"" + svgMatrix(matrix) + "\"";
    }
    def += ">" + content + "</pattern>";
    for (const auto& written : writtenPatterns) {
        if (written.first == def) {
            return "url(#" + written.second + ")";
        }
    }
    const std::string patternId = "p" + std::to_string(shared->nextId++);
    body += "<defs><pattern id=\"" + patternId + "\" " + def + "</defs>\n";
    writtenPatterns.emplace_back(def, patternId);
    return "url(#" + patternId + ")";
}

std::string SvgOutputContext::fillAttributes() {
    if (state.fill.isNull()) {
        return " fill=\"none\"";
    }
    const Brush& brush = *state.fill;
    const char* rule = brush.getFillMode() == Drawing::FillModeEvenOdd ? "evenodd" : "nonzero";
    const std::string opacity = svgNumber(Internal::clampUnit(brush.getOpacity()));
    const Drawing::BrushType type = brush.getBrushType();
    if (type == Drawing::BrushTypeLinearGradient || type == Drawing::BrushTypeRadialGradient) {
        const std::string gradientId =
            gradientReference(static_cast<const Drawing::GradientBrush&>(brush));
        return " fill=\"url(#" + gradientId + ")\" fill-opacity=\"" + opacity + "\" fill-rule=\"" +
               rule + "\"";
    }
    if (type == Drawing::BrushTypeImage || type == Drawing::BrushTypePattern) {
        const std::string paint = tileReference(brush);
        if (paint.empty()) {
            return " fill=\"none\"";
        }
        return " fill=\"" + paint + "\" fill-opacity=\"" + opacity + "\" fill-rule=\"" + rule +
               "\"";
    }
    Internal::Rgb rgb;
    if (!Internal::solidColor(brush, rgb, shared->colorManagement.get())) {
        return " fill=\"none\"";
    }
    return " fill=\"" + svgHexColor(rgb) + "\" fill-opacity=\"" + opacity + "\" fill-rule=\"" +
           rule + "\"";
}

std::string SvgOutputContext::strokeAttributes() {
    if (state.stroke.isNull() || state.stroke->getBrush().isNull()) {
        return " stroke=\"none\"";
    }
    const Drawing::Stroke& s = *state.stroke;
    const Brush& brush = *s.getBrush();
    std::string paint;
    const Drawing::BrushType type = brush.getBrushType();
    if (type == Drawing::BrushTypeLinearGradient || type == Drawing::BrushTypeRadialGradient) {
        paint =
            "url(#" + gradientReference(static_cast<const Drawing::GradientBrush&>(brush)) + ")";
    } else if (type == Drawing::BrushTypeImage || type == Drawing::BrushTypePattern) {
        paint = tileReference(brush);
        if (paint.empty()) {
            return " stroke=\"none\"";
        }
    } else {
        Internal::Rgb rgb;
        if (!Internal::solidColor(brush, rgb, shared->colorManagement.get())) {
            return " stroke=\"none\"";
        }
        paint = svgHexColor(rgb);
    }
    return " stroke=\"" + paint + "\"" + svgStrokeStyle(s);
}

void SvgOutputContext::writeShape(const std::string& element,
                                  bool filled,
                                  bool stroked,
                                  const char* closing) {
    // Paint definitions go into the body before the element that uses them; they draw
    // nothing, so they may also come before shapes of the run still held back.
    const std::string fillText = filled ? fillAttributes() : std::string(" fill=\"none\"");
    const std::string strokeText = stroked ? strokeAttributes() : std::string(" stroke=\"none\"");
    const std::string attributes = fillText + strokeText + transformAttribute();
    std::string clipOpen;
    std::string clipClose;
    writeClipOpen(clipOpen);
    writeClipClose(clipClose);
    if (run.count > 0 && (attributes != run.attributes || clipOpen != run.clipOpen)) {
        endRun();
    }
    if (run.count == 0) {
        run.attributes = attributes;
        run.clipOpen = clipOpen;
        run.clipClose = clipClose;
        run.first = element + attributes + closing;
    }
    run.shapes += element + closing + "\n";
    ++run.count;
    // Text and other elements that set no box paint image brushes over an empty one.
    setShapeBox(0, 0, 0, 0);
}

void SvgOutputContext::endRun() {
    if (run.count == 1) {
        body += run.clipOpen + run.first + run.clipClose + "\n";
    } else if (run.count > 1) {
        // Every attribute the run shares is inherited (paint, stroke style) or applies to the
        // group's content as to each shape (transform), so the picture is the same.
        body += run.clipOpen + "<g" + run.attributes + ">\n" + run.shapes + "</g>" + run.clipClose +
                "\n";
    }
    run = Run();
}

void SvgOutputContext::setShapeBox(double x1, double y1, double x2, double y2) {
    shapeBox[0] = std::min(x1, x2);
    shapeBox[1] = std::min(y1, y2);
    shapeBox[2] = std::max(x1, x2);
    shapeBox[3] = std::max(y1, y2);
}

void SvgOutputContext::drawLine(float x1, float y1, float x2, float y2) {
    shared->limits.checkCall("drawLine", state, {x1, y1, x2, y2});
    setShapeBox(x1, y1, x2, y2);
    writeShape("<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y1) + "\" x2=\"" +
                   svgNumber(x2) + "\" y2=\"" + svgNumber(y2) + "\"",
               false, true, "/>");
}

void SvgOutputContext::drawRectangle(
    float x, float y, float width, float height, float rx, float ry) {
    shared->limits.checkBox("drawRectangle", state, x, y, width, height);
    if (rx != 0 || ry != 0) {
        drawPath(Drawing::RenderContext::roundedRectanglePath(x, y, width, height, rx, ry));
        return;
    }
    // SVG rejects negative sizes; the same area is drawn from the other corner.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    setShapeBox(x, y, static_cast<double>(x) + width, static_cast<double>(y) + height);
    writeShape("<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" +
                   svgNumber(width) + "\" height=\"" + svgNumber(height) + "\"",
               true, true, "/>");
}

void SvgOutputContext::drawEllipse(float x1, float y1, float x2, float y2) {
    shared->limits.checkBox("drawEllipse", state, x1, y1, static_cast<double>(x2) - x1,
                            static_cast<double>(y2) - y1);
    setShapeBox(x1, y1, x2, y2);
    writeShape("<ellipse cx=\"" + svgNumber((static_cast<double>(x1) + x2) / 2) + "\" cy=\"" +
                   svgNumber((static_cast<double>(y1) + y2) / 2) + "\" rx=\"" +
                   svgNumber(std::fabs(static_cast<double>(x2) - x1) / 2) + "\" ry=\"" +
                   svgNumber(std::fabs(static_cast<double>(y2) - y1) / 2) + "\"",
               true, true, "/>");
}

void SvgOutputContext::drawPath(SmartPtr<Drawing::Path> path) {
    if (path.isNull()) {
        return;
    }
    shared->limits.checkCall("drawPath", state, {});
    shared->limits.checkPath("drawPath", state.transform, *path);
    const std::string d = svgPathData(*path);
    if (d.empty()) {
        return;
    }
    bool first = true;
    for (unsigned int i = 0; i < path->getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path->getCommandAt(i);
        if (c.type == Drawing::PathCommandUndefined || c.type == Drawing::PathCommandClosePath) {
            continue;
        }
        const double xs[3] = {c.x, c.x1, c.x2};
        const double ys[3] = {c.y, c.y1, c.y2};
        const int points = c.type == Drawing::PathCommandCurveTo ? 3 : 1;
        for (int k = 0; k < points; ++k) {
            if (first) {
                setShapeBox(xs[k], ys[k], xs[k], ys[k]);
                first = false;
            }
            shapeBox[0] = std::min(shapeBox[0], xs[k]);
            shapeBox[1] = std::min(shapeBox[1], ys[k]);
            shapeBox[2] = std::max(shapeBox[2], xs[k]);
            shapeBox[3] = std::max(shapeBox[3], ys[k]);
        }
    }
    writeShape("<path d=\"" + d + "\"", true, true, "/>");
}

void SvgOutputContext::setFontEmbedding(bool embed) {
    shared->text.setEmbedding(embed);
}

void SvgOutputContext::setColorManagement(
    const Core::SmartPtr<Drawing::ColorManagement>& management) {
    shared->colorManagement = management;
}

void SvgOutputContext::drawText(
    const Core::String& text, int length, float x, float y, float extent, bool flag) {
    shared->limits.checkText("drawText", state, x, y, extent);
    if (state.font.isNull()) {
        return;
    }
    const Core::String run = Internal::textRun(text, length);
    std::string element;
    std::string closing;
    if (run.empty() || !shared->text.layout(run, *state.font, x, y, extent, element, closing)) {
        return;
    }
    writeShape(element, true, flag, closing.c_str());
}

void SvgOutputContext::writeImage(
    const SmartPtr<Drawing::Image>& image, float x, float y, float width, float height) {
    const std::string uri = shared->images.uri(*image, shared->colorManagement.get());
    if (uri.empty()) {
        return;
    }
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    endRun();
    std::string out;
    writeClipOpen(out);
    out += "<image x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" +
           svgNumber(width) + "\" height=\"" + svgNumber(height) +
           "\" preserveAspectRatio=\"none\"" + transformAttribute() + " xlink:href=\"" + uri +
           "\"/>";
    writeClipClose(out);
    body += out;
    body += "\n";
}

void SvgOutputContext::drawImage(
    SmartPtr<Drawing::Image> image, float x, float y, float width, float height, int frame) {
    shared->limits.checkBox("drawImage", state, x, y, width, height);
    if (image.isNull()) {
        return;
    }
    const Internal::FrameSelection selection(image, frame);
    writeImage(image, x, y, width, height);
}

void SvgOutputContext::draw3DObject(
    SmartPtr<Drawing::Object3D> object, float x, float y, float width, float height) {
    shared->limits.checkBox("draw3DObject", state, x, y, width, height);
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    writeImage(object->getPreviewImage(), x, y, width, height);
}

void SvgOutputContext::drawMediaObject(
    SmartPtr<Drawing::MediaObject> object, float x, float y, float width, float height) {
    shared->limits.checkBox("drawMediaObject", state, x, y, width, height);
    if (object.isNull() || object->getPreviewImage().isNull()) {
        return;
    }
    writeImage(object->getPreviewImage(), x, y, width, height);
}

SmartPtr<Drawing::IOutputContext> SvgOutputContext::createDocumentFragment(float width,
                                                                           float height) {
    shared->limits.checkFragmentSize("createDocumentFragment", width, height);
    ++shared->fragmentCount;
    return SmartPtr<Drawing::IOutputContext>(new SvgOutputContext(shared, width, height));
}

bool SvgOutputContext::dependsOn(const SvgOutputContext* other) const {
    // Each fragment is visited once: a walk of every path through fragments placed in several
    // others grows exponentially with the nesting.
    return Internal::countReplays(
               this, other, [](const SvgOutputContext* f) -> const auto& { return f->placed; })
        .reaches;
}

void SvgOutputContext::writeSymbol(SvgOutputContext& fragment) {
    if (!symbolsInFile.insert(fragment.id).second) {
        return;
    }
    fragment.endRun();
    // Symbols the fragment places come first, at the top level of the file.
    for (const SmartPtr<SvgOutputContext>& inner : fragment.placed) {
        writeSymbol(*inner);
    }
    std::string closing;
    for (int i = 0; i < fragment.openGroups; ++i) {
        closing += "</g>";
    }
    body += "<symbol id=\"f" + std::to_string(fragment.id) + "\">\n" + fragment.body + closing +
            "</symbol>\n";
}

void SvgOutputContext::drawDocumentFragment(SmartPtr<Drawing::IOutputContext> fragment) {
    if (fragment.isNull()) {
        DEVICES_FAIL("drawDocumentFragment of a null fragment", kSource);
    }
    SmartPtr<SvgOutputContext> svg = Core::dynamicPointerCast<SvgOutputContext>(fragment);
    if (svg.isNull() || svg->shared.get() != shared.get() || svg->root) {
        DEVICES_FAIL("drawDocumentFragment of a fragment made by another device", kSource);
    }
    // Viewers expand every <use>: nesting that doubles at each level, or runs deep, is refused.
    const auto placedOf = [](const SvgOutputContext* f) -> const auto& {
        return f->placed;
    };
    shared->limits.checkPlacement(
        "drawDocumentFragment", root, Internal::countReplays(svg.get(), this, placedOf),
        root ? Internal::FragmentReplays() : Internal::countReplays(this, this, placedOf));
    shared->limits.checkBox("drawDocumentFragment", state, 0, 0, svg->fragmentWidth,
                            svg->fragmentHeight);
    ++shared->placementCount;
    if (root) {
        writeSymbol(*svg);
    } else {
        bool known = false;
        for (const SmartPtr<SvgOutputContext>& inner : placed) {
            known = known || inner.get() == svg.get();
        }
        if (!known) {
            placed.push_back(svg);
        }
    }
    endRun();
    std::string out;
    writeClipOpen(out);
    out += "<use xlink:href=\"#f" + std::to_string(svg->id) + "\" x=\"0\" y=\"0\" width=\"" +
           svgNumber(svg->fragmentWidth) + "\" height=\"" + svgNumber(svg->fragmentHeight) + "\"" +
           transformAttribute() + "/>";
    writeClipClose(out);
    body += out;
    body += "\n";
}

bool SvgOutputContext::isFragmentOf(SmartPtr<Drawing::IOutputContext> device) {
    SmartPtr<SvgOutputContext> svg = Core::dynamicPointerCast<SvgOutputContext>(device);
    return !svg.isNull() && svg.get() != this && svg->shared.get() == shared.get();
}

Core::String SvgOutputContext::getHashKey() {
    endRun();
    Core::MD5MessageDigest digest;
    digest.update(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    uint8_t bytes[16];
    digest.digest(bytes);
    return Core::Encoder::encodeBase64(bytes, sizeof bytes);
}

void SvgOutputContext::beginMarkedContent(const Core::String& tag) {
    endRun();
    body += "<g class=\"" + escapeXml(tag) + "\">\n";
    ++openGroups;
}

void SvgOutputContext::endMarkedContent() {
    endRun();
    if (openGroups > 0) {
        body += "</g>\n";
        --openGroups;
    }
}

void SvgOutputContext::setProperty(const Drawing::DrawingProperty& property) {
    (void)property;
}

void SvgOutputContext::addMetadata(SmartPtr<Drawing::Metadata> metadata) {
    (void)metadata;
}

const std::vector<std::string>& SvgOutputContext::getPageTexts() const {
    return shared->pageTexts;
}

const std::vector<std::string>& SvgOutputContext::getWrittenFiles() const {
    return shared->writtenFiles;
}

int SvgOutputContext::getFragmentCount() const {
    return shared->fragmentCount;
}

int SvgOutputContext::getPlacementCount() const {
    return shared->placementCount;
}

}  // namespace Devices
