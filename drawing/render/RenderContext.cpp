/*
 * Keeps a graphics state and turns each drawing call into either an immediate device call or a
 * recorded instruction. Where drawsOnDevice says yes, the matching OnDevice method pushes
 * transform, font, fill, stroke and clip and then calls the device; otherwise an instruction is
 * taken under the current state, filled in and handed to takeVDPBranch. The state setters send
 * nothing to the device, so they must run before the drawing call they are meant for. Requests to
 * switch variable-data mode wait until startPage, and endPage places the page's layers before the
 * device closes the page.
 */
#include "drawing/render/RenderContext.h"

#include "core/Application.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageFrameScope.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/OutputContextInstruction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "RenderContext";

// The render context's one tolerance for "close to 0" and "close to 1".
const float kSmall = 0.00001f;

// The comparison is strict and by absolute value, so negative values count too. Callers test for
// "close to 1" by passing the value minus 1: an opacity scale of 0.5 gives -0.5, which is not
// small, so the scale is applied.
bool isSmall(float value) {
    return std::fabs(value) < kSmall;
}

// Device kinds that cannot show transparency; only these read the setting.
bool honoursRemoveTransparency(int outputType) {
    return outputType == 2 || outputType == 3 || outputType == 5 || outputType == 6;
}

// The failure of an unknown filter type on the way into the state is thrown bare: devices'
// callers have long seen it without a location and without an error line in the log.
[[noreturn]] void throwUnknownFilterType() {
    Core::throwException(Core::UnreacheableCodeException("Unknown image filter type"));
}

// The device of a call that needs one; the message names the call, which an empty pointer's
// own error cannot.
IOutputContext& deviceOf(const SmartPtr<IOutputContext>& output, const char* operation) {
    // On the drawing paths this is the check that reports a missing device, because updateOutput,
    // which runs just before it, returns quietly for a null one.
    if (output.isNull()) {
        CORE_THROW(Core::NullPointerException(String("RenderContext::") + operation +
                                              ": no output device"),
                   kSource);
    }
    return *output;
}

// The transform is applied once, here. A clip stored from the result stays where it was put when
// state.transform changes later.
SmartPtr<Path> mappedClone(const SmartPtr<Path>& path, const Matrix& transform) {
    SmartPtr<Path> clone = path->clone();
    clone->transform(transform);
    return clone;
}

// By memcmp: the string's own comparison goes one code unit at a time.
bool sameUnits(const String& a, const String& b) {
    // The sizes are compared before the contents, so memcmp reads the same number of bytes from
    // both strings. Only equality is asked for, so the byte order within a unit does not matter.
    const std::u16string& x = a.units16();
    const std::u16string& y = b.units16();
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(char16_t)) == 0);
}

// The brush must not be null, as it is dereferenced at once; setStroke tests for that before
// calling. A missing colour or colour space counts as "not a spot colour", so such a brush goes
// through the ordinary filter conversion.
bool isSpotColorBrush(const SmartPtr<Brush>& brush) {
    if (brush->getBrushType() != BrushTypeSolidColor) {
        return false;
    }
    const SmartPtr<SolidColorBrush> solid = Core::dynamicPointerCast<SolidColorBrush>(brush);
    if (solid.isNull()) {
        return false;
    }
    const SmartPtr<Color> color = solid->getColor();
    if (color.isNull()) {
        return false;
    }
    const SmartPtr<ColorSpace> space = color->getColorSpace();
    return !space.isNull() && space->getType() == ColorSpaceTypeSpot;
}

}  // namespace

// Construction
// ============

RenderContext::RenderContext(SmartPtr<IOutputContext> newOutput, ImageFilter newFilter)
    : output(newOutput),
      removeTransparency(false),
      vdpMode(0),
      vdpFlags(0),
      vdpEnablePending(false),
      vdpDisablePending(false),
      consecutiveLayerBuilds(0),
      rebuildWarned(false),
      invisibleWarned(false),
      pageCount(0),
      opacityScale(1.0f),
      filter(newFilter),
      imageConversions(new ImageConversionCache()) {
    if (!output.isNull() && honoursRemoveTransparency(output->getOutputType())) {
        removeTransparency = Core::Application::getBoolConfigValue("RemoveTransparency", false);
    }
}

