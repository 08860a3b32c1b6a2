// What a page carries beside its painting: metadata for the device (links, usage terms, record
// marks), and embedded media clips and 3D models, which devices show by their preview images.
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/RectF.h"
#include "drawing/raster/Image.h"

#include "Bindings.h"
#include "LockedRenderContext.h"

#include <map>
#include <optional>
#include <utility>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

void bindMetadata(py::module_& m) {
    py::class_<Metadata, SmartPtr<Metadata>>(
        m, "Metadata", "A description handed to the device beside what is painted.");
    py::class_<MetaDTNavigationObject, Metadata, SmartPtr<MetaDTNavigationObject>>(
        m, "Link",
        "An area of the page that leads to `uri`: the PDF device writes a link annotation on "
        "the current page (or the next, between pages).")
        .def(py::init([](const Core::String& uri, float x, float y, float width, float height,
                         int value) {
                 requireFinite({x, y, width, height}, "Link");
                 return SmartPtr<MetaDTNavigationObject>(new MetaDTNavigationObject(
                     DTRenderingParams(RectF(x, y, width, height), uri, value)));
             }),
             py::arg("uri"), py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"),
             py::arg("value") = 0)
        .def_property_readonly("uri", [](const MetaDTNavigationObject& o) { return o.params.name; })
        .def_property(
            "transform", [](const MetaDTNavigationObject& o) { return o.params.transform; },
            [](MetaDTNavigationObject& o, const Matrix& t) { o.params.transform = t; },
            "Applied to the bounds; the identity unless set.");
    py::class_<MetaDTActiveObject, Metadata, SmartPtr<MetaDTActiveObject>>(
        m, "ActiveObject",
        "An interactive object for devices that place one; the name, value and flags are the "
        "device's to read.")
        .def(py::init([](const Core::String& name, float x, float y, float width, float height,
                         int value, int resize_flags) {
                 requireFinite({x, y, width, height}, "ActiveObject");
                 return SmartPtr<MetaDTActiveObject>(new MetaDTActiveObject(
                     DTRenderingParams(RectF(x, y, width, height), name, value),
                     static_cast<MetaDTActiveObject::ResizeFlags>(resize_flags)));
             }),
             py::arg("name"), py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"),
             py::arg("value") = 0, py::arg("resize_flags") = 0)
        .def_property_readonly("name", [](const MetaDTActiveObject& o) { return o.params.name; });
    py::class_<MetaUsageRightsWatermark, Metadata, SmartPtr<MetaUsageRightsWatermark>>(
        m, "UsageRights",
        "The usage terms of the document (the PDF device writes them into its XMP).")
        .def(py::init([](const Core::String& text) {
                 return SmartPtr<MetaUsageRightsWatermark>(new MetaUsageRightsWatermark(text));
             }),
             py::arg("text"))
        .def_readonly("text", &MetaUsageRightsWatermark::text);
    py::class_<MetaDocumentPart, Metadata, SmartPtr<MetaDocumentPart>>(
        m, "RecordMark",
        "Between pages: RecordMark(recipient, {name: value}) starts a recipient's record, "
        "RecordMark() ends it (PDF/VT-1 groups the pages between them).")
        .def(py::init([](const std::optional<Core::String>& recipient,
                         const std::map<std::string, Core::String>& values) {
                 if (!recipient) {
                     if (!values.empty()) {
                         throw py::value_error("the end of a record takes no values");
                     }
                     return SmartPtr<MetaDocumentPart>(new MetaDocumentPart());
                 }
                 SmartPtr<MetaDocumentPart> mark(new MetaDocumentPart(*recipient));
                 for (const auto& entry : values) {
                     mark->addValue(Core::String(entry.first), entry.second);
                 }
                 return mark;
             }),
             py::arg("recipient") = py::none(),
             py::arg("values") = std::map<std::string, Core::String>())
        .def_readonly("start", &MetaDocumentPart::start)
        .def_readonly("recipient", &MetaDocumentPart::recipient);
}

/// The content of an embedded object: a location (str) or the bytes themselves.
template <class T, class... Rest>
SmartPtr<T> embedded(const py::object& source, Rest&&... rest) {
    if (py::isinstance<py::str>(source)) {
        return SmartPtr<T>(new T(source.cast<Core::String>(), std::forward<Rest>(rest)...));
    }
    if (!source.is_none() && !py::isinstance<py::str>(source) &&
        PyObject_CheckBuffer(source.ptr())) {
        return SmartPtr<T>(new T(source.cast<Core::ByteArray>(), std::forward<Rest>(rest)...));
    }
    throw py::type_error("an embedded object's source is a location (str) or its bytes");
}

