// SvgOutputContext: every drawing call becomes one element carrying the pushed state (paint
// attributes, transform, clip groups); consecutive shapes that share all of it are written in
// one group that carries it. Definitions (gradients, clip paths, symbols) are written inline
// before their first use in the content they belong to.
#include "devices/svg/SvgOutputContext.h"

#include "core/ByteArray.h"
#include "core/Encoder.h"
#include "core/MD5MessageDigest.h"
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
#include "drawing/render/RenderContext.h"

#include "codecs/DecodedImage.h"
#include "codecs/PngEncoder.h"
#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/internal/PendingFile.h"
#include "devices/internal/ReleaseQueue.h"
#if DRAWING_SVG_SHAPED_TEXT
#include "fonts/FontSubsetter.h"
#include "fonts/TextShaper.h"
#endif

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <utility>

namespace Devices {

using Core::SmartPtr;
using Drawing::Brush;
using Drawing::Matrix;

namespace {

const char* const kSource = "SvgOutputContext";
const std::size_t kImageCacheSize = 8;

// A data URI of the image: JPEG files as they are, everything else as compressed PNG.
std::string imageUri(Drawing::Image& image, const Drawing::ColorManagement* management) {
    auto* decoded = dynamic_cast<Codecs::DecodedImage*>(&image);
    if (decoded != nullptr && decoded->getFormat() == Drawing::ImageFormatJPEG) {
        const Core::ByteArray& jpeg = decoded->getSourceBytes();
        return "data:image/jpeg;base64," +
               Core::Encoder::encodeBase64(jpeg.ptr(), jpeg.size()).toUTF8();
    }
    Codecs::EncodeOptions options;
    // Monochrome bitmaps carry no meaning of their bits; the image says which is white.
    options.minIsWhite = image.getMinIsWhite();
    SmartPtr<Drawing::Bitmap> bitmap =
        decoded != nullptr ? decoded->getFrameBitmap() : image.getBitmap(0);
    if (management != nullptr) {
        // The embedded profile, which the frame bitmap leaves aside, is what to convert from.
        bitmap = Internal::proofBitmap(image.getBitmap(0), image.getMinIsWhite(), management);
    }
    const Drawing::ColorSpaceType type = bitmap->getColorSpaceType();
    if (type != Drawing::ColorSpaceTypeRGB && type != Drawing::ColorSpaceTypeGrayScale &&
        type != Drawing::ColorSpaceTypeIndexed && type != Drawing::ColorSpaceTypeMonochrome) {
        // CMYK and profile spaces: the image's own RGB form.
        const Drawing::Size size = image.getSize();
        Core::ByteArray rgba = image.getBGRAImage();
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            std::swap(rgba.ptr()[i], rgba.ptr()[i + 2]);
        }
        bitmap = new Drawing::Bitmap(size.width, size.height, 4,
                                     Drawing::ColorSpace::getShared(Drawing::ColorSpaceTypeRGB),
                                     std::move(rgba));
    }
    // Photographs often come out smaller with the Sub filter throughout than with a choice per
    // row; each image is written once per document, so both are tried at the highest level.
    options.compressionLevel = 9;
    Core::ByteArray png = Codecs::PngEncoder::encode(*bitmap, options);
    options.filter = Codecs::PngFilterSub;
    Core::ByteArray sub = Codecs::PngEncoder::encode(*bitmap, options);
    if (sub.size() < png.size()) {
        png = std::move(sub);
    }
    return "data:image/png;base64," + Core::Encoder::encodeBase64(png.ptr(), png.size()).toUTF8();
}

// Fixed notation with at most four decimals, trailing zeros cut; locale-independent.
// Non-finite values, which SVG cannot hold, are written as 0.
std::string num(double value) {
    if (!std::isfinite(value)) {
        return "0";
    }
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc()) {
        return "0";
    }
    std::string text(buffer, result.ptr);
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

using Internal::escapeXml;

std::string hexColor(const Internal::Rgb& rgb) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t v : {rgb.r, rgb.g, rgb.b}) {
        text += kDigits[v >> 4];
        text += kDigits[v & 0x0F];
    }
    return text;
}

