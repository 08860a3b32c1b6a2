// LetterCodes: the machine-readable codes of each letter: a Data Matrix and a Code 128 with the
// letter's reference, and the four-state postal code beneath the address.
#ifndef DRAWINGM_DEMO_LETTERCODES_H
#define DRAWINGM_DEMO_LETTERCODES_H

#include "core/SmartPtr.h"
#include "drawing/render/RenderContext.h"

#include <string>

namespace Demo {

/// Draws the codes of the letter with the six-digit `reference`; they are page content, so
/// they go to the dynamic layer of a variable-data page wherever they are drawn.
void drawLetterCodes(const Core::SmartPtr<Drawing::RenderContext>& context,
                     const std::string& reference);

/// The pixel grid of a raster device, in pixels an inch, that the codes' edges are moved to;
/// 0 (the start) for vector output.
void setLetterCodePixelGrid(float resolution);

}  // namespace Demo

#endif  // DRAWINGM_DEMO_LETTERCODES_H
