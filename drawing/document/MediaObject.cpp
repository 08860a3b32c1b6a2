#include "drawing/document/MediaObject.h"

namespace Drawing {

using Core::String;

namespace {

String uriEncode(const String& text) {
    // "%" goes first so that the escapes written by the later steps are not escaped again.
    return text.replaceAll("%", "%25")
        .replaceAll(" ", "%20")
        .replaceAll("&", "%26")
        .replaceAll("+", "%2B")
        .replaceAll("=", "%3D");
}

}  // namespace

MediaObject::MediaObject(const String& url,
                         const Core::SmartPtr<Image>& preview,
                         const ParameterList& params)
    : previewImage(preview),
      source(url),
      parameters(params),
      autoPlay(static_cast<MediaPlayOption>(0)) {
    uriEncodeParams();
}

MediaObject::MediaObject(const Core::ByteArray& data,
                         const Core::SmartPtr<Image>& preview,
                         const ParameterList& params)
    : previewImage(preview),
      source(data),
      parameters(params),
      autoPlay(static_cast<MediaPlayOption>(0)) {
    uriEncodeParams();
}

MediaObject::~MediaObject() = default;

void MediaObject::uriEncodeParams() {
    for (std::pair<String, String>& parameter : parameters) {
        parameter.first = uriEncode(parameter.first);
        parameter.second = uriEncode(parameter.second);
    }
}

}  // namespace Drawing