std::string matrixText(const Matrix& m) {
    return "matrix(" + num(m.getScaleX()) + " " + num(m.getShearY()) + " " + num(m.getShearX()) +
           " " + num(m.getScaleY()) + " " + num(m.getTranslateX()) + " " + num(m.getTranslateY()) +
           ")";
}

bool isExactIdentity(const Matrix& m) {
    return m.getScaleX() == 1 && m.getShearY() == 0 && m.getShearX() == 0 && m.getScaleY() == 1 &&
           m.getTranslateX() == 0 && m.getTranslateY() == 0;
}

std::string pathData(const Drawing::Path& path) {
    std::string d;
    for (unsigned int i = 0; i < path.getCommandCount(); ++i) {
        const Drawing::PathCommand& c = path.getCommandAt(i);
        switch (c.type) {
            case Drawing::PathCommandMoveTo: d += "M" + num(c.x) + " " + num(c.y); break;
            case Drawing::PathCommandLineTo: d += "L" + num(c.x) + " " + num(c.y); break;
            case Drawing::PathCommandCurveTo:
                d += "C" + num(c.x1) + " " + num(c.y1) + " " + num(c.x2) + " " + num(c.y2) + " " +
                     num(c.x) + " " + num(c.y);
                break;
            case Drawing::PathCommandClosePath: d += "Z"; break;
            // Paths may hold undefined commands (default-constructed ones); they draw nothing.
            case Drawing::PathCommandUndefined: break;
            default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
        }
    }
    return d;
}

