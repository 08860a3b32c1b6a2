// MediaObject: an embedded sound or video clip with its player parameters and a preview image.
// The library does not interpret it; devices receive it through drawMediaObject.
#ifndef DRAWING_MEDIAOBJECT_H
#define DRAWING_MEDIAOBJECT_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageSourceData.h"

#include <cstdint>
#include <list>
#include <utility>

namespace Drawing {

/// When a media clip starts playing. The values belong to the devices; the library stores the
/// number only, 0 for a new media object.
enum MediaPlayOption : int32_t {};

/// A media clip given by its location or its bytes. Copies share the preview image and copy
/// the source and the parameters.
class DRAWING_API MediaObject : public Core::Object {
public:
    /// Player parameters as (name, value), in insertion order.
    using ParameterList = std::list<std::pair<Core::String, Core::String>>;

    /// Content loaded from `url`. The parameters are copied and URI-encoded once: "%", " ",
    /// "&", "+" and "=" become "%25", "%20", "%26", "%2B" and "%3D"; `params` is not changed.
    MediaObject(const Core::String& url,
                const Core::SmartPtr<Image>& preview,
                const ParameterList& params);
    /// Content held in memory; otherwise as above.
    MediaObject(const Core::ByteArray& data,
                const Core::SmartPtr<Image>& preview,
                const ParameterList& params);
    MediaObject(const MediaObject& other) = default;
    MediaObject& operator=(const MediaObject& other) = default;
    ~MediaObject() override;

    /// May be empty.
    Core::SmartPtr<Image> getPreviewImage() const { return previewImage; }
    /// The stored, encoded list; what a caller changes through it is not encoded.
    ParameterList& getParameters() { return parameters; }
    const ParameterList& getParameters() const { return parameters; }
    /// The stored play option; callers set it through this reference.
    MediaPlayOption& getAutoPlay() { return autoPlay; }
    MediaPlayOption getAutoPlay() const { return autoPlay; }
    /// The source's key: the location with "/" written as "\", or the key of the bytes.
    Core::String getHashKey() const { return source.getHashKey(); }
    /// The bytes held in memory, or the bytes loaded from the location at each call.
    Core::ByteArray getBytes() const { return source.getBytes(); }

private:
    void uriEncodeParams();

    Core::SmartPtr<Image> previewImage;
    ImageSourceData source;
    ParameterList parameters;
    MediaPlayOption autoPlay;
};

}  // namespace Drawing

#endif  // DRAWING_MEDIAOBJECT_H
