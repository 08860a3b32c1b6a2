// RenderContext: the object a layout engine paints pages through. It keeps the graphics state,
// applies the drawing policies (transparency removal, colour and image conversion, opacity
// scale, variable-data segmentation) and forwards every drawing call to one output device.
#ifndef DRAWING_RENDERCONTEXT_H
#define DRAWING_RENDERCONTEXT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageConversionCache.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/InstructionPool.h"
#include "drawing/render/StaticContentDigest.h"
#include "drawing/render/StaticLayerCache.h"
#include "drawing/render/VDPFlag.h"

#include <cstddef>

namespace Drawing {

class DrawingProperty;
class Image;
class MediaObject;
class Metadata;
class Object3D;

/// Paints onto one output device. Every drawing call asks the transparency test where it
/// applies, then (with variable-data mode off) pushes the whole graphics state to the device
/// (`setTransform`, `setFont`, `setFill`, `setStroke`, `setClip`) and makes the device call.
/// Operations that reach the device throw `NullPointerException` when there is none; device
/// exceptions pass through unchanged and leave the context usable. One thread at a time.
class DRAWING_API RenderContext : public Core::Object {
public:
    /// Over `newOutput` (may be null) with `newFilter`. Asks the device `getOutputType()` once;
    /// for the kinds 2, 3, 5 and 6 the setting "RemoveTransparency" (default false) decides
    /// whether transparent objects are removed.
    RenderContext(Core::SmartPtr<IOutputContext> newOutput, ImageFilter newFilter);
    /// Member-wise: the copy shares the device, the state's objects, the cached fragments, the
    /// dynamic fragment and the recorded instructions; digest, counters, flags and filter are
    /// copied as values. The reference count is never copied.
    RenderContext(const RenderContext& other);
    RenderContext& operator=(const RenderContext& other);
    /// Releases everything held; calls nothing on the device.
    ~RenderContext() override;

    // Slot order mirrors the device interface; do not reorder.

    /// Forwarded to the device.
    virtual void startDocument();
    /// Forwarded to the device.
    virtual void endDocument();
    /// Counts the page, applies pending variable-data switches (off wins when both are
    /// pending), forwards to the device and stores `size`.
    virtual void startPage(const SizeF& size);
    /// In variable-data mode places the page's layers first; then forwards to the device.
    virtual void endPage();
    /// Drawing without a stroke (a line), with neither fill nor stroke (the shapes) or without
    /// a fill and an outline asked for by `flag` (text) shows nothing; the first such call of a
    /// render context logs a warning naming it.
    virtual void drawLine(float x1, float y1, float x2, float y2);
    /// Both radii exactly 0 reach the device as `drawRectangle`; otherwise the radii are limited
    /// to half the size and the device receives `drawPath` of the rounded rectangle.
    virtual void drawRectangle(float x, float y, float width, float height, float rx, float ry);
    /// The four floats reach the device unchanged.
    virtual void drawEllipse(float x1, float y1, float x2, float y2);
    virtual void drawPath(Core::SmartPtr<Path> path);
    /// Sends nothing at all, not even the state, without a font, for `length` 0 or for a font
    /// size within 0.00001 of 0. The devices fill the text with the current fill and stroke its
    /// outline with the current stroke only when `flag` is true.
    virtual void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag);
    /// Converts the image by the filter unless it is the default one (once per image and
    /// filter, through the image-conversion cache), then draws it with
    /// `frame` selected for the device call and, under an opacity scale, a shade rectangle of
    /// the image's pixel size. A null image throws `NullPointerException`.
    virtual void drawImage(
        Core::SmartPtr<Image> image, float x, float y, float width, float height, int frame);
    /// Under an opacity scale followed by a shade rectangle of the preview image's pixel size;
    /// then a null object or preview throws `NullPointerException` after the device call.
    virtual void draw3DObject(
        Core::SmartPtr<Object3D> object, float x, float y, float width, float height);
    /// As `draw3DObject`.
    virtual void drawMediaObject(
        Core::SmartPtr<MediaObject> object, float x, float y, float width, float height);
    /// The device's fragment, returned as it comes.
    virtual Core::SmartPtr<IOutputContext> createDocumentFragment(float width, float height);
    virtual void drawDocumentFragment(Core::SmartPtr<IOutputContext> fragment);
    /// The device's answer.
    virtual bool isFragmentOf(Core::SmartPtr<IOutputContext> device);
    /// Forwarded at once, in every variable-data mode.
    virtual void setProperty(const DrawingProperty& property);
    /// Forwarded at once, in every variable-data mode.
    virtual void addMetadata(Core::SmartPtr<Metadata> metadata);

