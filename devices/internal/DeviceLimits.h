// DeviceLimits: the range of coordinates and sizes the reference devices accept. Each drawing
// call checks its values at entry, so that no drawing engine is handed a value it would spend
// minutes on (an ellipse 1e38 units tall) or write as garbage (a NaN page size).
#ifndef DEVICES_DEVICELIMITS_H
#define DEVICES_DEVICELIMITS_H

#include "core/Exception.h"
#include "core/String.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/GraphicsState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Devices {
namespace Internal {

/// Coordinates and lengths in page space (after the pushed transform) beyond ±1e6 units, about
/// 350 m, are refused: no page is that large, and engines that store device coordinates in
/// fixed point (Cairo: 24 bits of integer) cannot hold much more.
constexpr double kMaxCoordinate = 1e6;
/// The PDF format's limit for each side of a page, in units.
constexpr double kMaxPdfPageSide = 14400;
/// The smallest side of a page, in units, on every device: the PDF format's advice, and far
/// above what any format writes as 0.
constexpr double kMinPageSide = 3;
/// The most fragment contents one placement may replay, nested placements included: fragments
/// that each place the one before twice would otherwise double the work at every level.
constexpr double kMaxFragmentReplays = 100000;
/// The most fragments one placement may nest, itself included. Readers interpret nested forms
/// and uses by recursion, and some crash long before a thousand levels.
constexpr int kMaxFragmentDepth = 256;

/// The smallest side of a pattern cell, in its own units: formats that write three decimals
/// would write less as 0, and readers fill with a zero step forever.
constexpr double kMinPatternCell = 0.001;
/// The most cells one fill with a pattern brush may tile.
constexpr double kMaxPatternTiles = 1e6;

/// What one placement of a fragment brings along: how many fragment contents it replays (its
/// own, and for each placement inside it, what that one replays), how deep they nest (1 for a
/// fragment that places none), and whether a given fragment is among them.
struct FragmentReplays {
    double count = 0;
    int depth = 0;
    bool reaches = false;
};

/// Counts the replays of `fragment`, noting whether `target` is reached; `placedOf(f)` lists
/// the fragments placed into f, once per placement. Each fragment is visited once, so the count
/// takes time linear in the placements however deeply they nest.
template <class Fragment, class PlacedOf>
FragmentReplays countReplays(const Fragment* fragment, const Fragment* target, PlacedOf placedOf) {
    FragmentReplays result;
    // Per fragment: its replays, and its depth.
    std::map<const Fragment*, std::pair<double, int>> counted;
    std::vector<std::pair<const Fragment*, bool>> pending = {{fragment, false}};
    while (!pending.empty()) {
        const std::pair<const Fragment*, bool> next = pending.back();
        pending.pop_back();
        const Fragment* f = next.first;
        if (!next.second) {
            result.reaches = result.reaches || f == target;
            if (counted.count(f) != 0) {
                continue;
            }
            // Placements never form a cycle (each device refuses one), so a fragment seen
            // again is one counted already.
            counted[f] = {0, 0};
            pending.push_back({f, true});
            for (const auto& inner : placedOf(f)) {
                pending.push_back({inner.get(), false});
            }
            continue;
        }
        double total = 1;
        int depth = 1;
        for (const auto& inner : placedOf(f)) {
            const std::pair<double, int>& below = counted[inner.get()];
            total = std::min(total + below.first, kMaxFragmentReplays * 2);
            depth = std::max(depth, below.second + 1);
        }
        counted[f] = {total, depth};
    }
    result.count = counted[fragment].first;
    result.depth = counted[fragment].second;
    return result;
}

/// Checks of one device, throwing `Core::Exception` (source "DeviceLimits") with a message
/// "Device::operation: what and why".
class DeviceLimits {
public:
    /// `device` is the class name the errors give; `maxCoordinate` the range of page space this
    /// device accepts (at most `kMaxCoordinate`).
    DeviceLimits(const char* deviceName, double maxCoordinate)
        : device(deviceName), limit(maxCoordinate) {}

    double getMaxCoordinate() const { return limit; }

    /// Both sides finite, from `kMinPageSide` to `maxSide`.
    void checkPageSize(const char* operation, const Drawing::SizeF& size, double maxSide) const {
        const double w = size.width;
        const double h = size.height;
        if (!(w >= kMinPageSide) || !(h >= kMinPageSide) || !(w <= maxSide) || !(h <= maxSide)) {
            fail(operation,
                 "size " + text(w) + " x " + text(h) + " is not finite, from " +
                     text(kMinPageSide) + " to " + text(maxSide) + " units a side",
                 __LINE__);
        }
    }

