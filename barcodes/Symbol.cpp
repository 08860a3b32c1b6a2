// Symbol: the shared body, the path of the dark rectangles and drawing through a render
// context, with the pixel grid and bar width reduction applied on the way.
#include "barcodes/Symbol.h"

#include "core/Exception.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "barcodes/internal/SymbolBody.h"

#ifdef BARCODES_HAVE_FONTS
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"
#endif

#include <cmath>
#include <optional>
#include <utility>

namespace Barcodes {

using Core::SmartPtr;
using Drawing::Path;
using Drawing::PathCommand;

namespace {

const char* const kSource = "Symbol";

// Maps user-space edges to the device's pixel grid and back. Only a transform without
// rotation or shear keeps rectangle edges on grid lines, so any other leaves them exact.
class PixelGrid {
public:
    PixelGrid(const Drawing::Matrix& m, float resolution) {
        if (resolution > 0 && m.getShearX() == 0 && m.getShearY() == 0 && m.getScaleX() != 0 &&
            m.getScaleY() != 0) {
            active = true;
            pixelsPerPoint = resolution / 72.0;
            scaleX = m.getScaleX();
            scaleY = m.getScaleY();
            translateX = m.getTranslateX();
            translateY = m.getTranslateY();
        }
    }
    bool isActive() const { return active; }
    double x(double user) const { return snap(user, scaleX, translateX); }
    double y(double user) const { return snap(user, scaleY, translateY); }

private:
    double snap(double user, double scale, double translate) const {
        if (!active) {
            return user;
        }
        const double device = std::round((user * scale + translate) * pixelsPerPoint);
        return (device / pixelsPerPoint - translate) / scale;
    }

    bool active = false;
    double pixelsPerPoint = 1;
    double scaleX = 1;
    double scaleY = 1;
    double translateX = 0;
    double translateY = 0;
};

// A bar's edges after the width reduction and the pixel grid, in user space.
struct Edges {
    float left, top, right, bottom;
};

Edges edgesOf(const SymbolBar& bar, float x, float y, float reduction, const PixelGrid& grid) {
    const double half = reduction / 2.0;
    return Edges{static_cast<float>(grid.x(x + bar.x + half)),
                 static_cast<float>(grid.y(y + bar.y)),
                 static_cast<float>(grid.x(x + bar.x + bar.width - half)),
                 static_cast<float>(grid.y(y + bar.y + bar.height))};
}

// Each rectangle as a closed subpath from its top left corner along x, the order devices
// write as a rectangle. `mapX(u, shift)` places a vertical edge, shift +1 on a left edge and
// -1 on a right one (where width reduction moves it); `mapY(v)` a horizontal one.
template <class MapX, class MapY>
void addRectangles(Path& path,
                   const std::vector<internal::ModuleRect>& cells,
                   MapX mapX,
                   MapY mapY) {
    // Made once and moved: a symbol's path has hundreds of commands.
    PathCommand move = PathCommand::moveTo(0, 0);
    PathCommand line = PathCommand::lineTo(0, 0);
    const PathCommand close = PathCommand::closePath();
    auto add = [&path](PathCommand& command, float x, float y) {
        command.x = x;
        command.y = y;
        path.add(command);
    };
    for (const internal::ModuleRect& r : cells) {
        const float left = mapX(r.x, 1);
        const float right = mapX(r.x + r.width, -1);
        const float top = mapY(r.y);
        const float bottom = mapY(r.y + r.height);
        add(move, left, top);
        add(line, right, top);
        add(line, right, bottom);
        add(line, left, bottom);
        path.add(close);
    }
}

void checkFinite(float value, const char* what) {
    if (!std::isfinite(value)) {
        CORE_THROW(Core::Exception(std::string("Symbol::draw: ") + what + " is not finite"),
                   kSource);
    }
}

float textWidth(const SymbolText& text, const Drawing::Font& font) {
#ifdef BARCODES_HAVE_FONTS
    return static_cast<float>(
        Fonts::TextShaper::shared()->shape(Core::String(text.text), font)->getWidth());
#else
    (void)text;
    (void)font;
    CORE_THROW(Core::NotImplementedException(
                   "Symbol::draw: human-readable text needs the fonts module, which this build "
                   "lacks; encode without showText"),
               kSource);
#endif
}

void drawTexts(Drawing::RenderContext& context,
               const std::vector<SymbolText>& texts,
               float x,
               float y,
               const DrawOptions& options) {
    for (const SymbolText& text : texts) {
        SmartPtr<Drawing::Font> font(
            new Drawing::Font(Core::String(options.fontFamily), text.size));
        float left = x + text.x;
        if (text.align != TextAlignLeft) {
            const float width = textWidth(text, *font);
            left -= text.align == TextAlignRight ? width : width / 2;
        }
        context.setFont(font);
        const Core::String run(text.text);
        context.drawText(run, run.length(), left, y + text.y, 0, false);
    }
}

}  // namespace

namespace {

const std::vector<SymbolBar> kNoBars;
const std::vector<SymbolText> kNoTexts;

}  // namespace

Symbology Symbol::getSymbology() const {
    return body ? body->symbology : SymbologyCode128;
}

float Symbol::getModuleWidth() const {
    return body ? body->moduleWidth : 0;
}

float Symbol::getWidth() const {
    return body ? body->width : 0;
}

float Symbol::getHeight() const {
    return body ? body->height : 0;
}

int Symbol::getRows() const {
    return body ? body->rows : 0;
}

int Symbol::getColumns() const {
    return body ? body->columns : 0;
}

const std::vector<SymbolBar>& Symbol::getBars() const {
    return body ? body->bars : kNoBars;
}

const std::vector<SymbolText>& Symbol::getTexts() const {
    return body ? body->texts : kNoTexts;
}

std::size_t Symbol::getMemorySize() const {
    if (!body) {
        return 0;
    }
    std::size_t bytes = sizeof(Body) + body->bars.capacity() * sizeof(SymbolBar) +
                        body->texts.capacity() * sizeof(SymbolText) +
                        body->cells.capacity() * sizeof(internal::ModuleRect);
    for (const SymbolText& text : body->texts) {
        bytes += text.text.capacity();
    }
    return bytes;
}

SmartPtr<Path> Symbol::toPath(float x, float y) const {
    SmartPtr<Path> path(new Path());
    if (!body) {
        return path;
    }
    const double ox = x + body->originX;
    const double oy = y + body->originY;
    const double module = body->moduleWidth;
    const double unitY = body->unitY;
    addRectangles(
        *path, body->cells, [&](float u, int) { return static_cast<float>(ox + u * module); },
        [&](float v) { return static_cast<float>(oy + v * unitY); });
    return path;
}

void Symbol::draw(const SmartPtr<Drawing::RenderContext>& context,
                  float x,
                  float y,
                  const DrawOptions& options) const {
    if (context.isNull()) {
        CORE_THROW(Core::NullPointerException("Symbol::draw: no render context given"), kSource);
    }
    checkFinite(x, "x");
    checkFinite(y, "y");
    checkFinite(options.pixelGrid, "the pixel grid");
    checkFinite(options.barWidthReduction, "the bar width reduction");
    if (options.pixelGrid < 0 || options.pixelGrid > 100000) {
        CORE_THROW(Core::Exception("Symbol::draw: the pixel grid must be 0 or a resolution up "
                                   "to 100000 pixels an inch"),
                   kSource);
    }
    if (options.mode != DrawModePath && options.mode != DrawModeRectangles) {
        CORE_THROW(Core::Exception("Symbol::draw: unknown draw mode " +
                                   std::to_string(static_cast<int>(options.mode))),
                   kSource);
    }
    if (isEmpty()) {
        return;
    }
    if (options.barWidthReduction < 0 || options.barWidthReduction >= body->moduleWidth) {
        CORE_THROW(Core::Exception("Symbol::draw: the bar width reduction must be at least 0 "
                                   "and less than the module width"),
                   kSource);
    }

    std::optional<Drawing::VDPContextScope> dynamic;
    if (options.dynamicLayer) {
        dynamic.emplace(context, Drawing::VDPSwitchDynamic);
    }
    Drawing::RenderContextScope scope(context);
    Drawing::RenderContext& target = *context;
    const SmartPtr<Drawing::Brush> ink =
        options.brush.isNull() ? SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(
                                     SmartPtr<Drawing::Color>(new Drawing::RGBColor(0, 0, 0))))
                               : options.brush;
    target.setStroke(SmartPtr<Drawing::Stroke>());
    if (!options.background.isNull()) {
        target.setFill(options.background);
        target.drawRectangle(x, y, body->width, body->height, 0, 0);
    }
    target.setFill(ink);
    drawShapes(context, x, y, options);
    drawTexts(target, body->texts, x, y, options);
}

}  // namespace Barcodes

