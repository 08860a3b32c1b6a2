// Fonts, and with the fonts module the shaper: shaped runs with their glyphs and metrics.
#include "drawing/text/Font.h"

#include "Bindings.h"

#ifdef DRAWINGM_PYTHON_HAVE_FONTS
#include "fonts/FontFace.h"
#include "fonts/FontMetrics.h"
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"
#endif

#include <cmath>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

// Returns the size it checked, so it can stand inside a constructor or setter call. The negated
// test also refuses NaN, for which both comparisons are false; 0, negative and infinite sizes fail
// as well, while exactly 100,000 passes.
float checkedSize(float size) {
    // The shaper's own bound; refusing it when the font is made says where it came from.
    if (!(size > 0 && size <= 100000)) {
        throw py::value_error("a font size is above 0 and at most 100,000");
    }
    return size;
}

#ifdef DRAWINGM_PYTHON_HAVE_FONTS
// Nine fields of four bytes make 36. A new field, a wider one or padding stops the build here,
// before NumPy could read the records wrongly.
static_assert(sizeof(Fonts::ShapedGlyph) == 36, "the glyph record dtype below assumes no padding");

py::dtype glyphType() {
    py::list names;
    py::list formats;
    py::list offsets;
    // Adds to the three lists in step, because NumPy pairs names, formats and offsets by position.
    auto field = [&](const char* name, const char* format, std::size_t offset) {
        names.append(name);
        formats.append(format);
        offsets.append(offset);
    };
    // Offsets come from the struct itself, so its fields may change order freely. The formats are
    // written by hand: a field whose type changes, say from float to an integer of the same size,
    // passes the size check and must be corrected here too.
    field("glyph_id", "<u4", offsetof(Fonts::ShapedGlyph, glyphId));
    field("face", "<u4", offsetof(Fonts::ShapedGlyph, face));
    field("cluster", "<u4", offsetof(Fonts::ShapedGlyph, cluster));
    field("x", "<f4", offsetof(Fonts::ShapedGlyph, x));
    field("y", "<f4", offsetof(Fonts::ShapedGlyph, y));
    field("x_advance", "<f4", offsetof(Fonts::ShapedGlyph, xAdvance));
    field("y_advance", "<f4", offsetof(Fonts::ShapedGlyph, yAdvance));
    field("x_offset", "<f4", offsetof(Fonts::ShapedGlyph, xOffset));
    field("y_offset", "<f4", offsetof(Fonts::ShapedGlyph, yOffset));
    py::dict fields;
    fields["names"] = names;
    fields["formats"] = formats;
    fields["offsets"] = offsets;
    // The step from one record to the next, which has to equal the stride given to the array of
    // glyphs.
    fields["itemsize"] = sizeof(Fonts::ShapedGlyph);
    return py::dtype::from_args(fields);
}