    /// Nothing for no points. Otherwise pushes the state at once, then `drawPath` of a path
    /// through the points, closed back to the first point when `closed`.
    void drawPolygon(const Core::Vector<PointF>& points, bool closed);

    /// Pushes the five state calls to the device; does nothing without a device.
    void updateOutput();

    /// The path a rectangle with radii becomes on the way to the device: each radius limited to
    /// half the size, then `PathCommand::rectangle`. Devices that receive radii (from recorded
    /// content) draw it the same way, so a page looks alike either way.
    static Core::SmartPtr<Path> roundedRectanglePath(
        float x, float y, float width, float height, float rx, float ry);

    // Queries
    // =======

    Core::SmartPtr<IOutputContext> getOutput() const { return output; }
    /// The size given to the last `startPage`.
    SizeF getPageSize() const { return pageSize; }
    /// The number of `startPage` calls so far.
    int getPageCount() const { return pageCount; }
    Core::SmartPtr<Font> getFont() const { return state.font; }
    Matrix getTransform() const { return state.transform; }
    /// The current graphics state, as it would be pushed.
    const GraphicsState& getState() const { return state; }
    float getOpacityScale() const { return opacityScale; }
    const ImageFilter& getFilter() const { return filter; }
    /// Whether transparent objects are dropped or drawn opaque; fixed at construction.
    bool isRemovingTransparency() const { return removeTransparency; }

    // Graphics state
    // ==============
    // Nothing reaches the device until a drawing call pushes the state. "Small" below means an
    // absolute value below 0.00001.

    /// Ignored when `m` equals the current transform within 1e-6 per element.
    void setTransform(const Matrix& m);
    /// Prepends `m`: it acts on coordinates before the current transform.
    void addMatrixTransform(const Matrix& m);
    /// Ignored as a whole when either factor is small.
    void addScaleTransform(float sx, float sy);
    /// Ignored when both values are small.
    void addShearTransform(float shx, float shy);
    /// Ignored when the angle is small.
    void addRotateTransform(float degrees);
    /// Ignored when the angle is small.
    void addRotateAtTransform(float degrees, PointF centre);
    /// Ignored when both values are small.
    void addTranslateTransform(float tx, float ty);

    /// Appends a clone of `path` mapped into page space by the current transform; the caller's
    /// path is untouched. A null path throws `NullPointerException`.
    void addClip(Core::SmartPtr<Path> path);
    /// Replaces the clip by the mapped clone of `path`; null removes all clipping.
    void setClip(Core::SmartPtr<Path> path);
    /// Replaces the clip by the mapped clones of the non-null paths, in order.
    void setClip(const Core::Vector<Core::SmartPtr<Path>>& paths);

    /// Scales the brush's opacity by the opacity scale (unless it is within 0.00001 of 1) and
    /// converts its colours by the filter, in place, except a solid brush of a spot colour;
    /// then makes it the fill. A filter type outside 0 to 3 throws `UnreacheableCodeException`
    /// and keeps the previous fill.
    void setFill(Core::SmartPtr<Brush> brush);
    /// As `setFill`, for the stroke: a stroke whose brush is a solid spot colour keeps it too.
    void setStroke(Core::SmartPtr<Stroke> stroke);
    void setFont(Core::SmartPtr<Font> font);

