// PdfRepeatedFill: what the last shape filled alone in a solid device colour left a content
// stream with, so that a rectangle drawn next in the same state is written as its path and fill
// operator alone, without passing through the paint again.
#ifndef DEVICES_PDFREPEATEDFILL_H
#define DEVICES_PDFREPEATEDFILL_H

#include "drawing/geometry/Matrix.h"

#include <cstddef>
#include <string>

namespace Drawing {
struct GraphicsState;
class Stroke;
}  // namespace Drawing

namespace Devices {

/// The colour (its component count and values, as `PdfColorSpaces::deviceValues` reads them),
/// opacity, overprint, transform and clip of the last shape filled alone, and the stream's size
/// after it.
class PdfRepeatedFill {
public:
    /// Notes the state of a shape just filled alone, without a stroke, with `state`'s fill (only
    /// a solid device colour is noted), under the clip operators `clip`, after which the stream
    /// is `size` bytes.
    void remember(const Drawing::GraphicsState& state, const std::string& clip, std::size_t size);
    /// Forgets the shape: the stream was written otherwise, or starts again.
    void forget() { end = std::string::npos; }
    /// The stream grew to `size` bytes with shapes that repeat the fill.
    void extend(std::size_t size) { end = size; }
    /// True when the stream is still `size` bytes as the noted shape and its repeats left it,
    /// and `state` fills in the same solid device colour, opacity, overprint, transform and
    /// `clip`, with no stroke: the operators of that state would all be left out.
    bool repeats(const Drawing::GraphicsState& state,
                 const std::string& clip,
                 std::size_t size) const;
    /// True when `stroke` outlines nothing whatever its brush: null, without a brush, or not of
    /// a positive finite thickness.
    static bool strokesNothing(const Drawing::Stroke* stroke);

private:
    int components = 0;
    double values[4] = {};
    float opacity = 1;
    bool overprint = false;
    Drawing::Matrix transform;
    std::string clipText;
    std::size_t end = std::string::npos;
};

}  // namespace Devices

#endif  // DEVICES_PDFREPEATEDFILL_H