namespace Barcodes {

// The path is written in grid units from the symbol's origin under a transform that scales by
// the module width (and the row unit): whole numbers where nothing moves the edges, which
// devices write short and compress well. Moved edges (pixel grid, reduction) are worked out in
// points, then mapped back.
void Symbol::drawShapes(const SmartPtr<Drawing::RenderContext>& context,
                        float x,
                        float y,
                        const DrawOptions& options) const {
    Drawing::RenderContext& target = *context;
    const PixelGrid grid(target.getTransform(), options.pixelGrid);
    if (options.mode == DrawModeRectangles) {
        for (const SymbolBar& bar : body->bars) {
            const Edges e = edgesOf(bar, x, y, options.barWidthReduction, grid);
            target.drawRectangle(e.left, e.top, e.right - e.left, e.bottom - e.top, 0, 0);
        }
        return;
    }
    const double module = body->moduleWidth;
    const double unitY = body->unitY;
    const double ox = static_cast<double>(x) + body->originX;
    const double oy = static_cast<double>(y) + body->originY;
    const double half = options.barWidthReduction / 2.0;
    const bool exact = !grid.isActive() && half == 0;
    SmartPtr<Path> path(new Path());
    addRectangles(
        *path, body->cells,
        [&](float u, int shift) {
            return exact
                       ? u
                       : static_cast<float>((grid.x(ox + u * module + shift * half) - ox) / module);
        },
        [&](float v) {
            return exact ? v : static_cast<float>((grid.y(oy + v * unitY) - oy) / unitY);
        });
    Drawing::RenderContextScope scaled(context);
    target.addTranslateTransform(static_cast<float>(ox), static_cast<float>(oy));
    target.addScaleTransform(body->moduleWidth, body->unitY);
    target.drawPath(path);
}

}  // namespace Barcodes
