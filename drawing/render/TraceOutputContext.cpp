#include "drawing/render/TraceOutputContext.h"

#include "core/Format.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/text/Font.h"

#include <ostream>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

std::string number(double value) {
    return Core::Format::formatNumber(value);
}

std::string integer(int value) {
    return std::to_string(value);
}

std::string call(const char* operation, const std::string& arguments) {
    return std::string(operation) + "(" + arguments + ")";
}

std::string floats(std::initializer_list<float> values, const char* separator = ", ") {
    std::string text;
    for (float value : values) {
        if (!text.empty()) {
            text += separator;
        }
        text += TraceOutputContext::formatNumber(value);
    }
    return text;
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// Formatting
// ==========

std::string TraceOutputContext::formatNumber(float value) {
    return Core::Format::formatNumber(value);
}

std::string TraceOutputContext::formatMatrix(const Matrix& m) {
    return floats({m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(), m.getTranslateX(),
                   m.getTranslateY()});
}

std::string TraceOutputContext::formatColor(const SmartPtr<Color>& color) {
    if (color.isNull()) {
        return "null";
    }
    if (const auto* rgb = dynamic_cast<const RGBColor*>(color.get())) {
        return "rgb(" + integer(rgb->getR()) + ", " + integer(rgb->getG()) + ", " +
               integer(rgb->getB()) + ")";
    }
    if (const auto* cmyk = dynamic_cast<const CMYKColor*>(color.get())) {
        return "cmyk(" + number(cmyk->getC()) + ", " + number(cmyk->getM()) + ", " +
               number(cmyk->getY()) + ", " + number(cmyk->getK()) + ")";
    }
    if (const auto* gray = dynamic_cast<const GrayScaleColor*>(color.get())) {
        return "gray(" + integer(gray->getG()) + ")";
    }
    if (const auto* spot = dynamic_cast<const SpotColor*>(color.get())) {
        return "spot(" + spot->getColorName().toUTF8() + ", " + formatNumber(spot->getTint()) + ")";
    }
    if (const auto* icc = dynamic_cast<const ICCColor*>(color.get())) {
        std::string text = "icc(";
        for (uint8_t i = 0; i < icc->getColorCount(); ++i) {
            text += (i == 0 ? "" : ", ") + formatNumber(icc->getColor(i));
        }
        return text + ")";
    }
    if (dynamic_cast<const IndexedColor*>(color.get()) != nullptr) {
        return "indexed";
    }
    if (dynamic_cast<const MonochromeColor*>(color.get()) != nullptr) {
        return "monochrome";
    }
    return "color";
}

std::string TraceOutputContext::formatBrush(const SmartPtr<Brush>& brush) {
    if (brush.isNull()) {
        return "null";
    }
    const std::string opacity = "opacity " + formatNumber(brush->getOpacity());
    // Not a switch over the type: a trace must describe whatever it is given, also a brush
    // type it does not know.
    const BrushType type = brush->getBrushType();
    if (type == BrushTypeSolidColor) {
        const auto* solid = dynamic_cast<const SolidColorBrush*>(brush.get());
        return "solid(" + opacity + ", " +
               (solid != nullptr ? formatColor(solid->getColor()) : std::string("?")) + ")";
    }
    if (type == BrushTypeLinearGradient || type == BrushTypeRadialGradient) {
        std::string text = type == BrushTypeLinearGradient ? "linear(" : "radial(";
        text += opacity + ", [";
        if (const auto* gradient = dynamic_cast<const GradientBrush*>(brush.get())) {
            bool first = true;
            for (const StopPoint& stop : gradient->getStops()) {
                text += (first ? "" : ", ") + formatNumber(stop.getOffset()) + " " +
                        formatColor(stop.getColor());
                first = false;
            }
        }
        return text + "])";
    }
    if (type == BrushTypeImage) {
        return "image(" + opacity + ")";
    }
    if (type == BrushTypePattern) {
        const auto* pattern = dynamic_cast<const PatternBrush*>(brush.get());
        return "pattern(" + opacity + ", key " +
               (pattern != nullptr ? pattern->getHashKey().toUTF8() : std::string("?")) + ")";
    }
    return "brush(" + integer(type) + ", " + opacity + ")";
}

std::string TraceOutputContext::formatStroke(const SmartPtr<Stroke>& stroke) {
    if (stroke.isNull()) {
        return "null";
    }
    return "stroke(width " + formatNumber(stroke->getThickness()) + ", opacity " +
           formatNumber(stroke->getOpacity()) + ", " + formatBrush(stroke->getBrush()) + ")";
}

std::string TraceOutputContext::formatFont(const SmartPtr<Font>& font) {
    if (font.isNull()) {
        return "null";
    }
    std::string text = font->getFontFamily().toUTF8() + ", " + formatNumber(font->getFontSize());
    if (font->getFontWeight() == Font::FontWeightBold) {
        text += ", bold";
    }
    if (font->getFontStyle() == Font::FontStyleItalic) {
        text += ", italic";
    }
    return text;
}

std::string TraceOutputContext::formatPath(const SmartPtr<Path>& path) {
    if (path.isNull()) {
        return "null";
    }
    std::string text;
    for (unsigned int i = 0; i < path->getCommandCount(); ++i) {
        const PathCommand& c = path->getCommandAt(i);
        if (!text.empty()) {
            text += " ";
        }
        // Not a switch: a trace shows a malformed command rather than failing on it.
        if (c.type == PathCommandMoveTo) {
            text += "M " + floats({c.x, c.y}, " ");
        } else if (c.type == PathCommandLineTo) {
            text += "L " + floats({c.x, c.y}, " ");
        } else if (c.type == PathCommandCurveTo) {
            text += "C " + floats({c.x1, c.y1, c.x2, c.y2, c.x, c.y}, " ");
        } else if (c.type == PathCommandClosePath) {
            text += "Z";
        } else {
            text += "?" + integer(c.type);
        }
    }
    return text;
}

std::string TraceOutputContext::formatClip(const Core::Vector<SmartPtr<Path>>& clip) {
    std::string text = "[";
    for (std::size_t i = 0; i < clip.size(); ++i) {
        text += (i == 0 ? "" : "; ") + formatPath(clip[i]);
    }
    return text + "]";
}

std::string TraceOutputContext::formatImage(const SmartPtr<Image>& image) {
    if (image.isNull()) {
        return "null";
    }
    const Size size = image->getSize();
    return "image(" + integer(size.width) + "x" + integer(size.height) + ")";
}

std::string TraceOutputContext::formatText(const String& text) {
    return "\"" + text.toUTF8() + "\"";
}

std::string TraceOutputContext::nameOf(const SmartPtr<IOutputContext>& device) {
    if (device.isNull()) {
        return "null";
    }
    if (const auto* trace = dynamic_cast<const TraceOutputContext*>(device.get())) {
        return trace->name.empty() ? std::string("device") : trace->name;
    }
    return "device";
}

// Construction
// ============

TraceOutputContext::TraceOutputContext(std::ostream& stream, int kind)
    : out(&stream), outputType(kind), creator(nullptr), fragmentCounter(std::make_shared<int>(0)) {}

TraceOutputContext::TraceOutputContext(int kind)
    : out(nullptr), outputType(kind), creator(nullptr), fragmentCounter(std::make_shared<int>(0)) {}

TraceOutputContext::~TraceOutputContext() = default;

void TraceOutputContext::writeLine(const std::string& line) {
    if (out == nullptr) {
        return;
    }
    if (!name.empty()) {
        *out << name << ": ";
    }
    *out << line << '\n';
}

SmartPtr<TraceOutputContext> TraceOutputContext::makeFragment(float, float, const std::string&) {
    if (out == nullptr) {
        return new TraceOutputContext(outputType);
    }
    return new TraceOutputContext(*out, outputType);
}

// The calls
// =========

int TraceOutputContext::getOutputType() {
    writeLine("getOutputType() -> " + integer(outputType));
    return outputType;
}

void TraceOutputContext::startDocument() {
    writeLine("startDocument()");
}

void TraceOutputContext::endDocument() {
    writeLine("endDocument()");
}

void TraceOutputContext::startPage(const SizeF& size) {
    writeLine(call("startPage", floats({size.width, size.height})));
}

void TraceOutputContext::endPage() {
    writeLine("endPage()");
}

void TraceOutputContext::setStroke(SmartPtr<Stroke> stroke) {
    writeLine(call("setStroke", formatStroke(stroke)));
}

void TraceOutputContext::setFill(SmartPtr<Brush> fill) {
    writeLine(call("setFill", formatBrush(fill)));
}

void TraceOutputContext::setClip(const Core::Vector<SmartPtr<Path>>& clip) {
    writeLine(call("setClip", formatClip(clip)));
}

void TraceOutputContext::setTransform(const Matrix& transform) {
    writeLine(call("setTransform", formatMatrix(transform)));
}

void TraceOutputContext::drawLine(float x1, float y1, float x2, float y2) {
    writeLine(call("drawLine", floats({x1, y1, x2, y2})));
}

void TraceOutputContext::drawRectangle(
    float x, float y, float width, float height, float rx, float ry) {
    writeLine(call("drawRectangle", floats({x, y, width, height, rx, ry})));
}

void TraceOutputContext::drawEllipse(float x1, float y1, float x2, float y2) {
    writeLine(call("drawEllipse", floats({x1, y1, x2, y2})));
}

void TraceOutputContext::drawPath(SmartPtr<Path> path) {
    writeLine(call("drawPath", formatPath(path)));
}

void TraceOutputContext::setFont(SmartPtr<Font> font) {
    writeLine(call("setFont", formatFont(font)));
}

void TraceOutputContext::drawText(
    const String& text, int length, float x, float y, float extent, bool flag) {
    writeLine(call("drawText", formatText(text) + ", " + integer(length) + ", " +
                                   floats({x, y, extent}) + ", " + boolean(flag)));
}

void TraceOutputContext::drawImage(
    SmartPtr<Image> image, float x, float y, float width, float height, int frame) {
    writeLine(call("drawImage", formatImage(image) + ", " + floats({x, y, width, height}) + ", " +
                                    integer(frame)));
}

void TraceOutputContext::draw3DObject(
    SmartPtr<Object3D> object, float x, float y, float width, float height) {
    writeLine(call("draw3DObject", std::string(object.isNull() ? "null" : "object3d") + ", " +
                                       floats({x, y, width, height})));
}

void TraceOutputContext::drawMediaObject(
    SmartPtr<MediaObject> object, float x, float y, float width, float height) {
    writeLine(call("drawMediaObject", std::string(object.isNull() ? "null" : "media") + ", " +
                                          floats({x, y, width, height})));
}

SmartPtr<IOutputContext> TraceOutputContext::createDocumentFragment(float width, float height) {
    const std::string fragmentName = "fragment" + integer(++*fragmentCounter);
    SmartPtr<TraceOutputContext> fragment = makeFragment(width, height, fragmentName);
    fragment->name = fragmentName;
    fragment->hashKey = String(fragmentName.c_str());
    fragment->creator = this;
    fragment->fragmentCounter = fragmentCounter;
    writeLine(call("createDocumentFragment", floats({width, height})) + " -> " + fragmentName);
    return fragment;
}

void TraceOutputContext::drawDocumentFragment(SmartPtr<IOutputContext> fragment) {
    writeLine(call("drawDocumentFragment", nameOf(fragment)));
}

bool TraceOutputContext::isFragmentOf(SmartPtr<IOutputContext> device) {
    const bool result = !device.isNull() && device.get() == creator;
    writeLine(call("isFragmentOf", nameOf(device)) + " -> " + boolean(result));
    return result;
}

String TraceOutputContext::getHashKey() {
    writeLine("getHashKey() -> " + hashKey.toUTF8());
    return hashKey;
}

void TraceOutputContext::beginMarkedContent(const String& tag) {
    writeLine(call("beginMarkedContent", formatText(tag)));
}

void TraceOutputContext::endMarkedContent() {
    writeLine("endMarkedContent()");
}

void TraceOutputContext::setProperty(const DrawingProperty& property) {
    writeLine(call("setProperty",
                   formatText(property.getName()) + ", " + formatText(property.getValue())));
}

void TraceOutputContext::addMetadata(SmartPtr<Metadata> metadata) {
    writeLine(call("addMetadata", metadata.isNull() ? "null" : "metadata"));
}

}  // namespace Drawing