void bindEmbeddedObjects(py::module_& m) {
    py::class_<MediaObject, SmartPtr<MediaObject>>(
        m, "MediaObject",
        "A sound or video clip, by location (str) or bytes, with player parameters; devices "
        "that cannot play it show the preview image.")
        .def(py::init([](const py::object& source, const SmartPtr<Image>& preview,
                         const std::map<std::string, Core::String>& parameters, int autoplay) {
                 MediaObject::ParameterList list;
                 for (const auto& entry : parameters) {
                     list.emplace_back(Core::String(entry.first), entry.second);
                 }
                 SmartPtr<MediaObject> media = embedded<MediaObject>(source, preview, list);
                 media->getAutoPlay() = static_cast<MediaPlayOption>(autoplay);
                 return media;
             }),
             py::arg("source"), py::arg("preview") = nullptr,
             py::arg("parameters") = std::map<std::string, Core::String>(), py::arg("autoplay") = 0,
             "The parameters are stored URI-encoded (\"a b\" as \"a%20b\").")
        .def_property_readonly("preview", &MediaObject::getPreviewImage)
        .def_property_readonly(
            "parameters",
            [](const MediaObject& media) {
                py::list pairs;
                for (const auto& entry : media.getParameters()) {
                    pairs.append(py::make_tuple(entry.first, entry.second));
                }
                return pairs;
            },
            "(name, value) pairs as stored, in order.")
        .def_property_readonly("autoplay",
                               [](const MediaObject& media) { return int(media.getAutoPlay()); })
        .def_property_readonly("hash_key", &MediaObject::getHashKey)
        .def_property_readonly("data", &MediaObject::getBytes,
                               "The bytes, read from the location at each call when it has one.");

    py::class_<Object3D, SmartPtr<Object3D>>(
        m, "Object3D",
        "A 3D model, by location (str) or bytes, with its lighting scheme; devices that cannot "
        "show it draw the preview image.")
        .def(py::init([](const py::object& source, const SmartPtr<Image>& preview,
                         const Core::String& lighting) {
                 return embedded<Object3D>(source, preview, lighting);
             }),
             py::arg("source"), py::arg("preview") = nullptr, py::arg("lighting") = Core::String())
        .def_property_readonly("preview", &Object3D::getPreviewImage)
        .def_property_readonly("lighting", &Object3D::getLightingSchemeName)
        .def_property_readonly("hash_key", &Object3D::getHashKey)
        .def_property_readonly("data", &Object3D::getBytes);
}

}  // namespace

void bindDocumentObjects(py::module_& m, py::class_<LockedRenderContext, Context>& c) {
    bindMetadata(m);
    bindEmbeddedObjects(m);
    c.def(
        "add_metadata",
        [](LockedRenderContext& x, const SmartPtr<Metadata>& metadata) {
            required(metadata, "add_metadata");
            locked(x, [&](RenderContext& r) { r.addMetadata(metadata); });
        },
        py::arg("metadata"),
        "Hands a description to the device: a Link, a UsageRights text, an ActiveObject "
        "or a RecordMark.");
    c.def(
         "draw_media",
         [](LockedRenderContext& x, const SmartPtr<MediaObject>& media, float left, float top,
            float width, float height) {
             required(media, "draw_media");
             requireFinite({left, top, width, height}, "draw_media");
             // The preview is an image the filter may convert.
             unlocked(
                 x, [&](RenderContext& r) { r.drawMediaObject(media, left, top, width, height); });
         },
         py::arg("media"), py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"))
        .def(
            "draw_3d_object",
            [](LockedRenderContext& x, const SmartPtr<Object3D>& model, float left, float top,
               float width, float height) {
                required(model, "draw_3d_object");
                requireFinite({left, top, width, height}, "draw_3d_object");
                unlocked(
                    x, [&](RenderContext& r) { r.draw3DObject(model, left, top, width, height); });
            },
            py::arg("model"), py::arg("x"), py::arg("y"), py::arg("width"), py::arg("height"));
}

}  // namespace DrawingPython
