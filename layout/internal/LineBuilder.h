// LineBuilder: broken lines into laid-out lines: runs cut and reshaped where a line cuts a
// piece, bidi reordering, tabs, the ellipsis, justification, alignment and line metrics.
#ifndef LAYOUT_INTERNAL_LINEBUILDER_H
#define LAYOUT_INTERNAL_LINEBUILDER_H

#include "layout/ParagraphLayout.h"
#include "layout/internal/ParagraphData.h"

#include <vector>

namespace Layout {
namespace Internal {

struct BuiltLines {
    std::vector<LayoutLine> lines;
    bool truncated = false;
    double height = 0;
};

BuiltLines buildLines(const ParagraphData& data, double width);

/// The distance from a run's logical start to the caret before `offset` (a unit of the run,
/// or its end), scaled to the run's width.
double advanceWithin(const ParagraphData& data, const LayoutRun& run, uint32_t offset);

}  // namespace Internal
}  // namespace Layout

#endif  // LAYOUT_INTERNAL_LINEBUILDER_H