void bindShaping(py::module_& m) {
    py::class_<Fonts::FontMetrics>(m, "FontMetrics",
                                   "Vertical metrics of a font at its size, in user units.")
        .def_readonly("ascent", &Fonts::FontMetrics::ascent)
        .def_readonly("descent", &Fonts::FontMetrics::descent)
        .def_readonly("line_gap", &Fonts::FontMetrics::lineGap)
        .def_readonly("cap_height", &Fonts::FontMetrics::capHeight)
        .def_readonly("x_height", &Fonts::FontMetrics::xHeight)
        .def_readonly("underline_position", &Fonts::FontMetrics::underlinePosition)
        .def_readonly("underline_thickness", &Fonts::FontMetrics::underlineThickness)
        .def_property_readonly("line_height", &Fonts::FontMetrics::getLineHeight);

    // No constructor is bound, so Python gets runs only from shape().
    py::class_<Fonts::ShapedRun, SmartPtr<Fonts::ShapedRun>>(
        m, "ShapedRun",
        "A text shaped with a font: where every glyph lands, the width and the ink box.")
        .def_property_readonly("text", &Fonts::ShapedRun::getText)
        .def_property_readonly("width", &Fonts::ShapedRun::getWidth,
                               "The sum of the advances: where the pen ends.")
        .def_property_readonly("font_size", &Fonts::ShapedRun::getFontSize)
        .def_property_readonly("horizontal_scale", &Fonts::ShapedRun::getHorizontalScale)
        .def_property_readonly("ink_bounds", &Fonts::ShapedRun::getInkBounds)
        .def_property_readonly("has_missing_glyphs", &Fonts::ShapedRun::hasMissingGlyphs)
        .def_property_readonly(
            "glyphs",
            [](const py::object& self) {
                // The getter takes the Python object, not the run, because that object becomes the
                // array's base and keeps the records alive after the caller has dropped the run.
                const Fonts::ShapedRun& run = self.cast<const Fonts::ShapedRun&>();
                const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
                // A read-only view of the run's own records; the array keeps the run alive.
                py::array view(glyphType(), {static_cast<py::ssize_t>(glyphs.size())},
                               {static_cast<py::ssize_t>(sizeof(Fonts::ShapedGlyph))},
                               glyphs.data(), self);
                // pybind11 leaves an array over foreign memory writeable, so the flag is cleared
                // by hand. Runs come from a cache and may be held by several callers, who would
                // all see a change made through one array.
                py::detail::array_proxy(view.ptr())->flags &=
                    ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
                return view;
            },
            "A structured NumPy array, one record a glyph: glyph_id, face, cluster, x, y, "
            "x_advance, y_advance, x_offset, y_offset.")
        .def_property_readonly(
            "face_paths",
            [](const Fonts::ShapedRun& run) {
                // Built anew on each access, in the order of getFaces(), since a glyph's face
                // value is an index into it: face 1 is the second path.
                std::vector<std::string> paths;
                for (const SmartPtr<Fonts::FontFace>& face : run.getFaces()) {
                    paths.push_back(face->getPath());
                }
                return paths;
            },
            "The font files of the faces used, indexed by the glyphs' face field.")
        .def("cluster_text", &Fonts::ShapedRun::getClusterText, py::arg("glyph"));

    m.def(
        "shape",
        [](const Core::String& text, const SmartPtr<Font>& font, float extent) {
            // None arrives as a null pointer, which the dereference below could not take.
            if (font.isNull()) {
                throw py::type_error("shape needs a Font, not None");
            }
            // Mostly found in the cache, so quicker than handing the interpreter lock over.
            return Fonts::TextShaper::shared()->shape(text, *font, extent);
        },
        py::arg("text"), py::arg("font"), py::arg("extent") = 0.0f,
        "The text shaped with the font (cached); a positive extent fits it to that width.");
    // The shaper is shared by the whole process, so a new budget applies to all threads and
    // contexts, not just to the caller.
    m.def(
        "set_shaped_run_cache_budget",
        [](std::size_t bytes) { Fonts::TextShaper::shared()->getCache().setBudget(bytes); },
        py::arg("bytes"),
        "The most bytes of shaped runs kept (1 MiB unless set); 0 keeps none. The least "
        "recently used go first.");
    m.def(
        "shaped_run_cache_counters",
        []() {
            // The values are read one after another, so while another thread is shaping they may
            // not all belong to the same moment.
            const Fonts::ShapedRunCache& cache = Fonts::TextShaper::shared()->getCache();
            CacheCounters counters;
            counters.hits = cache.getHits();
            counters.misses = cache.getMisses();
            counters.entries = cache.getRunCount();
            counters.bytes = cache.getByteSize();
            counters.budget = cache.getBudget();
            return counters;
        },
        "The runs shape() and the devices shaped and found again, process-wide.");
    m.def(
        "clear_shaped_run_cache", []() { Fonts::TextShaper::shared()->getCache().clear(); },
        "Drops every shaped run; the counters stay.");
    m.def(
        "font_metrics",
        [](const SmartPtr<Font>& font) {
            if (font.isNull()) {
                throw py::type_error("font_metrics needs a Font, not None");
            }
            // Other Python threads can run while the metrics are found, so nothing up to the
            // return may touch a Python object. The lock is taken back when the lambda ends,
            // before pybind11 converts the result.
            py::gil_scoped_release unlocked;
            return Fonts::TextShaper::shared()->getMetrics(*font);
        },
        py::arg("font"),
        "Ascent, descent, line gap and the rest for the face the font resolves to.");
}
#endif

}  // namespace

void bindText(py::module_& m) {
    py::class_<Font, SmartPtr<Font>>(
        m, "Font",
        "A font request: a family (or a list, \"Corporate Sans, DejaVu Sans\"), a size in user "
        "units, bold and italic.")
        .def(py::init([](const Core::String& family, float size, bool bold, bool italic) {
                 // The library's constructor takes the size last, while Python has it second; the
                 // reordering happens here.
                 return SmartPtr<Font>(new Font(family, bold, italic, checkedSize(size)));
             }),
             py::arg("family"), py::arg("size"), py::arg("bold") = false, py::arg("italic") = false)
        .def_property("family", &Font::getFontFamily, changing(&Font::setFontFamily))
        .def_property("size", &Font::getFontSize,
                      [](Font& f, float size) {
                          // Recorded calls may still refer to this font and would be drawn with
                          // the new size. Text drawn at 12, followed by font.size = 24 before
                          // end_page, must come out at 12, so pending calls are made first. The
                          // call names no context, since a font does not know which ones use it.
                          // It also precedes the size check, so a refused size makes the pending
                          // calls as well.
                          makeRecordedCalls();
                          f.setFontSize(checkedSize(size));
                      })
        .def_property(
            "bold", [](const Font& f) { return f.getFontWeight() == Font::FontWeightBold; },
            [](Font& f, bool bold) {
                // Same order as for the size: pending calls first, then the change.
                makeRecordedCalls();
                f.setFontWeight(bold ? Font::FontWeightBold : Font::FontWeightNormal);
            })
        .def_property(
            "italic", [](const Font& f) { return f.getFontStyle() == Font::FontStyleItalic; },
            [](Font& f, bool italic) {
                makeRecordedCalls();
                f.setFontStyle(italic ? Font::FontStyleItalic : Font::FontStyleNormal);
            })
        .def_property_readonly("hash_key", &Font::getHashKey);
#ifdef DRAWINGM_PYTHON_HAVE_FONTS
    // Runs after Font is registered, so the signatures of shape() and font_metrics() can name it.
    bindShaping(m);
    m.attr("HAVE_FONTS") = true;
#else
    // Set in both builds, so Python code can test HAVE_FONTS without first asking whether it
    // exists. When it is false, bindShaping has not been compiled and shape() and the cache
    // functions are not added here.
    m.attr("HAVE_FONTS") = false;
#endif
}

}  // namespace DrawingPython