    /// Each (x, y) pair of `xy`, mapped by the transform, and the stroke width under it.
    void checkCall(const char* operation,
                   const Drawing::GraphicsState& state,
                   std::initializer_list<double> xy) const {
        const double* v = xy.begin();
        for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
            checkPoint(operation, state.transform, v[i], v[i + 1]);
        }
        if (!state.stroke.isNull()) {
            checkLength(operation, state.transform, state.stroke->getThickness(), "stroke width");
        }
    }

    /// The four corners of the box at (x, y) of the given size, as `checkCall`.
    void checkBox(const char* operation,
                  const Drawing::GraphicsState& state,
                  double x,
                  double y,
                  double width,
                  double height) const {
        checkCall(operation, state, {x, y, x + width, y, x, y + height, x + width, y + height});
    }

    /// The baseline start as `checkCall`, the font size and a positive extent as lengths.
    void checkText(const char* operation,
                   const Drawing::GraphicsState& state,
                   double x,
                   double y,
                   double extent) const {
        checkCall(operation, state, {x, y});
        if (!state.font.isNull()) {
            checkLength(operation, state.transform, state.font->getFontSize(), "font size");
        }
        if (extent > 0) {
            checkLength(operation, state.transform, extent, "text extent");
        }
    }

    /// At most `kMaxFragmentReplays` fragment contents replayed by one placement.
    void checkReplays(const char* operation, double count) const {
        if (!(count <= kMaxFragmentReplays)) {
            fail(operation,
                 "the placement would replay " + text(count) +
                     " fragment contents or more through nested placements, beyond the limit "
                     "of " +
                     text(kMaxFragmentReplays),
                 __LINE__);
        }
    }

    /// At most `kMaxFragmentDepth` fragments nested by one placement.
    void checkDepth(const char* operation, int depth) const {
        if (depth > kMaxFragmentDepth) {
            fail(operation,
                 "the placement would nest " + std::to_string(depth) +
                     " fragments, beyond the limit of " + std::to_string(kMaxFragmentDepth),
                 __LINE__);
        }
    }

    /// The checks of placing the fragment whose content `placedReplays` describes into
    /// `host` (null for a page), whose own content `hostReplays` describes: no fragment inside
    /// itself, and the replays and the nesting within their limits.
    void checkPlacement(const char* operation,
                        bool intoPage,
                        const FragmentReplays& placedReplays,
                        const FragmentReplays& hostReplays) const {
        if (placedReplays.reaches) {
            fail(operation, "the placement would put a fragment inside itself", __LINE__);
        }
        checkReplays(operation, placedReplays.count + (intoPage ? 0 : hostReplays.count));
        checkDepth(operation, placedReplays.depth + (intoPage ? 0 : 1));
    }

    /// A pattern cell of `width` x `height` in its own units, placed in user space by
    /// `cellToUser`, over a shape whose user-space box runs from (x0, y0) to (x1, y1): sides
    /// from `kMinPatternCell` to the range, and at most `kMaxPatternTiles` cells over the box.
    /// The transform maps shape and cells alike, so the count holds on the page too.
    void checkPatternCell(const char* operation,
                          double width,
                          double height,
                          const Drawing::Matrix& cellToUser,
                          double x0,
                          double y0,
                          double x1,
                          double y1) const {
        if (!(width >= kMinPatternCell) || !(height >= kMinPatternCell) || !(width <= limit) ||
            !(height <= limit)) {
            fail(operation,
                 "pattern cell " + text(width) + " x " + text(height) + " is outside " +
                     text(kMinPatternCell) + " to " + text(limit) + " units a side",
                 __LINE__);
        }
        const double a = cellToUser.getScaleX();
        const double b = cellToUser.getShearY();
        const double c = cellToUser.getShearX();
        const double d = cellToUser.getScaleY();
        const double det = a * d - b * c;
        if (!(det != 0) || !std::isfinite(det)) {
            return;  // a flat cell paints nothing
        }
        // The box's corners in cell space, where the cells are width x height.
        double low[2] = {0, 0};
        double high[2] = {0, 0};
        bool first = true;
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
        for (const double* corner : corners) {
            const double ux = corner[0] - cellToUser.getTranslateX();
            const double uy = corner[1] - cellToUser.getTranslateY();
            const double cell[2] = {(d * ux - c * uy) / det, (a * uy - b * ux) / det};
            for (int i = 0; i < 2; ++i) {
                low[i] = first ? cell[i] : std::min(low[i], cell[i]);
                high[i] = first ? cell[i] : std::max(high[i], cell[i]);
            }
            first = false;
        }
        const double tiles = (std::floor((high[0] - low[0]) / width) + 2) *
                             (std::floor((high[1] - low[1]) / height) + 2);
        if (!(tiles <= kMaxPatternTiles)) {
            fail(operation,
                 "pattern cell " + text(width) + " x " + text(height) + " would tile the shape " +
                     text(tiles) + " times, beyond the limit of " + text(kMaxPatternTiles),
                 __LINE__);
        }
    }