// Because fill and stroke objects are shared with the copy, a change made in place through one
// context, such as the opacity set by skipTransparentObject, shows in the other as well.
RenderContext::RenderContext(const RenderContext& other) = default;

RenderContext& RenderContext::operator=(const RenderContext& other) = default;

RenderContext::~RenderContext() = default;

// Document and page lifecycle
// ===========================

void RenderContext::startDocument() {
    deviceOf(output, "startDocument").startDocument();
}

void RenderContext::endDocument() {
    deviceOf(output, "endDocument").endDocument();
}

void RenderContext::startPage(const SizeF& size) {
    // Counted before the device is asked, so a page whose startPage throws on the device is still
    // counted.
    ++pageCount;
    if (vdpEnablePending) {
        // A mode that is already on keeps its value: a further enableVDP while the mode is 2 does
        // not send it back to 1. Only a context that was off starts at 1.
        if (vdpMode != 1 && vdpMode != 2) {
            vdpMode = 1;
        }
        vdpEnablePending = false;
    }
    // This must stay after the enabling step. With both switches pending, the mode first becomes 1
    // and then 0, which is how switching off wins.
    if (vdpDisablePending) {
        vdpMode = 0;
        vdpDisablePending = false;
    }
    // The device opens its page before the variable-data page is set up, and the size is stored
    // only once the device has accepted it. If the device throws, the old page size stays, while
    // the pending switches have already been used up.
    deviceOf(output, "startPage").startPage(size);
    pageSize = size;
    if (vdpMode == 1 || vdpMode == 2) {
        startVDPPage(size);
    }
}

void RenderContext::endPage() {
    // The layers have to go onto the device while its page is still open, so this comes before the
    // device's own endPage.
    if (vdpMode == 1 || vdpMode == 2) {
        endVDPPage();
    }
    deviceOf(output, "endPage").endPage();
}

// Drawing
// =======

