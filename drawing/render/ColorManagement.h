// ColorManagement: the slot through which a colour-management module converts what a render
// context draws to an output profile. The library holds no colour engine of its own; without
// this slot filled it converts by its device formulas.
#ifndef DRAWING_COLORMANAGEMENT_H
#define DRAWING_COLORMANAGEMENT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/raster/Bitmap.h"

namespace Drawing {

class Brush;

/// Converts colours and bitmaps to one output model. Implementations are immutable once set on
/// a filter and may be used from several threads at once.
class DRAWING_API ColorManagement : public Core::Object {
public:
    ~ColorManagement() override;

    /// The model every result is in: RGB, CMYK or GrayScale (ICC for a profile with no device
    /// model, such as Lab, whose colours come back as `ICCColor`s in it).
    virtual ColorSpaceType getTargetType() const = 0;
    /// Identity of the conversion (profiles, intent, flags, source assumptions): two objects
    /// with equal keys convert equally, so caches of converted images may key on it.
    virtual Core::String getKey() const = 0;
    /// `color` in the target model; null gives null. A spot colour keeps its ink and tint, only
    /// its alternate colours change. Throws `Exception` for NaN components.
    virtual Core::SmartPtr<Color> convertColor(const Core::SmartPtr<Color>& color) const = 0;
    /// A new bitmap in the target model, alpha carried untouched when `keepAlpha` and the source
    /// has it (dropped otherwise). `minIsWhite` says that a clear monochrome bit, or gray 0, is
    /// white. Throws `Exception` for a layout no conversion serves, naming it.
    virtual Core::SmartPtr<Bitmap> convertBitmap(const Core::SmartPtr<Bitmap>& bitmap,
                                                 bool keepAlpha,
                                                 bool minIsWhite) const = 0;

    /// Converts, in place, the colour of a solid brush and the stop colours of a gradient (all
    /// stops or none: a stop that throws leaves the gradient as it was). Image and pattern
    /// brushes are left as they are.
    void convertBrush(Brush& brush) const;
};

}  // namespace Drawing

#endif  // DRAWING_COLORMANAGEMENT_H
