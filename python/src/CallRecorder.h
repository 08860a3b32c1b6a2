// CallRecorder: the calls pages are drawn with (lines, rectangles, text, images, fill, stroke,
// font, transforms, scopes, the pages' starts and ends), kept in order while the interpreter
// lock is held and made on the render context later, all at once, without it. A call made
// through Python costs a fraction of a microsecond to record and a microsecond or more to make;
// making a batch of pages together leaves other threads the interpreter for most of the work,
// and hands the interpreter lock over once a batch instead of once a call or a page (each hand
// over wakes a thread, which costs as much as drawing a dozen lines).
#ifndef DRAWINGM_PYTHON_CALLRECORDER_H
#define DRAWINGM_PYTHON_CALLRECORDER_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/render/RenderContext.h"
#include "drawing/text/Font.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace DrawingPython {

/// Where text stands against its anchor.
enum TextAlign : std::uint8_t { TextAlignLeft = 0, TextAlignRight = 1, TextAlignCenter = 2 };

/// A recorded call that failed when it was made: the library's error, the call's name and the
/// number of the page it was drawing (1 for the first).
struct RecordedCallError {
    std::exception_ptr cause;
    const char* call;
    int page;
};

/// Calls on a render context, in the order they were recorded.
class CallRecorder {
public:
    using Call = std::function<void(Drawing::RenderContext&)>;

    void line(float x1, float y1, float x2, float y2);
    void rectangle(float x, float y, float width, float height, float rx, float ry);
    void ellipse(float x1, float y1, float x2, float y2);
    /// Text whose UTF-16 units the caller appended to textUnits() from `start` on.
    void text(std::size_t start, float x, float y, float extent, bool outline, TextAlign align);
    /// Where recorded text keeps its units, one string for the whole batch: no allocation of
    /// its own for each text while the interpreter lock is held.
    std::u16string& textUnits() { return units; }
    void fill(Core::SmartPtr<Drawing::Brush> brush);
    void stroke(Core::SmartPtr<Drawing::Stroke> stroke);
    void font(Core::SmartPtr<Drawing::Font> font);
    /// Any other call, named for the error it may raise. A call that `restores` state (the end
    /// of a scope) still runs after an earlier call failed, as the scope's with block would
    /// have ended when the error was raised at once.
    void call(const char* name, Call call, bool restores = false);
    /// The start of a page.
    void startPage(const Drawing::SizeF& size);
    /// The end of a page, which also restores state: after a failed call, the page it was
    /// drawing still ends (unless its start failed), and the pages after it are dropped.
    void endPage();

    bool empty() const { return entries.empty(); }
    /// Pages to a batch (at least 1): one makes each page as it ends, so that a failure is
    /// raised by the end of its own page; more hand the interpreter lock over less often.
    void setBatchPages(int count) { batchPages = count; }
    /// Whether the batch is large enough to be made now: its pages, or 4,096 calls.
    bool full() const { return pages >= batchPages || entries.size() >= 4096; }

    /// Makes every call on `context` in order and forgets them all. When one throws, the calls
    /// after it up to the end of its page are dropped except those that restore state, the
    /// pages after it are dropped, and RecordedCallError carries the error on: as the with
    /// blocks would have ended had the error been raised at once.
    void replay(Drawing::RenderContext& context);

    /// How far text moves left of its anchor in the context's font: none, its shaped width or
    /// half of it. The width comes from the shaping cache, where the device finds the run again.
    static float alignmentShift(Drawing::RenderContext& context,
                                const Core::String& text,
                                float extent,
                                TextAlign align);

private:
    enum Op : std::uint8_t {
        OpLine = 0,
        OpRectangle = 1,
        OpEllipse = 2,
        OpText = 3,
        OpFill = 4,
        OpStroke = 5,
        OpFont = 6,
        OpCall = 7,
        OpStartPage = 8,
        OpEndPage = 9
    };

    // Plain data, so that recording one costs no more than writing it: the objects and calls
    // it holds are kept beside it, at `index`.
    struct Entry {
        Op op = OpCall;
        TextAlign align = TextAlignLeft;
        bool flag = false;  // text: outline; a call: restores state
        float v[6] = {};
        const char* name = nullptr;
        std::uint32_t textStart = 0;
        std::uint32_t textLength = 0;
        std::uint32_t index = 0;  // fill, stroke, font: in objects; a call: in calls
    };

    // An entry with its first numbers; at most six.
    Entry& add(Op op, const char* name, std::initializer_list<float> values = {});
    void make(Drawing::RenderContext& context, const Entry& entry) const;
    void clear();

    std::vector<Entry> entries;
    std::vector<Core::SmartPtr<Core::Object>> objects;
    std::vector<Call> calls;
    std::u16string units;
    int pages = 0;
    int batchPages = 1;
};

}  // namespace DrawingPython

#endif  // DRAWINGM_PYTHON_CALLRECORDER_H
