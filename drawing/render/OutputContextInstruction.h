// OutputContextInstruction and its classes: one recorded drawing call with a copy of the graphics
// state, replayable onto any output device and able to add its content to an MD5 digest, so that
// pages with the same static content are recognised by their digest.
#ifndef DRAWING_OUTPUTCONTEXTINSTRUCTION_H
#define DRAWING_OUTPUTCONTEXTINSTRUCTION_H

#include "core/MD5MessageDigest.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/IOutputContext.h"

namespace Drawing {

/// A recorded drawing call; the referenced objects are shared with the caller, never cloned.
/// Nothing changes an instruction while anyone but its render context holds it: the render
/// context refills the instructions of an earlier page only once it holds the last reference.
struct DRAWING_API OutputContextInstruction : public Core::Object {
    /// The graphics state at the moment of the call.
    GraphicsState state;

    explicit OutputContextInstruction(GraphicsState recordedState);
    ~OutputContextInstruction() override;

    /// Pushes the recorded state (transform, font, fill, stroke, clip, in that order), then makes
    /// the recorded drawing call. A null device throws `NullPointerException`; device exceptions
    /// pass through.
    virtual void execute(Core::SmartPtr<IOutputContext> device) = 0;
    /// Adds the state's bytes and the call's own bytes to `digest`; `digest` is left unchanged
    /// when this throws. A stroke without a brush, a solid brush without a colour or a null
    /// image, object or fragment throws `NullPointerException`; an unknown path command or
    /// colour space type, or a colour whose class is not its space's model, throws
    /// `UnreacheableCodeException` ("OutputContextInstruction").
    virtual void updateDigest(Core::MD5MessageDigest& digest) = 0;

protected:
    /// The five state calls of `execute`; throws `NullPointerException` for a null device.
    void pushState(const Core::SmartPtr<IOutputContext>& device) const;
};

/// `drawLine(x1, y1, x2, y2)`.
struct DRAWING_API LineInstruction : public OutputContextInstruction {
    float x1;
    float y1;
    float x2;
    float y2;

    explicit LineInstruction(GraphicsState recordedState,
                             float newX1 = 0,
                             float newY1 = 0,
                             float newX2 = 0,
                             float newY2 = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, then the four floats.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawRectangle` with both radii as recorded: replay never turns it into a path.
struct DRAWING_API RectInstruction : public OutputContextInstruction {
    float x;
    float y;
    float width;
    float height;
    float rx;
    float ry;

    explicit RectInstruction(GraphicsState recordedState,
                             float newX = 0,
                             float newY = 0,
                             float newWidth = 0,
                             float newHeight = 0,
                             float newRx = 0,
                             float newRy = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, then the six floats.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawEllipse` with its four floats, passed as given.
struct DRAWING_API EllipseInstruction : public OutputContextInstruction {
    float x1;
    float y1;
    float x2;
    float y2;

    explicit EllipseInstruction(GraphicsState recordedState,
                                float newX1 = 0,
                                float newY1 = 0,
                                float newX2 = 0,
                                float newY2 = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, then the four floats.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawPath(path)`; the path is shared.
struct DRAWING_API PathInstruction : public OutputContextInstruction {
    Core::SmartPtr<Path> path;

    explicit PathInstruction(GraphicsState recordedState,
                             const Core::SmartPtr<Path>& newPath = Core::SmartPtr<Path>());

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, then every command's type and coordinates; a null path adds nothing.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawText(text, length, x, y, extent, flag)` with its own copy of the text.
struct DRAWING_API TextInstruction : public OutputContextInstruction {
    Core::String text;
    int length;
    float x;
    float y;
    float extent;
    bool flag;

    explicit TextInstruction(GraphicsState recordedState,
                             const Core::String& newText = Core::String(),
                             int newLength = 0,
                             float newX = 0,
                             float newY = 0,
                             float newExtent = 0,
                             bool newFlag = false);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, the text's code units, then x, y, extent and flag; `length` is not digested.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawImage(image, x, y, width, height, frame)`; the image is shared and already filtered.
struct DRAWING_API ImageInstruction : public OutputContextInstruction {
    Core::SmartPtr<Image> image;
    float x;
    float y;
    float width;
    float height;
    int frame;

    explicit ImageInstruction(GraphicsState recordedState,
                              const Core::SmartPtr<Image>& newImage = Core::SmartPtr<Image>(),
                              float newX = 0,
                              float newY = 0,
                              float newWidth = 0,
                              float newHeight = 0,
                              int newFrame = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, the image's hash key, then x, y, width, height and frame. A null image throws
    /// `NullPointerException`.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `draw3DObject(object, x, y, width, height)`; the object is shared.
struct DRAWING_API Object3DInstruction : public OutputContextInstruction {
    Core::SmartPtr<Object3D> object;
    float x;
    float y;
    float width;
    float height;

    explicit Object3DInstruction(
        GraphicsState recordedState,
        const Core::SmartPtr<Object3D>& newObject = Core::SmartPtr<Object3D>(),
        float newX = 0,
        float newY = 0,
        float newWidth = 0,
        float newHeight = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, the object's hash key, then the four floats. A null object throws
    /// `NullPointerException`.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawMediaObject(object, x, y, width, height)`; the object is shared.
struct DRAWING_API MediaObjectInstruction : public OutputContextInstruction {
    Core::SmartPtr<MediaObject> object;
    float x;
    float y;
    float width;
    float height;

    explicit MediaObjectInstruction(
        GraphicsState recordedState,
        const Core::SmartPtr<MediaObject>& newObject = Core::SmartPtr<MediaObject>(),
        float newX = 0,
        float newY = 0,
        float newWidth = 0,
        float newHeight = 0);

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, the object's hash key, then the four floats. A null object throws
    /// `NullPointerException`.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

/// `drawDocumentFragment(fragment)`; the fragment is shared.
struct DRAWING_API DocumentFragmentInstruction : public OutputContextInstruction {
    Core::SmartPtr<IOutputContext> fragment;

    explicit DocumentFragmentInstruction(
        GraphicsState recordedState,
        const Core::SmartPtr<IOutputContext>& newFragment = Core::SmartPtr<IOutputContext>());

    void execute(Core::SmartPtr<IOutputContext> device) override;
    /// The state, then the fragment's hash key. A null fragment throws `NullPointerException`.
    void updateDigest(Core::MD5MessageDigest& digest) override;
};

}  // namespace Drawing

#endif  // DRAWING_OUTPUTCONTEXTINSTRUCTION_H
