// IOutputContext: the abstract output device. Render contexts describe pages to it, recorded
// instructions replay onto it, and the document fragments it creates serve as reusable layers.
#ifndef DRAWING_IOUTPUTCONTEXT_H
#define DRAWING_IOUTPUTCONTEXT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"

namespace Drawing {

class Brush;
class DrawingProperty;
class Font;
class Image;
class Matrix;
class MediaObject;
class Metadata;
class Object3D;
class Path;
class SizeF;
class Stroke;

/// An output device (a writer of some page format) or one of its document fragments. The
/// library passes values through without interpreting the device's answers, except those of
/// `getOutputType`, `createDocumentFragment`, `isFragmentOf` and `getHashKey`. Exceptions a
/// device throws pass through the library to its caller.
struct DRAWING_API IOutputContext : public Core::Object {
    IOutputContext() = default;
    IOutputContext(const IOutputContext& other) : Core::Object(other) {}
    IOutputContext& operator=(const IOutputContext& other) {
        Core::Object::operator=(other);
        return *this;
    }
    ~IOutputContext() override;

    // Slot order is part of the interface that devices implement; do not reorder.

    /// The kind of device; the same answer every time. Render contexts over kinds 2, 3, 5 and 6
    /// honour the "RemoveTransparency" setting.
    virtual int getOutputType() = 0;
    virtual void startDocument() = 0;
    virtual void endDocument() = 0;
    /// Comes before any drawing of the page.
    virtual void startPage(const SizeF& size) = 0;
    /// The last call of a page.
    virtual void endPage() = 0;
    /// The current stroke, shared; null means no outline.
    virtual void setStroke(Core::SmartPtr<Stroke> stroke) = 0;
    /// The current fill, shared; null means no fill.
    virtual void setFill(Core::SmartPtr<Brush> fill) = 0;
    /// Clip paths in page space, in the order they were added; empty means no clipping.
    virtual void setClip(const Core::Vector<Core::SmartPtr<Path>>& clip) = 0;
    /// User space to page space for the drawing calls that follow; clips are already mapped.
    virtual void setTransform(const Matrix& transform) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
    /// The render context sends rounded rectangles as paths; recorded instructions and dynamic
    /// fragments receive the radii as given.
    virtual void drawRectangle(float x, float y, float width, float height, float rx, float ry) = 0;
    /// Four floats passed through as the caller gave them.
    virtual void drawEllipse(float x1, float y1, float x2, float y2) = 0;
    /// A path in user space.
    virtual void drawPath(Core::SmartPtr<Path> path) = 0;
    /// The current font, shared; null means none.
    virtual void setFont(Core::SmartPtr<Font> font) = 0;
    /// Never called with `length` 0 or without a usable font by the render context. The text is
    /// filled with the current fill; its outline is stroked with the current stroke only when
    /// `flag` is true (every device of this library does so).
    virtual void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) = 0;
    /// The filtered image and its target rectangle in user space; `frame` selects a frame.
    virtual void drawImage(
        Core::SmartPtr<Image> image, float x, float y, float width, float height, int frame) = 0;
    virtual void draw3DObject(
        Core::SmartPtr<Object3D> object, float x, float y, float width, float height) = 0;
    virtual void drawMediaObject(
        Core::SmartPtr<MediaObject> object, float x, float y, float width, float height) = 0;
    /// A new, empty device of the given size that accepts state, drawing and fragment calls and
    /// that this device can place later, possibly many times on many pages.
    virtual Core::SmartPtr<IOutputContext> createDocumentFragment(float width, float height) = 0;
    /// Places a fragment made by `createDocumentFragment` under the state pushed before it.
    virtual void drawDocumentFragment(Core::SmartPtr<IOutputContext> fragment) = 0;
    virtual bool isFragmentOf(Core::SmartPtr<IOutputContext> device) = 0;
    /// Identifies the content of a fragment: equal keys mean the same static content.
    virtual Core::String getHashKey() = 0;
    /// Opens a marked section of content (a tagged structure element or a named layer, as the
    /// device understands `tag`). The library never calls it; it is for callers that drive a
    /// device directly.
    virtual void beginMarkedContent(const Core::String& tag) = 0;
    /// Closes the section opened last by `beginMarkedContent`. Never called by the library.
    virtual void endMarkedContent() = 0;
    /// A device setting, forwarded as given.
    virtual void setProperty(const DrawingProperty& property) = 0;
    /// A metadata object, forwarded as given.
    virtual void addMetadata(Core::SmartPtr<Metadata> metadata) = 0;
};

}  // namespace Drawing

#endif  // DRAWING_IOUTPUTCONTEXT_H