const char* capName(Drawing::LineCap cap) {
    switch (cap) {
        case Drawing::LineCapButt: return "butt";
        case Drawing::LineCapRound: return "round";
        case Drawing::LineCapSquare: return "square";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* joinName(Drawing::LineJoin join) {
    switch (join) {
        case Drawing::LineJoinMiter: return "miter";
        case Drawing::LineJoinRound: return "round";
        case Drawing::LineJoinBevel: return "bevel";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* spreadName(Drawing::GradientSpreadMethod spread) {
    switch (spread) {
        case Drawing::GradientSpreadMethodPad: return "pad";
        case Drawing::GradientSpreadMethodReflect: return "reflect";
        case Drawing::GradientSpreadMethodRepeat: return "repeat";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

const char* unitsName(Drawing::GradientUnits units) {
    switch (units) {
        case Drawing::GradientUnitsUserSpaceOnUse: return "userSpaceOnUse";
        case Drawing::GradientUnitsObjectBoundingBox: return "objectBoundingBox";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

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
    // Encoded images by hash key, most recent last, so that an image drawn on every page is
    // encoded once.
    std::vector<std::pair<std::string, std::string>> images;
    Internal::DeviceLimits limits{kSource, Internal::kMaxCoordinate};
    bool embedFonts = false;
    Core::SmartPtr<Drawing::ColorManagement> colorManagement;
    // The fragments alive, whose states the page device clears when it goes.
    std::set<SvgOutputContext*> fragments;
#if DRAWING_SVG_SHAPED_TEXT
    // Faces drawn so far by key, and the glyphs each page file embeds of them.
    std::map<std::string, std::size_t> faceIndex;
    std::vector<Fonts::FontSubsetter> subsetters;
#endif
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
        DEVICES_FAIL(std::string(operation) + " is not available on a document fragment",
                       kSource);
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
        num(pageWidth) + "pt\" height=\"" + num(pageHeight) + "pt\" viewBox=\"0 0 " +
        num(pageWidth) + " " + num(pageHeight) + "\">\n";
    text += embeddedFonts();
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
    if (isExactIdentity(state.transform)) {
        return std::string();
    }
    return " transform=\"" + matrixText(state.transform) + "\"";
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
                body += "<path d=\"" + pathData(*state.clip[i]) + "\"/>";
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
    std::string def;
    Matrix matrix = gradient.getMatrix();
    if (gradient.getBrushType() == Drawing::BrushTypeLinearGradient) {
        const auto& linear = static_cast<const Drawing::LinearGradientBrush&>(gradient);
        def = "<linearGradient id=\"" + gradientId + "\" x1=\"" + num(linear.getX1()) + "\" y1=\"" +
              num(linear.getY1()) + "\" x2=\"" + num(linear.getX2()) + "\" y2=\"" +
              num(linear.getY2()) + "\"";
    } else {
        const auto& radial = static_cast<const Drawing::RadialGradientBrush&>(gradient);
        const float cx = radial.getCenterX();
        const float cy = radial.getCenterY();
        const float rx = radial.getRadiusX();
        const float ry = radial.getRadiusY();
        def = "<radialGradient id=\"" + gradientId + "\" cx=\"" + num(cx) + "\" cy=\"" + num(cy) +
              "\" fx=\"" + num(cx) + "\" fy=\"" + num(cy) + "\" r=\"" + num(std::fabs(rx)) + "\"";
        // SVG has one radius: the circle of radius rx is stretched vertically about the centre.
        if (rx != 0 && ry != rx) {
            matrix.translate(cx, cy);
            matrix.scale(1, ry / rx);
            matrix.translate(-cx, -cy);
        }
    }
    def += std::string(" gradientUnits=\"") + unitsName(gradient.getUnits()) +
           "\" spreadMethod=\"" + spreadName(gradient.getSpreadMethod()) + "\"";
    if (!isExactIdentity(matrix)) {
        def += " gradientTransform=\"" + matrixText(matrix) + "\"";
    }
    def += ">";
    const Core::Vector<Drawing::StopPoint>& stops = gradient.getStops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        Internal::Rgb rgb;
        const bool known =
            Internal::toRgb(stops[i].getColor(), rgb, shared->colorManagement.get());
        def += "<stop offset=\"" + num(Internal::clampUnit(stops[i].getOffset())) +
               "\" stop-color=\"" + hexColor(rgb) + "\" stop-opacity=\"" +
               num(known ? Internal::clampUnit(stops[i].getOpacity()) : 0) + "\"/>";
    }
    def += gradient.getBrushType() == Drawing::BrushTypeLinearGradient ? "</linearGradient>"
                                                                       : "</radialGradient>";
    body += "<defs>" + def + "</defs>\n";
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
        tile = " x=\"0\" y=\"0\" width=\"" + num(width) + "\" height=\"" + num(height) + "\"";
        content = "<use xlink:href=\"#f" + std::to_string(fragment->id) + "\" width=\"" +
                  num(fragment->fragmentWidth) + "\" height=\"" + num(fragment->fragmentHeight) +
                  "\"/>";
        matrix = pattern.getMatrix();
    } else {
        const auto& images = static_cast<const Drawing::ImageBrush&>(brush);
        if (images.getImage().isNull()) {
            return std::string();
        }
        const std::string uri = imageReference(images.getImage());
        const Drawing::Size pixels = images.getImage()->getSize();
        Internal::ImageTiling t;
        if (uri.empty() ||
            !Internal::imageTiling(images, pixels.width, pixels.height, shapeBox[0], shapeBox[1],
                                   shapeBox[2] - shapeBox[0], shapeBox[3] - shapeBox[1], t)) {
            return std::string();
        }
        tile = " x=\"" + num(t.portX) + "\" y=\"" + num(t.portY) + "\" width=\"" + num(t.stepX) +
               "\" height=\"" + num(t.stepY) + "\"";
        // Each copy shows the view box alone, mirrored in place for the flip modes.
        const std::string shown =
            "<svg width=\"" + num(t.portWidth) + "\" height=\"" + num(t.portHeight) +
            "\" viewBox=\"" + num(t.viewBoxX) + " " + num(t.viewBoxY) + " " + num(t.viewBoxWidth) +
            " " + num(t.viewBoxHeight) + "\" preserveAspectRatio=\"none\"><image width=\"" +
            std::to_string(pixels.width) + "\" height=\"" + std::to_string(pixels.height) +
            "\" preserveAspectRatio=\"none\" xlink:href=\"" + uri + "\"/></svg>";
        for (int j = 0; j < (t.flipY ? 2 : 1); ++j) {
            for (int i = 0; i < (t.flipX ? 2 : 1); ++i) {
                const Matrix mirror(i == 1 ? -1.0f : 1.0f, 0, 0, j == 1 ? -1.0f : 1.0f,
                                    i == 1 ? static_cast<float>(2 * t.portWidth) : 0,
                                    j == 1 ? static_cast<float>(2 * t.portHeight) : 0);
                content += isExactIdentity(mirror)
                               ? shown
                               : "<g transform=\"" + matrixText(mirror) + "\">" + shown + "</g>";
            }
        }
        matrix = images.getMatrix();
    }
    std::string def = "patternUnits=\"userSpaceOnUse\"" + tile;
    if (!isExactIdentity(matrix)) {
        def += " patternTransform=\"" + matrixText(matrix) + "\"";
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
    const std::string opacity = num(Internal::clampUnit(brush.getOpacity()));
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
    return " fill=\"" + hexColor(rgb) + "\" fill-opacity=\"" + opacity + "\" fill-rule=\"" + rule +
           "\"";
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
        paint = hexColor(rgb);
    }
    std::string text = " stroke=\"" + paint + "\" stroke-opacity=\"" +
                       num(Internal::clampUnit(Internal::strokeOpacity(s))) + "\" stroke-width=\"" +
                       num(s.getThickness() < 0 ? 0 : s.getThickness()) + "\" stroke-linecap=\"" +
                       capName(s.getStartLineCap()) + "\" stroke-linejoin=\"" +
                       joinName(s.getLineJoin()) + "\" stroke-miterlimit=\"" +
                       num(s.getMiterLimit() < 1 ? 1 : s.getMiterLimit()) + "\"";
    const Core::Vector<float> dashes = s.getDashArray();
    bool usable = dashes.size() > 0;
    double total = 0;
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        usable = usable && dashes[i] >= 0 && std::isfinite(dashes[i]);
        total += dashes[i];
    }
    // Negative or all-zero dash lengths are an error in SVG; such strokes are drawn solid.
    if (usable && total > 0) {
        text += " stroke-dasharray=\"";
        for (std::size_t i = 0; i < dashes.size(); ++i) {
            text += (i > 0 ? " " : "") + num(dashes[i]);
        }
        text += "\" stroke-dashoffset=\"" + num(s.getDashOffset()) + "\"";
    }
    return text;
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
    writeShape("<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
                   num(y2) + "\"",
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
    writeShape("<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) +
                   "\" height=\"" + num(height) + "\"",
               true, true, "/>");
}

void SvgOutputContext::drawEllipse(float x1, float y1, float x2, float y2) {
    shared->limits.checkBox("drawEllipse", state, x1, y1, static_cast<double>(x2) - x1,
                            static_cast<double>(y2) - y1);
    setShapeBox(x1, y1, x2, y2);
    writeShape("<ellipse cx=\"" + num((static_cast<double>(x1) + x2) / 2) + "\" cy=\"" +
                   num((static_cast<double>(y1) + y2) / 2) + "\" rx=\"" +
                   num(std::fabs(static_cast<double>(x2) - x1) / 2) + "\" ry=\"" +
                   num(std::fabs(static_cast<double>(y2) - y1) / 2) + "\"",
               true, true, "/>");
}

void SvgOutputContext::drawPath(SmartPtr<Drawing::Path> path) {
    if (path.isNull()) {
        return;
    }
    shared->limits.checkCall("drawPath", state, {});
    shared->limits.checkPath("drawPath", state.transform, *path);
    const std::string d = pathData(*path);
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
    shared->embedFonts = embed;
}

void SvgOutputContext::setColorManagement(
    const Core::SmartPtr<Drawing::ColorManagement>& management) {
    shared->colorManagement = management;
}

#if DRAWING_SVG_SHAPED_TEXT

Fonts::FontSubsetter& SvgOutputContext::subsetterOf(const Core::SmartPtr<Fonts::FontFace>& face) {
    auto found = shared->faceIndex.find(face->getKey());
    if (found == shared->faceIndex.end()) {
        found = shared->faceIndex.emplace(face->getKey(), shared->subsetters.size()).first;
        shared->subsetters.emplace_back(face);
    }
    return shared->subsetters[found->second];
}

std::string SvgOutputContext::fontAttributes(const Core::SmartPtr<Fonts::FontFace>& face) {
    std::string family = "'" + face->getFamilyName().replaceAll("'", "").toUTF8() + "'";
    if (shared->embedFonts) {
        subsetterOf(face);
        family = "'drawing-font-" + std::to_string(shared->faceIndex[face->getKey()] + 1) + "', " +
                 family;
    }
    std::string text = " font-family=\"" + escapeXml(family) + "\"";
    if (face->isBold()) {
        text += " font-weight=\"bold\"";
    }
    if (face->isItalic()) {
        text += " font-style=\"italic\"";
    }
    return text;
}

std::string SvgOutputContext::embeddedFonts() const {
    if (!shared->embedFonts || shared->subsetters.empty()) {
        return std::string();
    }
    std::string style = "<style>\n";
    for (std::size_t i = 0; i < shared->subsetters.size(); ++i) {
        const Fonts::FontSubsetter& subsetter = shared->subsetters[i];
        const Fonts::FontSubset subset = subsetter.subset(false);
        const bool cff = subset.data.size() >= 4 && std::memcmp(subset.data.ptr(), "OTTO", 4) == 0;
        style += "@font-face{font-family:'drawing-font-" + std::to_string(i + 1) + "';";
        style += subsetter.getFace()->isBold() ? "font-weight:bold;" : "";
        style += subsetter.getFace()->isItalic() ? "font-style:italic;" : "";
        style += std::string("src:url(data:font/") + (cff ? "otf" : "ttf") + ";base64," +
                 Core::Encoder::encodeBase64(subset.data).toUTF8() + ")}\n";
    }
    return style + "</style>\n";
}

void SvgOutputContext::drawText(
    const Core::String& text, int length, float x, float y, float extent, bool flag) {
    shared->limits.checkText("drawText", state, x, y, extent);
    if (state.font.isNull()) {
        return;
    }
    const Core::String run = Internal::textRun(text, length);
    const double size = std::fabs(state.font->getFontSize());
    if (run.empty() || !(size >= 0.00001) || !std::isfinite(size)) {
        return;
    }
    // Every cluster at the position the shaper gave it, in the face it was shaped with, so a
    // viewer draws the run as wide as the shaper measured it whatever its own text layout.
    const SmartPtr<Fonts::ShapedRun> shaped =
        Fonts::TextShaper::shared()->shape(run, *state.font, extent);
    const std::vector<Fonts::ShapedGlyph>& glyphs = shaped->getGlyphs();
    const double scale = shaped->getHorizontalScale();
    // Chunks of text positioned character by character: a character shaped as one glyph
    // joins the chunk before it; a ligature, a mark or a surrogate pair is a chunk of its own,
    // so the viewer shapes it whole. A right-to-left segment is one chunk placed at its left
    // end, so that viewers join its letters: a position per character would cut it apart.
    struct Chunk {
        Core::String text;
        std::string x;
        std::vector<std::string> y;
        uint32_t face;
        bool open;
    };
    std::vector<Chunk> chunks;
    for (const Fonts::ShapedSegment& segment : shaped->getSegments()) {
        if (shared->embedFonts) {
            subsetterOf(shaped->getFaces()[segment.face]).addRun(*shaped);
        }
        const uint32_t end = segment.firstGlyph + segment.glyphCount;
        if (segment.rightToLeft && segment.glyphCount > 0) {
            const Fonts::ShapedGlyph& g = glyphs[segment.firstGlyph];
            // Right-to-left marks at both ends keep the segment's neutrals (a closing space or
            // "!") right to left too, where the viewer's own bidi would move them.
            const Core::String marked =
                Core::String(u"\u200F") +
                shaped->getText().subString(static_cast<int>(segment.textStart),
                                            static_cast<int>(segment.textStart +
                                                             segment.textLength) -
                                                1) +
                Core::String(u"\u200F");
            chunks.push_back(Chunk{marked, num(x + (g.x - g.xOffset) / scale),
                                   {num(y + g.y - g.yOffset)}, segment.face, false});
            continue;
        }
        for (uint32_t i = segment.firstGlyph; i < end;) {
            uint32_t next = i + 1;
            while (next < end && glyphs[next].cluster == glyphs[i].cluster) {
                ++next;
            }
            const Core::String cluster = shaped->getClusterText(i);
            const bool single = next == i + 1 && cluster.length() == 1;
            // A fitted run is drawn inside a horizontal scale about x: positions go unscaled.
            const Fonts::ShapedGlyph& g = glyphs[i];
            const std::string gx = num(x + (g.x - g.xOffset) / scale);
            const std::string gy = num(y + g.y - g.yOffset);
            if (!cluster.empty()) {
                if (chunks.empty() || !chunks.back().open || !single ||
                    chunks.back().face != segment.face) {
                    chunks.push_back(
                        Chunk{Core::String(), std::string(), {}, segment.face, single});
                }
                Chunk& chunk = chunks.back();
                chunk.text += cluster;
                chunk.x += (chunk.x.empty() ? "" : " ") + gx;
                chunk.y.push_back(gy);
            }
            i = next;
        }
    }
    const auto positions = [](const Chunk& chunk) {
        std::string ys = chunk.y[0];
        const bool level = std::all_of(chunk.y.begin(), chunk.y.end(),
                                       [&](const std::string& v) { return v == chunk.y[0]; });
        for (std::size_t i = 1; !level && i < chunk.y.size(); ++i) {
            ys += " " + chunk.y[i];
        }
        return " x=\"" + chunk.x + "\" y=\"" + ys + "\"";
    };
    const std::string primary = fontAttributes(shaped->getFaces()[0]);
    std::string element = "<text";
    std::string content;
    if (chunks.size() == 1 && chunks[0].face == 0) {
        element += positions(chunks[0]);
        content = escapeXml(chunks[0].text);
    } else {
        for (const Chunk& chunk : chunks) {
            content +=
                "<tspan" + positions(chunk) +
                (chunk.face == 0 ? std::string() : fontAttributes(shaped->getFaces()[chunk.face])) +
                ">" + escapeXml(chunk.text) + "</tspan>";
        }
    }
    element += primary + " font-size=\"" + num(size) + "\" xml:space=\"preserve\"";
    if (scale == 1) {
        writeShape(element, true, flag, (">" + content + "</text>").c_str());
        return;
    }
    const std::string fitted = "<text transform=\"matrix(" + num(scale) + " 0 0 1 " +
                               num(x - x * scale) + " 0)\"" + element.substr(5);
    writeShape("<g", true, flag, (">" + fitted + ">" + content + "</text></g>").c_str());
}

#else

void SvgOutputContext::drawText(
    const Core::String& text, int length, float x, float y, float extent, bool flag) {
    shared->limits.checkText("drawText", state, x, y, extent);
    if (state.font.isNull()) {
        return;
    }
    const Core::String run = Internal::textRun(text, length);
    if (run.empty()) {
        return;
    }
    const Drawing::Font& f = *state.font;
    std::string element = "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-family=\"" +
                          escapeXml(Internal::fontFamily(f)) + "\" font-size=\"" +
                          num(std::fabs(f.getFontSize())) + "\"";
    if (f.getFontWeight() == Drawing::Font::FontWeightBold) {
        element += " font-weight=\"bold\"";
    }
    if (f.getFontStyle() == Drawing::Font::FontStyleItalic) {
        element += " font-style=\"italic\"";
    }
    if (extent > 0 && std::isfinite(extent)) {
        element += " textLength=\"" + num(extent) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    }
    element += " xml:space=\"preserve\"";
    const std::string closing = ">" + escapeXml(run) + "</text>";
    writeShape(element, true, flag, closing.c_str());
}

std::string SvgOutputContext::embeddedFonts() const {
    return std::string();
}

#endif

std::string SvgOutputContext::imageReference(const SmartPtr<Drawing::Image>& image) {
    const std::string key = Internal::imageKey(*image);
    for (std::size_t i = 0; !key.empty() && i < shared->images.size(); ++i) {
        if (shared->images[i].first == key) {
            return shared->images[i].second;
        }
    }
    const Drawing::Size size = image->getSize();
    if (size.width <= 0 || size.height <= 0) {
        return std::string();
    }
    std::string uri = imageUri(*image, shared->colorManagement.get());
    if (!key.empty()) {
        if (shared->images.size() >= kImageCacheSize) {
            shared->images.erase(shared->images.begin());
        }
        shared->images.emplace_back(key, uri);
    }
    return uri;
}

void SvgOutputContext::writeImage(
    const SmartPtr<Drawing::Image>& image, float x, float y, float width, float height) {
    const std::string uri = imageReference(image);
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
    out += "<image x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) +
           "\" height=\"" + num(height) + "\" preserveAspectRatio=\"none\"" + transformAttribute() +
           " xlink:href=\"" + uri + "\"/>";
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
           num(svg->fragmentWidth) + "\" height=\"" + num(svg->fragmentHeight) + "\"" +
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