    /// Each of `values` finite and within the range: what a device hands its engine or writes
    /// besides points (gradient geometry, brush matrices), which would otherwise reach a file
    /// as "nan" or a number no reader holds.
    void checkValues(const char* operation,
                     const char* what,
                     std::initializer_list<double> values) const {
        for (double value : values) {
            if (!(std::fabs(value) <= limit)) {
                fail(operation,
                     std::string(what) + " value " + text(value) + " is not finite, within ±" +
                         text(limit),
                     __LINE__);
            }
        }
    }

    /// The six elements of `m` as `checkValues`.
    void checkMatrix(const char* operation, const char* what, const Drawing::Matrix& m) const {
        checkValues(operation, what,
                    {m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(), m.getTranslateX(),
                     m.getTranslateY()});
    }

    /// A fragment's size: finite and within the range; 0 and below are an empty fragment.
    void checkFragmentSize(const char* operation, double width, double height) const {
        if (!(width <= limit) || !(height <= limit) || !(width >= -limit) || !(height >= -limit)) {
            fail(operation,
                 "size " + text(width) + " x " + text(height) + " is not finite, within ±" +
                     text(limit) + " units",
                 __LINE__);
        }
    }

    /// Every point of `path` under `transform`; undefined commands hold no point.
    void checkPath(const char* operation,
                   const Drawing::Matrix& transform,
                   const Drawing::Path& path) const {
        for (unsigned int i = 0; i < path.getCommandCount(); ++i) {
            const Drawing::PathCommand& c = path.getCommandAt(i);
            switch (c.type) {
                case Drawing::PathCommandCurveTo:
                    checkPoint(operation, transform, c.x1, c.y1);
                    checkPoint(operation, transform, c.x2, c.y2);
                    checkPoint(operation, transform, c.x, c.y);
                    break;
                case Drawing::PathCommandMoveTo:
                case Drawing::PathCommandLineTo: checkPoint(operation, transform, c.x, c.y); break;
                default: break;
            }
        }
    }

    /// A length (font size, stroke width, text extent) under `transform`: its largest stretch
    /// is bounded by the sum of the matrix's linear elements.
    void checkLength(const char* operation,
                     const Drawing::Matrix& transform,
                     double length,
                     const char* what) const {
        const double stretch = std::fabs(transform.getScaleX()) + std::fabs(transform.getShearX()) +
                               std::fabs(transform.getShearY()) + std::fabs(transform.getScaleY());
        const double mapped = std::fabs(length) * stretch;
        if (!std::isfinite(length) || !(mapped <= limit)) {
            fail(operation,
                 std::string(what) + " " + text(length) + " gives " + text(mapped) +
                     " units on the page, beyond the range of " + text(limit),
                 __LINE__);
        }
    }

private:
    void checkPoint(const char* operation, const Drawing::Matrix& m, double x, double y) const {
        const double px = m.getScaleX() * x + m.getShearX() * y + m.getTranslateX();
        const double py = m.getShearY() * x + m.getScaleY() * y + m.getTranslateY();
        if (!(std::fabs(px) <= limit) || !(std::fabs(py) <= limit)) {
            fail(operation,
                 "point (" + text(x) + ", " + text(y) + ") lies at (" + text(px) + ", " + text(py) +
                     ") on the page, outside the range of ±" + text(limit) + " units",
                 __LINE__);
        }
    }

    static std::string text(double value) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }

    [[noreturn]] void fail(const char* operation, const std::string& reason, int line) const {
        Core::raise(
            Core::Exception(Core::String(std::string(device) + "::" + operation + ": " + reason)),
            "DeviceLimits", line);
    }

    const char* device;
    double limit;
};

}  // namespace Internal
}  // namespace Devices

#endif  // DEVICES_DEVICELIMITS_H
