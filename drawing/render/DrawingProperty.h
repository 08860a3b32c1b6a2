// DrawingProperty: a device setting that a layout engine hands to its output device through the
// render context. The library passes it on by reference and never builds or reads one.
#ifndef DRAWING_DRAWINGPROPERTY_H
#define DRAWING_DRAWINGPROPERTY_H

#include "core/String.h"
#include "drawing/Export.h"

namespace Drawing {

/// A named value whose meaning belongs to the output devices (for example a name such as
/// "PrintScaling" and a value text); the render context forwards it unchanged to the device's
/// `setProperty`.
class DRAWING_API DrawingProperty {
public:
    /// Empty name and value.
    DrawingProperty() = default;
    DrawingProperty(const Core::String& newName, const Core::String& newValue)
        : name(newName), value(newValue) {}

    const Core::String& getName() const { return name; }
    const Core::String& getValue() const { return value; }

private:
    Core::String name;
    Core::String value;
};

}  // namespace Drawing

#endif  // DRAWING_DRAWINGPROPERTY_H
