// Paragraphs: styled spans laid out at a width (bidi, line breaking, hyphenation,
// justification) and drawn through a render context.
#include "Bindings.h"
#include "LockedRenderContext.h"

#ifdef DRAWINGM_PYTHON_HAVE_LAYOUT
#include "drawing/paint/Brush.h"
#include "drawing/text/Font.h"

#include "layout/Paragraph.h"
#include "layout/ParagraphLayout.h"
#include "layout/ParagraphStyle.h"
#include "layout/TextFitter.h"
#include "layout/TextStyle.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>
#endif

namespace DrawingPython {

#ifdef DRAWINGM_PYTHON_HAVE_LAYOUT
namespace {

using Core::SmartPtr;

void bindEnums(py::module_& m) {
    py::enum_<Layout::TextAlignment>(m, "TextAlignment")
        .value("START", Layout::TextAlignmentStart)
        .value("END", Layout::TextAlignmentEnd)
        .value("LEFT", Layout::TextAlignmentLeft)
        .value("RIGHT", Layout::TextAlignmentRight)
        .value("CENTER", Layout::TextAlignmentCenter)
        .value("JUSTIFY", Layout::TextAlignmentJustify)
        .value("JUSTIFY_ALL", Layout::TextAlignmentJustifyAll);
    py::enum_<Layout::TextDirection>(m, "TextDirection")
        .value("LEFT_TO_RIGHT", Layout::TextDirectionLeftToRight)
        .value("RIGHT_TO_LEFT", Layout::TextDirectionRightToLeft)
        .value("AUTO", Layout::TextDirectionAuto);
    py::enum_<Layout::LineBreaking>(m, "LineBreaking")
        .value("GREEDY", Layout::LineBreakingGreedy)
        .value("TOTAL_FIT", Layout::LineBreakingTotalFit);
    py::enum_<Layout::TabAlignment>(m, "TabAlignment")
        .value("LEFT", Layout::TabAlignmentLeft)
        .value("RIGHT", Layout::TabAlignmentRight)
        .value("CENTER", Layout::TabAlignmentCenter)
        .value("DECIMAL", Layout::TabAlignmentDecimal);
}

double checkedLength(double value, const char* what) {
    if (!std::isfinite(value)) {
        throw py::value_error(std::string(what) + " is a finite number");
    }
    return value;
}

void bindLayoutResult(py::module_& m) {
    py::class_<Layout::LayoutLine>(m, "LayoutLine", "One line of a laid-out paragraph.")
        .def_readonly("top", &Layout::LayoutLine::top)
        .def_readonly("baseline", &Layout::LayoutLine::baseline)
        .def_readonly("height", &Layout::LayoutLine::height)
        .def_readonly("left", &Layout::LayoutLine::left)
        .def_readonly("width", &Layout::LayoutLine::width)
        .def_readonly("hyphenated", &Layout::LayoutLine::hyphenated)
        .def_property_readonly(
            "text_range",
            [](const Layout::LayoutLine& l) { return py::make_tuple(l.textStart, l.textEnd); },
            "The paragraph text the line holds, as UTF-16 offsets (start, end).")
        .def_property_readonly(
            "texts",
            [](const Layout::LayoutLine& l) {
                py::list texts;
                for (const Layout::LayoutRun& run : l.runs) {
                    if (!run.blank) {
                        texts.append(py::cast(run.text));
                    }
                }
                return texts;
            },
            "What the line draws, run by run in visual order (a hyphen included).");

    py::class_<Layout::ParagraphLayout, SmartPtr<Layout::ParagraphLayout>>(
        m, "ParagraphLayout", "A paragraph broken into lines at a width.")
        .def_property_readonly("lines", &Layout::ParagraphLayout::getLines)
        .def_property_readonly("width", &Layout::ParagraphLayout::getWidth)
        .def_property_readonly("height", &Layout::ParagraphLayout::getHeight)
        .def_property_readonly("content_width", &Layout::ParagraphLayout::getContentWidth)
        .def_property_readonly("truncated", &Layout::ParagraphLayout::isTruncated)
        .def_property_readonly("overflows", &Layout::ParagraphLayout::hasOverflow)
        .def("hit_test", &Layout::ParagraphLayout::hitTest, py::arg("x"), py::arg("y"),
             "The text offset nearest to a point of the paragraph.")
        .def(
            "draw",
            [](const Layout::ParagraphLayout& layout, const Context& page, double x, double y) {
                if (page.isNull()) {
                    throw py::type_error("draw needs a RenderContext, not None");
                }
                checkedLength(x, "x");
                checkedLength(y, "y");
                unlocked(*page, [&](Drawing::RenderContext&) { layout.draw(page, x, y); });
            },
            py::arg("context"), py::arg("x"), py::arg("y"),
            "Draws the lines with the paragraph's top left corner at (x, y).");
}

void bindTabStop(py::module_& m) {
    py::class_<Layout::TabStop>(
        m, "TabStop",
        "Where a tab in the text goes: a position from the paragraph's start edge and how the "
        "text after the tab sits on it (DECIMAL: the first `decimal` character at the stop).")
        .def(py::init([](double position, Layout::TabAlignment align, const Core::String& decimal) {
                 Layout::TabStop stop;
                 stop.position = checkedLength(position, "a tab stop's position");
                 if (decimal.length() != 1) {
                     throw py::value_error("a tab stop's decimal is one character");
                 }
                 stop.alignment = align;
                 stop.decimal = decimal[0];
                 return stop;
             }),
             py::arg("position"), py::arg("align") = Layout::TabAlignmentLeft,
             py::arg("decimal") = ".")
        .def_readonly("position", &Layout::TabStop::position)
        .def_readonly("align", &Layout::TabStop::alignment)
        .def_property_readonly(
            "decimal",
            [](const Layout::TabStop& s) { return Core::String(std::u16string(1, s.decimal)); })
        .def("__repr__", [](const Layout::TabStop& s) {
            return "TabStop(" + std::to_string(s.position) + ", " +
                   std::to_string(static_cast<int>(s.alignment)) + ")";
        });
}

std::vector<Layout::TabStop> checkedTabStops(std::vector<Layout::TabStop> stops) {
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (!(stops[i].position > stops[i - 1].position)) {
            throw py::value_error("tab stops are given in ascending positions");
        }
    }
    return stops;
}

void bindParagraphStyle(py::module_& m) {
    py::class_<Layout::ParagraphStyle>(
        m, "ParagraphStyle",
        "How a paragraph as a whole is set; Paragraph(...) and fit_font_size(...) take the same "
        "keyword arguments.")
        .def(py::init([](Layout::TextAlignment align, Layout::TextDirection direction,
                         Layout::LineBreaking breaking, bool hyphenate, const std::string& language,
                         double line_height, double leading, double first_line_indent,
                         double space_before, double space_after, int max_lines,
                         std::vector<Layout::TabStop> tab_stops, double tab_interval) {
                 Layout::ParagraphStyle style;
                 style.alignment = align;
                 style.direction = direction;
                 style.breaking = breaking;
                 style.hyphenate = hyphenate;
                 style.language = language;
                 if (!(line_height > 0) || !std::isfinite(line_height)) {
                     throw py::value_error("line_height is a factor above 0");
                 }
                 style.lineHeightFactor = line_height;
                 style.lineHeightExact = checkedLength(leading, "leading");
                 style.firstLineIndent = checkedLength(first_line_indent, "first_line_indent");
                 style.spaceBefore = checkedLength(space_before, "space_before");
                 style.spaceAfter = checkedLength(space_after, "space_after");
                 style.maxLines = checkedRange(max_lines, 0, 1 << 20, "max_lines");
                 style.tabStops = checkedTabStops(std::move(tab_stops));
                 if (!(checkedLength(tab_interval, "tab_interval") >= 0)) {
                     throw py::value_error("tab_interval is 0 (eight spaces) or more");
                 }
                 style.tabInterval = tab_interval;
                 return style;
             }),
             py::arg("align") = Layout::TextAlignmentStart,
             py::arg("direction") = Layout::TextDirectionAuto,
             py::arg("breaking") = Layout::LineBreakingGreedy, py::arg("hyphenate") = false,
             py::arg("language") = "", py::arg("line_height") = 1.0, py::arg("leading") = 0.0,
             py::arg("first_line_indent") = 0.0, py::arg("space_before") = 0.0,
             py::arg("space_after") = 0.0, py::arg("max_lines") = 0,
             py::arg("tab_stops") = std::vector<Layout::TabStop>(), py::arg("tab_interval") = 0.0,
             "line_height is a factor of the line's ascent and descent; a positive leading is "
             "an exact baseline distance instead. language (\"en-US\", \"de\") picks the "
             "hyphenation dictionary. tab_stops (TabStop, ascending) place the text after each "
             "tab; past the last, tabs go to multiples of tab_interval (0: eight spaces).")
        .def_readonly("align", &Layout::ParagraphStyle::alignment)
        .def_readonly("max_lines", &Layout::ParagraphStyle::maxLines)
        .def_readonly("tab_stops", &Layout::ParagraphStyle::tabStops)
        .def_readonly("tab_interval", &Layout::ParagraphStyle::tabInterval);
}

void bindTextFitter(py::module_& m) {
    m.def(
        "fit_font_size",
        [](const Core::String& text, const SmartPtr<Drawing::Font>& font, double width,
           double height, double min_size, double max_size, const Layout::ParagraphStyle& style,
           double letter_spacing) {
            required(font, "fit_font_size");
            checkedLength(width, "width");
            checkedLength(height, "height");
            checkedLength(min_size, "min_size");
            checkedLength(max_size, "max_size");
            Layout::TextStyle textStyle(*font, nullptr);
            textStyle.letterSpacing = checkedLength(letter_spacing, "letter_spacing");
            // Many layouts of the same text: worth handing the interpreter lock over.
            py::gil_scoped_release released;
            return Layout::TextFitter::fitFontSize(text, textStyle, style, width, height, min_size,
                                                   max_size);
        },
        py::arg("text"), py::arg("font"), py::arg("width"), py::arg("height"),
        py::arg("min_size") = 6.0, py::arg("max_size") = 72.0,
        py::arg("style") = Layout::ParagraphStyle(), py::arg("letter_spacing") = 0.0,
        "The largest font size from min_size to max_size (to 0.01) at which `text` in `font`'s "
        "face, laid out with `style` at `width`, fits `height` with no line dropped; min_size "
        "when nothing fits: for an address block or a label, then set font.size to it.");
}

// A paragraph with a lock of its own: its first layout analyses and shapes the text into the
// paragraph, which two threads must not do at once, and layouts run without the interpreter
// lock.
class LockedParagraph : public Layout::Paragraph {
public:
    explicit LockedParagraph(const Layout::ParagraphStyle& style) : Paragraph(style) {}
    std::mutex lock;
};

// The paragraph's lock, taken without holding other threads up: a layout that holds it may run
// without the interpreter lock, which is let go while waiting.
std::unique_lock<std::mutex> acquire(const Layout::Paragraph& p) {
    auto* locked = dynamic_cast<LockedParagraph*>(const_cast<Layout::Paragraph*>(&p));
    if (locked == nullptr) {
        throw py::type_error("a Paragraph is made by drawingm.Paragraph()");
    }
    std::unique_lock<std::mutex> guard(locked->lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        py::gil_scoped_release released;
        guard.lock();
    }
    return guard;
}

// A layout, under the paragraph's lock and without the interpreter's.
template <class F>
auto laidOut(const Layout::Paragraph& p, F&& layout) {
    const std::unique_lock<std::mutex> guard = acquire(p);
    py::gil_scoped_release released;
    return layout();
}

void bindParagraph(py::module_& m) {
    py::class_<Layout::Paragraph, SmartPtr<Layout::Paragraph>>(
        m, "Paragraph",
        "Styled text laid out as a paragraph: append spans, then layout(width) and draw.")
        .def(py::init([](const std::optional<Layout::ParagraphStyle>& style,
                         const py::kwargs& settings) {
                 if (style && !settings.empty()) {
                     throw py::type_error(
                         "Paragraph takes a style or ParagraphStyle's keyword arguments, not "
                         "both");
                 }
                 const Layout::ParagraphStyle chosen =
                     style ? *style
                           : py::type::of<Layout::ParagraphStyle>()(**settings)
                                 .cast<Layout::ParagraphStyle>();
                 return SmartPtr<Layout::Paragraph>(new LockedParagraph(chosen));
             }),
             py::arg("style") = py::none(),
             "Paragraph(style) or Paragraph(**ParagraphStyle's keyword arguments): align, "
             "direction, breaking, hyphenate, language, line_height, leading, "
             "first_line_indent, space_before, space_after, max_lines, tab_stops, "
             "tab_interval.")
        .def_property_readonly("style", &Layout::Paragraph::getStyle)
        .def(
            "append",
            [](Layout::Paragraph& p, const Core::String& text, const SmartPtr<Drawing::Font>& font,
               const SmartPtr<Drawing::Brush>& fill, bool underline, bool strike_through,
               double baseline_shift, double letter_spacing) -> Layout::Paragraph& {
                if (font.isNull()) {
                    throw py::type_error("append needs a Font, not None");
                }
                Layout::TextStyle style(*font, fill);
                style.underline = underline;
                style.strikeThrough = strike_through;
                style.baselineShift = checkedLength(baseline_shift, "baseline_shift");
                style.letterSpacing = checkedLength(letter_spacing, "letter_spacing");
                const std::unique_lock<std::mutex> guard = acquire(p);
                p.append(text, style);
                return p;
            },
            py::arg("text"), py::arg("font"), py::arg("fill") = nullptr,
            py::arg("underline") = false, py::arg("strike_through") = false,
            py::arg("baseline_shift") = 0.0, py::arg("letter_spacing") = 0.0,
            py::return_value_policy::reference_internal,
            "Adds a span; without a fill it takes its room but draws nothing. Returns the "
            "paragraph, so calls chain.")
        .def_property_readonly("text", &Layout::Paragraph::getText)
        .def(
            "layout",
            [](const Layout::Paragraph& p, double width) {
                if (!(width > 0) || !std::isfinite(width)) {
                    throw py::value_error("a paragraph is laid out at a width above 0");
                }
                return laidOut(p, [&] { return p.layout(width); });
            },
            py::arg("width"))
        .def(
            "height",
            [](const Layout::Paragraph& p, double width) {
                if (!(width > 0) || !std::isfinite(width)) {
                    throw py::value_error("a paragraph is laid out at a width above 0");
                }
                return laidOut(p, [&] { return p.getHeight(width); });
            },
            py::arg("width"), "The height the paragraph takes at a width.");
}

}  // namespace
#endif

void bindLayout(py::module_& m) {
#ifdef DRAWINGM_PYTHON_HAVE_LAYOUT
    bindEnums(m);
    bindLayoutResult(m);
    bindTabStop(m);
    bindParagraphStyle(m);
    bindTextFitter(m);
    bindParagraph(m);
    m.attr("HAVE_LAYOUT") = true;
#else
    m.attr("HAVE_LAYOUT") = false;
#endif
}

}  // namespace DrawingPython
