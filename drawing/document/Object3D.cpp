#include "drawing/document/Object3D.h"

namespace Drawing {

Object3D::Object3D(const Core::String& url,
                   const Core::SmartPtr<Image>& preview,
                   const Core::String& newLightingSchemeName)
    : previewImage(preview), source(url), lightingSchemeName(newLightingSchemeName) {}

Object3D::Object3D(const Core::ByteArray& data,
                   const Core::SmartPtr<Image>& preview,
                   const Core::String& newLightingSchemeName)
    : previewImage(preview), source(data), lightingSchemeName(newLightingSchemeName) {}

Object3D::~Object3D() = default;

}  // namespace Drawing
