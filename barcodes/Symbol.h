// Symbol: an encoded barcode as an immutable value: its dark rectangles and text in points,
// ready to be drawn through any render context.
#ifndef BARCODES_SYMBOL_H
#define BARCODES_SYMBOL_H

#include "core/SmartPtr.h"
#include "drawing/path/Path.h"
#include "drawing/render/RenderContext.h"

#include "barcodes/DrawOptions.h"
#include "barcodes/Symbology.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Barcodes {

/// One dark rectangle: a bar or a run of modules merged with the same run in the rows below,
/// in points from the symbol's top left corner (y grows downwards). No two rectangles of a
/// symbol overlap.
struct SymbolBar {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

/// How a line of human-readable text is anchored at its point.
enum TextAlign : int32_t {
    TextAlignCentre = 0,
    TextAlignLeft = 1,
    TextAlignRight = 2,
};

/// A line of human-readable text: UTF-8, its baseline point and font size in points.
struct SymbolText {
    std::string text;
    float x = 0;
    float y = 0;
    float size = 0;
    TextAlign align = TextAlignCentre;
};

/// An encoded symbol. Copies share one immutable body, so a symbol is cheap to copy and safe
/// to read from several threads. A default-constructed symbol is empty and draws nothing.
class Symbol {
public:
    Symbol() = default;

    bool isEmpty() const { return body == nullptr; }
    Symbology getSymbology() const;
    /// Module width in points.
    float getModuleWidth() const;
    /// The symbol's area with its quiet zones, in points.
    float getWidth() const;
    float getHeight() const;
    /// Rows and columns of modules as the encoder laid them out (1 row for linear codes, 3
    /// for four-state codes).
    int getRows() const;
    int getColumns() const;
    const std::vector<SymbolBar>& getBars() const;
    const std::vector<SymbolText>& getTexts() const;
    /// Bytes the symbol holds, for cache budgets.
    std::size_t getMemorySize() const;

    /// The dark areas as one path in points with the symbol's top left corner at (x, y): a
    /// closed rectangular subpath per bar (the merged runs of `getBars`), none overlapping.
    Core::SmartPtr<Drawing::Path> toPath(float x, float y) const;

    /// Draws the symbol with its top left corner at (x, y) in user space, under the context's
    /// transform and clip, in a scope of its own: the caller's fill, stroke and font are as
    /// they were afterwards. Throws `Core::NullPointerException` for a null context and
    /// `Core::Exception` for a position or option that is not finite or out of range.
    void draw(const Core::SmartPtr<Drawing::RenderContext>& context,
              float x,
              float y,
              const DrawOptions& options = DrawOptions()) const;

    /// The body copies share, made by `Encoder` (barcodes/internal/SymbolBody.h).
    struct Body;

private:
    friend class Encoder;
    explicit Symbol(std::shared_ptr<const Body> newBody) : body(std::move(newBody)) {}

    void drawShapes(const Core::SmartPtr<Drawing::RenderContext>& context,
                    float x,
                    float y,
                    const DrawOptions& options) const;

    std::shared_ptr<const Body> body;
};

}  // namespace Barcodes

#endif  // BARCODES_SYMBOL_H
