// Colour management: ICC profiles and a colour manager that an image filter converts through,
// for colours, images and bitmaps.
#include "drawing/render/ColorManagement.h"

#include "Bindings.h"

#ifdef DRAWINGM_PYTHON_HAVE_CMS
#include "drawing/color/ICCColorSpace.h"

#include "cms/ColorManager.h"
#include "cms/Profile.h"
#include "cms/RenderingIntent.h"
#include "cms/Transform.h"
#endif

namespace DrawingPython {

using Core::SmartPtr;

#ifdef DRAWINGM_PYTHON_HAVE_CMS
namespace {

void bindProfiles(py::module_& m) {
    py::enum_<Cms::RenderingIntent>(m, "RenderingIntent")
        .value("PERCEPTUAL", Cms::RenderingIntentPerceptual)
        .value("RELATIVE", Cms::RenderingIntentRelativeColorimetric)
        .value("SATURATION", Cms::RenderingIntentSaturation)
        .value("ABSOLUTE", Cms::RenderingIntentAbsoluteColorimetric)
        .value("K_ONLY_PERCEPTUAL", Cms::RenderingIntentPreserveKOnlyPerceptual)
        .value("K_ONLY_RELATIVE", Cms::RenderingIntentPreserveKOnlyRelativeColorimetric)
        .value("K_ONLY_SATURATION", Cms::RenderingIntentPreserveKOnlySaturation)
        .value("K_PLANE_PERCEPTUAL", Cms::RenderingIntentPreserveKPlanePerceptual)
        .value("K_PLANE_RELATIVE", Cms::RenderingIntentPreserveKPlaneRelativeColorimetric)
        .value("K_PLANE_SATURATION", Cms::RenderingIntentPreserveKPlaneSaturation);

    py::class_<Cms::Profile, SmartPtr<Cms::Profile>>(
        m, "Profile", "An ICC profile, checked when opened; the built-ins need no file.")
        .def_static("from_file", &Cms::Profile::fromFile, py::arg("path"),
                    "A profile file; one that is not a usable profile raises drawingm.Error.")
        .def_static("from_bytes", &Cms::Profile::fromBytes, py::arg("data"),
                    py::arg("name") = Core::String("profile"))
        .def_static("srgb", &Cms::Profile::sRGB)
        .def_static("gray", &Cms::Profile::gray)
        .def_static("lab_d50", &Cms::Profile::labD50)
        .def_property_readonly("name", &Cms::Profile::getName)
        .def_property_readonly("description", &Cms::Profile::getDescription)
        .def_property_readonly("model", &Cms::Profile::getModel,
                               "RGB, CMYK or GRAY; NONE for other spaces.")
        .def_property_readonly("components", &Cms::Profile::getComponentCount)
        .def_property_readonly("data", &Cms::Profile::getBytes)
        .def("to_color_space", &Cms::Profile::toColorSpace,
             "An ICCColorSpace over the profile, for colours and bitmaps in it.");
}

void bindManager(py::module_& m) {
    py::class_<Cms::ColorManager, Drawing::ColorManagement, SmartPtr<Cms::ColorManager>>(
        m, "ColorManager",
        "Converts colours and images to an output profile; set it on an ImageFilter. Made "
        "once and shared read-only, it may serve many threads.")
        .def(py::init([](const SmartPtr<Cms::Profile>& output, Cms::RenderingIntent intent,
                         bool black_point_compensation, const SmartPtr<Cms::Profile>& rgb_source,
                         const SmartPtr<Cms::Profile>& cmyk_source,
                         const SmartPtr<Cms::Profile>& gray_source, unsigned threads) {
                 if (output.isNull()) {
                     throw py::type_error("a ColorManager needs its output Profile, not None");
                 }
                 Cms::TransformOptions options;
                 options.intent = intent;
                 options.blackPointCompensation = black_point_compensation;
                 SmartPtr<Cms::ColorManager> manager(new Cms::ColorManager(output, options));
                 manager->setRGBSource(rgb_source);
                 manager->setGraySource(gray_source);
                 if (!cmyk_source.isNull()) {
                     manager->setCMYKSource(cmyk_source);
                 }
                 manager->setThreadCount(threads);
                 return manager;
             }),
             py::arg("output"), py::arg("intent") = Cms::RenderingIntentPerceptual,
             py::arg("black_point_compensation") = false, py::arg("rgb_source") = nullptr,
             py::arg("cmyk_source") = nullptr, py::arg("gray_source") = nullptr, py::kw_only(),
             py::arg("threads") = 0u,
             "Bitmaps of 262,144 pixels or more convert on `threads` threads (0: every core); "
             "the bytes are the same whatever the count.")
        .def("set_thread_count", &Cms::ColorManager::setThreadCount, py::arg("threads"),
             "As the constructor's `threads`.")
        .def_property_readonly("output", &Cms::ColorManager::getOutputProfile);
}

}  // namespace
#endif

void bindCms(py::module_& m) {
    py::class_<Drawing::ColorManagement, SmartPtr<Drawing::ColorManagement>>(
        m, "ColorManagement", "What an image filter converts colours and images through.");
#ifdef DRAWINGM_PYTHON_HAVE_CMS
    bindProfiles(m);
    bindManager(m);
    m.attr("HAVE_CMS") = true;
#else
    m.attr("HAVE_CMS") = false;
#endif
}

}  // namespace DrawingPython
