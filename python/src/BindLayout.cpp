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
#include "layout/TextStyle.h"

#include <cmath>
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

void bindParagraph(py::module_& m) {
    py::class_<Layout::Paragraph, SmartPtr<Layout::Paragraph>>(
        m, "Paragraph",
        "Styled text laid out as a paragraph: append spans, then layout(width) and draw.")
        .def(py::init([](Layout::TextAlignment align, Layout::TextDirection direction,
                         Layout::LineBreaking breaking, bool hyphenate, const std::string& language,
                         double line_height, double leading, double first_line_indent,
                         double space_before, double space_after, int max_lines) {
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
                 return SmartPtr<Layout::Paragraph>(new Layout::Paragraph(style));
             }),
             py::arg("align") = Layout::TextAlignmentStart,
             py::arg("direction") = Layout::TextDirectionAuto,
             py::arg("breaking") = Layout::LineBreakingGreedy, py::arg("hyphenate") = false,
             py::arg("language") = "", py::arg("line_height") = 1.0, py::arg("leading") = 0.0,
             py::arg("first_line_indent") = 0.0, py::arg("space_before") = 0.0,
             py::arg("space_after") = 0.0, py::arg("max_lines") = 0,
             "line_height is a factor of the line's ascent and descent; a positive leading is "
             "an exact baseline distance instead. language (\"en-US\", \"de\") picks the "
             "hyphenation dictionary.")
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
                // With the interpreter lock: a paragraph analyses its text on first use, once.
                return p.layout(width);
            },
            py::arg("width"))
        .def(
            "height",
            [](const Layout::Paragraph& p, double width) {
                if (!(width > 0) || !std::isfinite(width)) {
                    throw py::value_error("a paragraph is laid out at a width above 0");
                }
                return p.getHeight(width);
            },
            py::arg("width"), "The height the paragraph takes at a width.");
}

}  // namespace
#endif

void bindLayout(py::module_& m) {
#ifdef DRAWINGM_PYTHON_HAVE_LAYOUT
    bindEnums(m);
    bindLayoutResult(m);
    bindParagraph(m);
    m.attr("HAVE_LAYOUT") = true;
#else
    m.attr("HAVE_LAYOUT") = false;
#endif
}

}  // namespace DrawingPython