void RenderContext::drawLine(float x1, float y1, float x2, float y2) {
    // The transparency test comes first because it may make the fill and stroke opaque, and that
    // has to happen before the state is pushed or recorded. It also means that a dropped object
    // causes no warning.
    if (skipTransparentObject()) {
        return;
    }
    // A line is only ever stroked.
    if (state.stroke.isNull()) {
        // The warning does not stop the call: the line still goes to the device or into the
        // recording.
        warnInvisible("drawLine", "a line");
    }
    if (drawsOnDevice()) {
        drawLineOnDevice(x1, y1, x2, y2);
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    // The reference points into the object that `held` owns. takeVDPBranch hands `held` on to a
    // list or back to the pool, so the reference must not be used after that call.
    LineInstruction& line = newInstruction<LineInstruction>(held);
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    takeVDPBranch(line, held);
}

void RenderContext::drawRectangle(float x, float y, float width, float height, float rx, float ry) {
    if (skipTransparentObject()) {
        return;
    }
    // Either a fill or a stroke is enough for a shape to show, so the warning needs both to be
    // missing.
    if (state.fill.isNull() && state.stroke.isNull()) {
        warnInvisible("drawRectangle", "a rectangle");
    }
    if (drawsOnDevice()) {
        drawRectangleOnDevice(x, y, width, height, rx, ry);
        return;
    }
    // Recorded and fragment content keeps the radii as given.
    SmartPtr<OutputContextInstruction> held;
    RectInstruction& rect = newInstruction<RectInstruction>(held);
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    rect.rx = rx;
    rect.ry = ry;
    takeVDPBranch(rect, held);
}

void RenderContext::drawEllipse(float x1, float y1, float x2, float y2) {
    if (skipTransparentObject()) {
        return;
    }
    if (state.fill.isNull() && state.stroke.isNull()) {
        warnInvisible("drawEllipse", "an ellipse");
    }
    if (drawsOnDevice()) {
        drawEllipseOnDevice(x1, y1, x2, y2);
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    EllipseInstruction& ellipse = newInstruction<EllipseInstruction>(held);
    ellipse.x1 = x1;
    ellipse.y1 = y1;
    ellipse.x2 = x2;
    ellipse.y2 = y2;
    takeVDPBranch(ellipse, held);
}

void RenderContext::drawPath(SmartPtr<Path> path) {
    if (skipTransparentObject()) {
        return;
    }
    if (state.fill.isNull() && state.stroke.isNull()) {
        warnInvisible("drawPath", "a path");
    }
    if (drawsOnDevice()) {
        drawPathOnDevice(path);
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    PathInstruction& recorded = newInstruction<PathInstruction>(held);
    recorded.path = path;
    takeVDPBranch(recorded, held);
}

void RenderContext::drawText(
    const String& text, int length, float x, float y, float extent, bool flag) {
    if (skipTransparentObject()) {
        return;
    }
    // The font is tested for null before its size is read. Only a length of exactly 0 and a size
    // close to 0 end the call here; a negative length or size is passed on.
    if (state.font.isNull() || length == 0 || isSmall(state.font->getFontSize())) {
        return;
    }
    // Devices fill text, and outline it with the stroke only when `flag` asks.
    if (state.fill.isNull() && (state.stroke.isNull() || !flag)) {
        // Without a stroke the null reason selects the standard "neither fill nor stroke" wording.
        // With a stroke but `flag` false, the longer reason tells the caller that the stroke is
        // there but is not used for text.
        warnInvisible("drawText", "the text '" + text + "'",
                      state.stroke.isNull()
                          ? nullptr
                          : "is drawn without a fill, and a stroke outlines text only when "
                            "drawText's flag is true,");
    }
    if (drawsOnDevice()) {
        drawTextOnDevice(text, length, x, y, extent, flag);
        return;
    }
    // Assigned, not constructed: a pooled instruction's text keeps its storage. A page that
    // repeats the last one finds its text there already.
    SmartPtr<OutputContextInstruction> held;
    TextInstruction& recorded = newInstruction<TextInstruction>(held);
    if (!sameUnits(recorded.text, text)) {
        recorded.text = text;
    }
    // These fields are set on each call, since a pooled instruction can still carry the values of
    // its earlier use.
    recorded.length = length;
    recorded.x = x;
    recorded.y = y;
    recorded.extent = extent;
    recorded.flag = flag;
    takeVDPBranch(recorded, held);
}

void RenderContext::drawImage(
    SmartPtr<Image> image, float x, float y, float width, float height, int frame) {
    // Filtered before the branch, so recorded and fragment content is converted too.
    if (!filter.isDefault()) {
        // The frame converted is the frame asked for; the conversion has one frame.
        const ImageFrameScope frameScope(image, frame);
        // `image` is a by-value parameter, so the caller's pointer keeps referring to the
        // unconverted image; everything below works with the converted one.
        image = imageConversions->convert(filter, image, frame);
    }
    if (drawsOnDevice()) {
        // drawsOnDevice can be true for dynamic content as well as with the mode off, so the mode
        // is asked again here: the shade rectangle is wanted only with the mode off.
        drawImageOnDevice(image, x, y, width, height, frame, !isVDPEnabled());
        return;
    }
    // Recorded and fragment content is neither framed nor shaded.
    SmartPtr<OutputContextInstruction> held;
    ImageInstruction& recorded = newInstruction<ImageInstruction>(held);
    recorded.image = image;
    recorded.x = x;
    recorded.y = y;
    recorded.width = width;
    recorded.height = height;
    recorded.frame = frame;
    takeVDPBranch(recorded, held);
}

void RenderContext::draw3DObject(
    SmartPtr<Object3D> object, float x, float y, float width, float height) {
    // There is no transparency test and no invisibility warning here, because both judge an object
    // by the current fill and stroke. Images, media objects and fragments are treated the same
    // way.
    if (drawsOnDevice()) {
        draw3DObjectOnDevice(object, x, y, width, height, !isVDPEnabled());
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    Object3DInstruction& recorded = newInstruction<Object3DInstruction>(held);
    recorded.object = object;
    recorded.x = x;
    recorded.y = y;
    recorded.width = width;
    recorded.height = height;
    takeVDPBranch(recorded, held);
}

void RenderContext::drawMediaObject(
    SmartPtr<MediaObject> object, float x, float y, float width, float height) {
    if (drawsOnDevice()) {
        drawMediaObjectOnDevice(object, x, y, width, height, !isVDPEnabled());
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    MediaObjectInstruction& recorded = newInstruction<MediaObjectInstruction>(held);
    recorded.object = object;
    recorded.x = x;
    recorded.y = y;
    recorded.width = width;
    recorded.height = height;
    takeVDPBranch(recorded, held);
}

void RenderContext::drawDocumentFragment(SmartPtr<IOutputContext> fragment) {
    if (drawsOnDevice()) {
        drawDocumentFragmentOnDevice(fragment);
        return;
    }
    SmartPtr<OutputContextInstruction> held;
    DocumentFragmentInstruction& recorded = newInstruction<DocumentFragmentInstruction>(held);
    recorded.fragment = fragment;
    takeVDPBranch(recorded, held);
}

// `why` has to read as the middle of a sentence, between `what` and "and does not show". With the
// default, drawLine logs "RenderContext::drawLine: a line is drawn with neither fill nor stroke
// and does not show", followed by the advice.
void RenderContext::warnInvisible(const char* operation, const String& what, const char* why) {
    // One flag serves all operations: after a warning about a line, a later rectangle without fill
    // and stroke is not reported.
    if (invisibleWarned) {
        return;
    }
    invisibleWarned = true;
    // The initial state has no fill, so a first page drawn without setFill comes out blank.
    Core::Log::warning(String("RenderContext::") + operation + ": " + what + " " +
                       (why != nullptr ? why : "is drawn with neither fill nor stroke") +
                       " and does not show; set one with setFill or setStroke first (warned "
                       "once per render context)");
}

void RenderContext::drawPolygon(const Core::Vector<PointF>& points, bool closed) {
    if (points.empty()) {
        return;
    }
    // Pushed here as well as by drawPath, whatever the mode: devices have always received the
    // state twice for a polygon.
    updateOutput();
    SmartPtr<Path> path = new Path();
    path->add(PathCommand::moveTo(points[0].x, points[0].y));
    // Starts at 1 because point 0 is already the moveTo; a single point therefore gives a path
    // with only that command.
    for (std::size_t i = 1; i < points.size(); ++i) {
        path->add(PathCommand::lineTo(points[i].x, points[i].y));
    }
    if (closed) {
        // The way back is added as a line of its own before the path is closed. Three points with
        // `closed` give moveTo, three lineTo and closePath.
        path->add(PathCommand::lineTo(points[0].x, points[0].y));
        path->add(PathCommand::closePath());
    }
    // drawPath runs the transparency test and the invisibility warning for the polygon. An opacity
    // that the test raises to 1 reaches the device with drawPath's push, not with the one above.
    drawPath(path);
}

// The road to the device
// ======================

void RenderContext::drawLineOnDevice(float x1, float y1, float x2, float y2) {
    updateOutput();
    deviceOf(output, "drawLine").drawLine(x1, y1, x2, y2);
}

void RenderContext::drawRectangleOnDevice(
    float x, float y, float width, float height, float rx, float ry) {
    updateOutput();
    // The comparison with 0 is exact on purpose of the rule in the header: even a tiny radius on
    // one axis takes the path route below.
    if (rx == 0.0f && ry == 0.0f) {
        deviceOf(output, "drawRectangle").drawRectangle(x, y, width, height, rx, ry);
        return;
    }
    deviceOf(output, "drawPath").drawPath(roundedRectanglePath(x, y, width, height, rx, ry));
}

SmartPtr<Path> RenderContext::roundedRectanglePath(
    float x, float y, float width, float height, float rx, float ry) {
    // Each radius is limited on its own axis, and only from above. For a 100 by 40 rectangle with
    // both radii 30, rx stays 30 (limit 50) and ry becomes 20 (limit 20).
    return PathCommand::rectangle(
        x, y, width, height, std::min(rx, width * 0.5f), std::min(ry, height * 0.5f));
}

void RenderContext::drawEllipseOnDevice(float x1, float y1, float x2, float y2) {
    updateOutput();
    deviceOf(output, "drawEllipse").drawEllipse(x1, y1, x2, y2);
}

void RenderContext::drawPathOnDevice(const SmartPtr<Path>& path) {
    updateOutput();
    deviceOf(output, "drawPath").drawPath(path);
}

void RenderContext::drawTextOnDevice(
    const String& text, int length, float x, float y, float extent, bool flag) {
    updateOutput();
    deviceOf(output, "drawText").drawText(text, length, x, y, extent, flag);
}

void RenderContext::drawImageOnDevice(const SmartPtr<Image>& image,
                                      float x,
                                      float y,
                                      float width,
                                      float height,
                                      int frame,
                                      bool withShade) {
    updateOutput();
    // The scope resets the frame when the device or the shade rectangle throws, too.
    const ImageFrameScope frameScope(image, frame);
    deviceOf(output, "drawImage").drawImage(image, x, y, width, height, frame);
    if (withShade && !isSmall(opacityScale - 1.0f)) {
        const Size size = image->getSize();
        drawShadeRectangle(x, y, static_cast<float>(size.width), static_cast<float>(size.height));
    }
}

void RenderContext::draw3DObjectOnDevice(
    const SmartPtr<Object3D>& object, float x, float y, float width, float height, bool withShade) {
    updateOutput();
    deviceOf(output, "draw3DObject").draw3DObject(object, x, y, width, height);
    // The object and its preview are touched only when a shade is due, so with an opacity scale of
    // 1 an object without a preview image is drawn without an error.
    if (withShade && !isSmall(opacityScale - 1.0f)) {
        const Size size = object->getPreviewImage()->getSize();
        drawShadeRectangle(x, y, static_cast<float>(size.width), static_cast<float>(size.height));
    }
}

void RenderContext::drawMediaObjectOnDevice(const SmartPtr<MediaObject>& object,
                                            float x,
                                            float y,
                                            float width,
                                            float height,
                                            bool withShade) {
    updateOutput();
    deviceOf(output, "drawMediaObject").drawMediaObject(object, x, y, width, height);
    if (withShade && !isSmall(opacityScale - 1.0f)) {
        const Size size = object->getPreviewImage()->getSize();
        drawShadeRectangle(x, y, static_cast<float>(size.width), static_cast<float>(size.height));
    }
}

void RenderContext::drawDocumentFragmentOnDevice(const SmartPtr<IOutputContext>& fragment) {
    updateOutput();
    deviceOf(output, "drawDocumentFragment").drawDocumentFragment(fragment);
}

void RenderContext::drawShadeRectangle(float x, float y, float width, float height) {
    const SmartPtr<Brush> white =
        new SolidColorBrush(SmartPtr<Color>(new RGBColor(255, 255, 255)), opacityScale);
    // The white fill goes straight to the device and leaves state.fill alone. The device keeps it
    // until the next state push, which is why the OnDevice methods must begin with updateOutput
    // even if no setter was called in between.
    deviceOf(output, "setFill").setFill(white);
    deviceOf(output, "drawRectangle").drawRectangle(x, y, width, height, 0.0f, 0.0f);
}

void RenderContext::updateOutput() {
    updateOutput(output);
}

void RenderContext::updateOutput(SmartPtr<IOutputContext> device) {
    if (device.isNull()) {
        return;
    }
    // The whole state is sent without checking what changed, so nothing here depends on what the
    // device was last told.
    device->setTransform(state.transform);
    device->setFont(state.font);
    device->setFill(state.fill);
    device->setStroke(state.stroke);
    device->setClip(state.clip);
}

// A missing fill or stroke counts as invisible, so an object with neither is dropped here. With a
// fill of opacity 0.3 and no stroke, the fill is raised to 1 and the object is drawn. The brush
// and stroke objects themselves are changed, so other holders see the new opacity.
bool RenderContext::skipTransparentObject() {
    if (!removeTransparency) {
        return false;
    }
    // Only exactly 0 is invisible: a faint object still prints.
    const bool strokeInvisible = state.stroke.isNull() || state.stroke->getOpacity() == 0.0f;
    const bool fillInvisible = state.fill.isNull() || state.fill->getOpacity() == 0.0f;
    if (strokeInvisible && fillInvisible) {
        return true;
    }
    if (!state.fill.isNull()) {
        state.fill->setOpacity(1.0f);
    }
    if (!state.stroke.isNull()) {
        state.stroke->setOpacity(1.0f);
    }
    return false;
}

// Pass-through
// ============

SmartPtr<IOutputContext> RenderContext::createDocumentFragment(float width, float height) {
    return deviceOf(output, "createDocumentFragment").createDocumentFragment(width, height);
}

bool RenderContext::isFragmentOf(SmartPtr<IOutputContext> device) {
    return deviceOf(output, "isFragmentOf").isFragmentOf(device);
}

// Nothing is recorded and no state is pushed. In variable-data mode the property can therefore
// reach the device ahead of content that was recorded earlier on the page and waits for endPage.
void RenderContext::setProperty(const DrawingProperty& property) {
    deviceOf(output, "setProperty").setProperty(property);
}

void RenderContext::addMetadata(SmartPtr<Metadata> metadata) {
    deviceOf(output, "addMetadata").addMetadata(metadata);
}

// Graphics state
// ==============

void RenderContext::setTransform(const Matrix& m) {
    // The comparison is with the stored matrix, which an ignored call leaves unchanged, so a run
    // of tiny moves takes effect once their sum exceeds the tolerance.
    if (m == state.transform) {
        return;
    }
    state.transform = m;
}

void RenderContext::addMatrixTransform(const Matrix& m) {
    state.transform.multiply(m);
}

void RenderContext::addScaleTransform(float sx, float sy) {
    // One small factor is enough to ignore the call, because scaling an axis by 0 would flatten
    // all drawing and leave a matrix that cannot be inverted. A scale of (2, 0) therefore does not
    // apply the 2 either.
    if (isSmall(sx) || isSmall(sy)) {
        return;
    }
    state.transform.scale(sx, sy);
}

void RenderContext::addShearTransform(float shx, float shy) {
    // Both values must be small here, unlike for a scale: a shear of (0.5, 0) is a real change and
    // is applied.
    if (isSmall(shx) && isSmall(shy)) {
        return;
    }
    state.transform.shear(shx, shy);
}

void RenderContext::addRotateTransform(float degrees) {
    // Ignored steps are lost, not added up: many calls with an angle below the tolerance leave the
    // transform as it was. The same holds for the other add methods that test for small values.
    if (isSmall(degrees)) {
        return;
    }
    state.transform.rotate(degrees);
}

void RenderContext::addRotateAtTransform(float degrees, PointF centre) {
    if (isSmall(degrees)) {
        return;
    }
    state.transform.rotateAt(degrees, centre);
}

void RenderContext::addTranslateTransform(float tx, float ty) {
    // A move along one axis, such as (5, 0), still counts, so both values have to be small.
    if (isSmall(tx) && isSmall(ty)) {
        return;
    }
    state.transform.translate(tx, ty);
}

void RenderContext::addClip(SmartPtr<Path> path) {
    // Null is an error here because there is nothing to add, while for setClip it has the meaning
    // "no clipping".
    if (path.isNull()) {
        CORE_THROW(Core::NullPointerException("RenderContext::addClip: no clip path"), kSource);
    }
    state.clip.push_back(mappedClone(path, state.transform));
}

void RenderContext::setClip(SmartPtr<Path> path) {
    // Built aside first, so that a failing clone leaves the clip as it was.
    Core::Vector<SmartPtr<Path>> clip;
    if (!path.isNull()) {
        clip.push_back(mappedClone(path, state.transform));
    }
    // Assigned even when empty, which is how a null path removes the clip.
    state.clip = clip;
}

void RenderContext::setClip(const Core::Vector<SmartPtr<Path>>& paths) {
    Core::Vector<SmartPtr<Path>> clip;
    for (const SmartPtr<Path>& path : paths) {
        if (!path.isNull()) {
            clip.push_back(mappedClone(path, state.transform));
        }
    }
    // A list that is empty or holds only null paths also ends up here with no clip, so clipping is
    // removed. As above, a clone that throws leaves the old clip in place.
    state.clip = clip;
}

void RenderContext::setFill(SmartPtr<Brush> brush) {
    if (!brush.isNull()) {
        // The caller's brush is changed, not a copy. Under a scale of 0.5, a brush of opacity 1
        // becomes 0.5, and setting the same brush again makes it 0.25.
        if (!isSmall(opacityScale - 1.0f)) {
            brush->setOpacity(brush->getOpacity() * opacityScale);
        }
        // Spot inks are kept as they are so that separations still get them; colour
        // management keeps the ink too and converts only its alternate.
        const ImageFilter::Type type =
            !filter.getColorManagement().isNull() || isSpotColorBrush(brush)
                ? ImageFilter::NoConversion
                : filter.getType();
        // With colour management present, `type` is already NoConversion, so a brush converted
        // here is not converted a second time by the switch.
        if (!filter.getColorManagement().isNull()) {
            filter.getColorManagement()->convertBrush(*brush);
        }
        // An unknown filter type is noticed only when the filter itself would convert: spot
        // colours and colour management bypass it. The throw leaves state.fill as it was, though
        // the opacity may already have been scaled.
        switch (type) {
            case ImageFilter::ConvertToGrayscale: brush->convertToGrayscale(); break;
            case ImageFilter::ConvertToRGB: brush->convertToRGB(); break;
            case ImageFilter::ConvertToCMYK: brush->convertToCMYK(); break;
            case ImageFilter::NoConversion: break;
            default: throwUnknownFilterType();
        }
    }
    // A null brush skips all of the above and clears the fill.
    state.fill = brush;
}

void RenderContext::setStroke(SmartPtr<Stroke> stroke) {
    if (!stroke.isNull()) {
        if (!isSmall(opacityScale - 1.0f)) {
            stroke->setOpacity(stroke->getOpacity() * opacityScale);
        }
        // A rule in a spot ink keeps its ink, as a fill does; colour management keeps it too
        // and converts only its alternate.
        const SmartPtr<Brush>& brush = stroke->getBrush();
        const ImageFilter::Type type =
            !filter.getColorManagement().isNull() || (!brush.isNull() && isSpotColorBrush(brush))
                ? ImageFilter::NoConversion
                : filter.getType();
        // A stroke may have no brush, so the brush is tested before it is dereferenced, both here
        // and in the spot colour test.
        if (!filter.getColorManagement().isNull() && !brush.isNull()) {
            filter.getColorManagement()->convertBrush(*brush);
        }
        // The filter conversions are called on the stroke, not on its brush, so they run for a
        // stroke without a brush too.
        switch (type) {
            case ImageFilter::ConvertToGrayscale: stroke->convertToGrayscale(); break;
            case ImageFilter::ConvertToRGB: stroke->convertToRGB(); break;
            case ImageFilter::ConvertToCMYK: stroke->convertToCMYK(); break;
            case ImageFilter::NoConversion: break;
            default: throwUnknownFilterType();
        }
    }
    state.stroke = stroke;
}

void RenderContext::setImageConversionCache(const SmartPtr<ImageConversionCache>& cache) {
    // Refused because drawImage and getImageConversionCounters use the cache without a null test.
    if (cache.isNull()) {
        CORE_THROW(Core::NullPointerException("RenderContext::setImageConversionCache: no cache"),
                   kSource);
    }
    imageConversions = cache;
}

void RenderContext::setFont(SmartPtr<Font> font) {
    state.font = font;
}

// Variable-data mode switches
// ===========================

void RenderContext::enableVDP(int flags) {
    // The flags change at once while the mode waits for startPage, so a call in the middle of a
    // page already alters what the flag queries answer for that page.
    vdpFlags = flags;
    vdpEnablePending = true;
}

void RenderContext::disableVDP() {
    // This does not cancel a pending enableVDP and leaves the flags alone; startPage settles the
    // two requests.
    vdpDisablePending = true;
}

SmartPtr<IOutputContext> RenderContext::getCurrentDynamicFragment() const {
    // Only the flag is tested, not whether the mode is on. Flags of 5 contain the 4 and pass;
    // flags of 3 do not and throw.
    if (!useFragmentForDynamicContent()) {
        CORE_THROW(Core::UnreacheableCodeException(
                       "RenderContext::getCurrentDynamicFragment: variable-data mode keeps no "
                       "dynamic fragment without flag 4 (VDPFlagDynamicFragment) in enableVDP"),
                   kSource);
    }
    return currentDynamicFragment;
}

}  // namespace Drawing
