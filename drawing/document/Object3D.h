// Object3D: an embedded 3D model with its lighting scheme and a preview image. The library does
// not interpret it; devices receive it through draw3DObject.
#ifndef DRAWING_OBJECT3D_H
#define DRAWING_OBJECT3D_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageSourceData.h"

namespace Drawing {

/// A 3D model given by its location or its bytes. Copies share the preview image and copy the
/// source.
class DRAWING_API Object3D : public Core::Object {
public:
    /// Content loaded from `url`; the lighting scheme name is stored unchanged.
    Object3D(const Core::String& url,
             const Core::SmartPtr<Image>& preview,
             const Core::String& newLightingSchemeName);
    /// Content held in memory.
    Object3D(const Core::ByteArray& data,
             const Core::SmartPtr<Image>& preview,
             const Core::String& newLightingSchemeName);
    Object3D(const Object3D& other) = default;
    Object3D& operator=(const Object3D& other) = default;
    ~Object3D() override;

    /// May be empty.
    Core::SmartPtr<Image> getPreviewImage() const { return previewImage; }
    /// The source's key: the location with "/" written as "\", or the key of the bytes.
    Core::String getHashKey() const { return source.getHashKey(); }
    /// The bytes held in memory, or the bytes loaded from the location at each call.
    Core::ByteArray getBytes() const { return source.getBytes(); }
    Core::String getLightingSchemeName() const { return lightingSchemeName; }

private:
    Core::SmartPtr<Image> previewImage;
    ImageSourceData source;
    Core::String lightingSchemeName;
};

}  // namespace Drawing

#endif  // DRAWING_OBJECT3D_H
