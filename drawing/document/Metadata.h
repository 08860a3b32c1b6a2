// Metadata and its classes: descriptions a layout engine hands to output devices beside what is
// painted (navigation and active objects, usage-rights watermarks, record marks of a variable-data
// job). The library only stores them.
#ifndef DRAWING_METADATA_H
#define DRAWING_METADATA_H

#include "core/Object.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/RectF.h"

#include <cstdint>

namespace Drawing {

/// Base of every metadata object passed to a device's `addMetadata`.
class DRAWING_API Metadata : public Core::Object {
public:
    Metadata() = default;
    Metadata(const Metadata&) = default;
    Metadata& operator=(const Metadata&) = default;
    ~Metadata() override;
};

/// Where and how a device places an interactive object; the meanings of `name`, `transform`
/// and `value` belong to the devices.
struct DRAWING_API DTRenderingParams {
    RectF bounds;
    Core::String name;
    Matrix transform;
    int value;

    /// The transform starts as the identity.
    DTRenderingParams(const RectF& newBounds, const Core::String& newName, int newValue)
        : bounds(newBounds), name(newName), value(newValue) {}
};

/// A navigation object (an area that leads somewhere) for the device.
class DRAWING_API MetaDTNavigationObject : public Metadata {
public:
    explicit MetaDTNavigationObject(const DTRenderingParams& newParams) : params(newParams) {}
    ~MetaDTNavigationObject() override;

    DTRenderingParams params;
};

/// An active object, placed by its parameters and resized as its flags say.
class DRAWING_API MetaDTActiveObject : public Metadata {
public:
    /// How the device may resize the object. The values belong to the devices; the library
    /// stores the number only.
    enum ResizeFlags : int32_t {};

    MetaDTActiveObject(const DTRenderingParams& newParams, ResizeFlags newResizeFlags)
        : params(newParams), resizeFlags(newResizeFlags) {}
    ~MetaDTActiveObject() override;

    DTRenderingParams params;
    ResizeFlags resizeFlags;
};

/// The text of a usage-rights watermark.
class DRAWING_API MetaUsageRightsWatermark : public Metadata {
public:
    explicit MetaUsageRightsWatermark(const Core::String& newText) : text(newText) {}
    ~MetaUsageRightsWatermark() override;

    Core::String text;
};

/// Where a record of a variable-data job (one recipient's pages) starts or ends, passed between
/// the pages. Devices that write document parts group the pages between the marks under the
/// record's metadata; others ignore the marks.
class DRAWING_API MetaDocumentPart : public Metadata {
public:
    /// The start of the record of `newRecipient`.
    explicit MetaDocumentPart(const Core::String& newRecipient)
        : start(true), recipient(newRecipient) {}
    /// The end of the record open.
    MetaDocumentPart() : start(false) {}
    ~MetaDocumentPart() override;

    /// Adds a metadata entry of the record (for example "ZIP" and its code, for sorting).
    void addValue(const Core::String& name, const Core::String& value) {
        names.push_back(name);
        values.push_back(value);
    }

    bool start;
    Core::String recipient;
    /// Entry names and their values, in the same order.
    Core::Vector<Core::String> names;
    Core::Vector<Core::String> values;
};

}  // namespace Drawing

#endif  // DRAWING_METADATA_H