    // Image conversion
    // ================

    /// The cache `drawImage` converts images through; each render context makes its own, and
    /// copies of a context share it.
    const Core::SmartPtr<ImageConversionCache>& getImageConversionCache() const {
        return imageConversions;
    }
    /// Shares `cache` (several render contexts, on any threads, may use one). A null cache
    /// throws `NullPointerException`.
    void setImageConversionCache(const Core::SmartPtr<ImageConversionCache>& cache);
    /// Images converted and found converted already.
    ImageConversionCounters getImageConversionCounters() const {
        return imageConversions->getCounters();
    }

    // Variable-data mode
    // ==================

    /// Sets the flags (`VDPFlag` bits; others are ignored) and switches the mode on at the next
    /// `startPage`.
    void enableVDP(int flags);
    /// Switches the mode off at the next `startPage`.
    void disableVDP();
    /// True while the mode is 1 (static content) or 2 (dynamic content).
    bool isVDPEnabled() const { return vdpMode == 1 || vdpMode == 2; }
    /// The current page's dynamic layer. Throws `UnreacheableCodeException` ("RenderContext")
    /// unless bit value 4 of the flags is set.
    Core::SmartPtr<IOutputContext> getCurrentDynamicFragment() const;
    /// A new fragment of the page size with the static content recorded so far replayed onto
    /// it; the page's recording and the cache are left alone.
    Core::SmartPtr<IOutputContext> getCurrentStaticSegment();
    /// Layers built and reused, and what the static-layer cache holds.
    const StaticLayerCounters& getStaticLayerCounters() const {
        return staticSegmentCache.getCounters();
    }
    /// Keeps at most `layers` static layers (0: no limit), dropping the least recently used;
    /// `StaticLayerCache::kDefaultLimit` until set.
    void setStaticLayerCacheLimit(std::size_t layers) { staticSegmentCache.setLimit(layers); }
    /// Keeps at most `bytes` of static content in cached layers (0, the default: no limit),
    /// dropping the least recently used; the content bytes are those the layers were digested
    /// from.
    void setStaticLayerCacheByteLimit(std::size_t bytes) { staticSegmentCache.setByteLimit(bytes); }

    /// Consecutive pages that each build a new static layer before a warning is logged, once per
    /// render context: such content changes every page, so keeping its layers only costs.
    static constexpr int kRebuildWarningPages = 32;

protected:
    /// The five state calls on `device`; nothing for a null device.
    void updateOutput(Core::SmartPtr<IOutputContext> device);
    /// True when the coming drawing operation is to be dropped. With transparency removal on,
    /// a visible fill or stroke makes both opaque in place.
    bool skipTransparentObject();
    /// A white solid fill of opacity `opacityScale` set on the device, then a rectangle.
    void drawShadeRectangle(float x, float y, float width, float height);
    /// `VDPFlagDynamicFragment`: dynamic content goes into `currentDynamicFragment`.
    bool useFragmentForDynamicContent() const { return (vdpFlags & VDPFlagDynamicFragment) != 0; }
    /// `VDPFlagDynamicFirst`: the dynamic layer goes onto the device before the static one.
    bool writeDynamicSegmentFirst() const { return (vdpFlags & VDPFlagDynamicFirst) != 0; }

    // The road straight to the device (state push, then the device call), shared by mode 0 and
    // dynamic content drawn onto the device. `withShade` says whether an opacity scale other
    // than 1 adds the shade rectangle; only mode 0 draws it.

