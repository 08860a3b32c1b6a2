/*
 * Stores drawing calls as flat entries and makes them on a render context later, in the same
 * order. Each recording method appends one entry; text units, shared objects and callables go into
 * side arrays that the entry refers to by offset or index. replay() walks the entries and make()
 * dispatches on the op. clear() empties the entries and side arrays together, since an index means
 * nothing without its array.
 */
#include "CallRecorder.h"

#ifdef DRAWINGM_PYTHON_HAVE_FONTS
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"
#endif

#include <algorithm>
#include <utility>

namespace DrawingPython {

using Core::SmartPtr;
using namespace Drawing;

CallRecorder::Entry& CallRecorder::add(Op op,
                                       const char* name,
                                       std::initializer_list<float> values) {
    // The reference returned lasts only until the next add(), which may reallocate the vector.
    Entry& e = entries.emplace_back();
    e.op = op;
    e.name = name;
    // There is no bounds check: more than six values would write past the end of v.
    std::copy(values.begin(), values.end(), e.v);
    return e;
}

void CallRecorder::line(float x1, float y1, float x2, float y2) {
    add(OpLine, "draw_line", {x1, y1, x2, y2});
}

void CallRecorder::rectangle(float x, float y, float width, float height, float rx, float ry) {
    add(OpRectangle, "draw_rectangle", {x, y, width, height, rx, ry});
}

void CallRecorder::ellipse(float x1, float y1, float x2, float y2) {
    add(OpEllipse, "draw_ellipse", {x1, y1, x2, y2});
}

void CallRecorder::text(
    std::size_t start, float x, float y, float extent, bool outline, TextAlign align) {
    Entry& e = add(OpText, "draw_text", {x, y, extent});
    e.textStart = static_cast<std::uint32_t>(start);
    // Takes everything from start to the end of units, so the caller must record a text before
    // appending the next. With 10 units stored and 5 more appended, start is 10 and the length 5.
    e.textLength = static_cast<std::uint32_t>(units.size() - start);
    e.flag = outline;
    e.align = align;
}

void CallRecorder::fill(SmartPtr<Brush> brush) {
    // The size before the push is the position the brush is about to take.
    add(OpFill, "fill").index = static_cast<std::uint32_t>(objects.size());
    objects.push_back(std::move(brush));
}

void CallRecorder::stroke(SmartPtr<Stroke> stroke) {
    add(OpStroke, "stroke").index = static_cast<std::uint32_t>(objects.size());
    objects.push_back(std::move(stroke));
}

void CallRecorder::font(SmartPtr<Font> font) {
    add(OpFont, "font").index = static_cast<std::uint32_t>(objects.size());
    objects.push_back(std::move(font));
}

// The name is kept as a pointer, not copied, so it must outlive the replay and any error thrown
// from it.
void CallRecorder::call(const char* name, Call call, bool restores) {
    Entry& e = add(OpCall, name);
    e.flag = restores;
    e.index = static_cast<std::uint32_t>(calls.size());
    calls.push_back(std::move(call));
}

void CallRecorder::startPage(const SizeF& size) {
    add(OpStartPage, "start_page", {size.width, size.height});
}

void CallRecorder::endPage() {
    Entry& e = add(OpEndPage, "end_page");
    e.flag = true;
    // Counts ended pages only, so a page still open does not bring full() closer by this count.
    ++pages;
}

float CallRecorder::alignmentShift(RenderContext& context,
                                   const Core::String& text,
                                   float extent,
                                   TextAlign align) {
    if (align == TextAlignLeft) {
        return 0;
    }
    float width = extent;
    // Written as a negation so that a NaN extent is measured too, like zero or a negative one.
    if (!(extent > 0)) {
#ifdef DRAWINGM_PYTHON_HAVE_FONTS
        const SmartPtr<Font> font = context.getFont();
        if (font.isNull()) {
            return 0;  // nothing is drawn without a font
        }
        width = static_cast<float>(Fonts::TextShaper::shared()->shape(text, *font)->getWidth());
#else
        (void)context;
        (void)text;
        return 0;  // the binding refuses aligned text without the fonts module
#endif
    }
    // With a width of 80 and an anchor at x 100, right-aligned text starts at 20 and centred text
    // at 60.
    return align == TextAlignRight ? width : width / 2;
}

void CallRecorder::make(RenderContext& context, const Entry& e) const {
    switch (e.op) {
        case OpLine: context.drawLine(e.v[0], e.v[1], e.v[2], e.v[3]); break;
        case OpRectangle:
            context.drawRectangle(e.v[0], e.v[1], e.v[2], e.v[3], e.v[4], e.v[5]);
            break;
        case OpEllipse: context.drawEllipse(e.v[0], e.v[1], e.v[2], e.v[3]); break;
        case OpText: {
            const Core::String text(units.data() + e.textStart, e.textLength);
            // Measured here and not while recording, because the font in force is the one set by
            // the entries already made.
            const float shift = alignmentShift(context, text, e.v[2], e.align);
            context.drawText(text, text.length(), e.v[0] - shift, e.v[1], e.v[2], e.flag);
            break;
        }
        // The cast relies on fill() being the only method that records OpFill, with a Brush at
        // that index.
        case OpFill: context.setFill(Core::staticPointerCast<Brush>(objects[e.index])); break;
        case OpStroke: context.setStroke(Core::staticPointerCast<Stroke>(objects[e.index])); break;
        case OpFont: context.setFont(Core::staticPointerCast<Font>(objects[e.index])); break;
        case OpCall: calls[e.index](context); break;
        case OpStartPage: context.startPage(SizeF(e.v[0], e.v[1])); break;
        case OpEndPage: context.endPage(); break;
    }
}

void CallRecorder::replay(RenderContext& context) {
    // Declared outside the try so that the handler knows which entry threw.
    std::size_t i = 0;
    try {
        for (; i < entries.size(); ++i) {
            make(context, entries[i]);
        }
    } catch (...) {
        // Name and page are captured before the loop below advances i and makes further calls on
        // the context.
        RecordedCallError failure{std::current_exception(), entries[i].name,
                                  context.getPageCount()};
        // A page whose start failed was never open, as a with block whose entry raised.
        const bool pageOpen = entries[i].op != OpStartPage && entries[i].op != OpEndPage;
        for (++i; i < entries.size() && pageOpen; ++i) {
            if (entries[i].flag) {
                try {
                    make(context, entries[i]);
                } catch (...) {
                    // The first error says what went wrong.
                }
                // Reached even when ending the page threw, so entries of later pages are not made.
                if (entries[i].op == OpEndPage) {
                    break;
                }
            }
        }
        // Emptied before the throw, so the next batch does not repeat these calls.
        clear();
        throw failure;
    }
    clear();
}

void CallRecorder::clear() {
    // Keeps the storage for the next batch.
    entries.clear();
    objects.clear();
    calls.clear();
    units.clear();
    pages = 0;
}

}  // namespace DrawingPython