    void drawLineOnDevice(float x1, float y1, float x2, float y2);
    void drawRectangleOnDevice(float x, float y, float width, float height, float rx, float ry);
    void drawEllipseOnDevice(float x1, float y1, float x2, float y2);
    void drawPathOnDevice(const Core::SmartPtr<Path>& path);
    void drawTextOnDevice(
        const Core::String& text, int length, float x, float y, float extent, bool flag);
    void drawImageOnDevice(const Core::SmartPtr<Image>& image,
                           float x,
                           float y,
                           float width,
                           float height,
                           int frame,
                           bool withShade);
    void draw3DObjectOnDevice(const Core::SmartPtr<Object3D>& object,
                              float x,
                              float y,
                              float width,
                              float height,
                              bool withShade);
    void drawMediaObjectOnDevice(const Core::SmartPtr<MediaObject>& object,
                                 float x,
                                 float y,
                                 float width,
                                 float height,
                                 bool withShade);
    void drawDocumentFragmentOnDevice(const Core::SmartPtr<IOutputContext>& fragment);

    // The page procedures run by `startPage` and `endPage` while variable-data mode is on, and
    // the branch of the drawing operations that do not go to the device. They live in
    // RenderContextVDP.cpp.

    void startVDPPage(const SizeF& size);
    void endVDPPage();
    /// True when the coming drawing call goes to the device itself: with the mode off, and for
    /// dynamic content drawn first when there is no dynamic fragment. Throws
    /// `UnreacheableCodeException` ("RenderContext") for a mode other than 0, 1 or 2.
    bool drawsOnDevice() const;
    /// An instruction of class `T` (one of the nine) under the current state, taken from the
    /// pool into `holder`; the caller sets its own fields.
    template <class T>
    T& newInstruction(Core::SmartPtr<OutputContextInstruction>& holder) {
        holder = instructionPool.template take<T>(state);
        return static_cast<T&>(*holder.get());
    }
    /// The other variable-data branches: static content is digested, then recorded; dynamic
    /// content is replayed into the dynamic fragment or recorded for the end of the page.
    /// `holder` holds `instruction` and is handed on to the list or back to the pool. Defined
    /// for the nine instruction classes.
    template <class T>
    void takeVDPBranch(T& instruction, Core::SmartPtr<OutputContextInstruction>& holder);
    /// Counts a page that built a new static layer; logs the warning of
    /// `kRebuildWarningPages` the first time that many come in a row.
    void warnIfRebuiltEveryPage();
    /// Logs, the first time only, that `what` drawn by `operation` does not show: it has
    /// neither fill nor stroke, or `why` when given.
    void warnInvisible(const char* operation, const Core::String& what, const char* why = nullptr);

    Core::SmartPtr<IOutputContext> output;
    GraphicsState state;
    bool removeTransparency;
    /// 0 off, 1 recording static content, 2 dynamic content.
    int vdpMode;
    int vdpFlags;
    bool vdpEnablePending;
    bool vdpDisablePending;
    StaticLayerCache staticSegmentCache;
    Core::SmartPtr<IOutputContext> currentDynamicFragment;
    Core::Vector<Core::SmartPtr<OutputContextInstruction>> dynamicInstructions;
    Core::Vector<Core::SmartPtr<OutputContextInstruction>> staticInstructions;
    /// The identity of the page's static content so far.
    StaticContentDigest staticDigest;
    /// The instructions of earlier pages, refilled by later ones.
    InstructionPool instructionPool;
    /// Pages in a row that built a new static layer, and whether that was warned about.
    int consecutiveLayerBuilds;
    bool rebuildWarned;
    /// Whether drawing without fill and stroke was warned about.
    bool invisibleWarned;
    SizeF pageSize;
    int pageCount;
    float opacityScale;
    ImageFilter filter;
    Core::SmartPtr<ImageConversionCache> imageConversions;

private:
    friend class RenderContextScope;
    friend class ManualRenderContextScope;
    friend class ScaleOpacityRenderContextScope;
    friend class FilterRenderContextScope;
    friend class VDPContextScope;
};

}  // namespace Drawing

#endif  // DRAWING_RENDERCONTEXT_H
