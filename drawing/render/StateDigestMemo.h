// StateDigestMemo: the digest bytes of the graphics state a page digested last, kept with a
// print of every value they were read from, so that a run of calls under one state packs its
// bytes once and afterwards only checks the print.
#ifndef DRAWING_STATEDIGESTMEMO_H
#define DRAWING_STATEDIGESTMEMO_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/render/GraphicsState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Drawing {

/// Brushes, strokes, colours and fonts change in place, so the memo never trusts a pointer
/// alone: it compares each value the state digest reads. It holds a reference to every object
/// it remembers, so that an equal address is always the same object, of the same class. Only
/// states made of the library's own solid brushes and colours and without clip paths are
/// remembered; the others are packed every time.
class DRAWING_API StateDigestMemo {
public:
    StateDigestMemo() = default;

    /// The digest bytes of `state` when the memo holds them, or null.
    const std::vector<std::uint8_t>* find(const GraphicsState& state) const;
    /// The buffer the caller packs a state's bytes into; `remember` then keeps them. Forgets
    /// what was kept.
    std::vector<std::uint8_t>& startPacking();
    /// Keeps the bytes just packed as those of `state`, when its values can be remembered.
    void remember(const GraphicsState& state);

private:
    enum ColorClass : std::uint8_t { ColorRGB, ColorCMYK, ColorGray };
    struct BrushValues {
        Core::SmartPtr<Brush> brush;
        Core::SmartPtr<Color> color;
        double channels[4] = {};
        float opacity = 0;
        int space = 0;
        ColorClass colorClass = ColorRGB;
    };

    static bool readBrush(const Core::SmartPtr<Brush>& brush, BrushValues& values);
    static bool sameBrush(const Brush* brush, const BrushValues& values);

    float transform[6] = {};
    Core::SmartPtr<Stroke> stroke;
    float strokeOpacity = 0;
    BrushValues strokeBrush;
    BrushValues fill;
    Core::SmartPtr<Font> font;
    float fontSize = 0;
    std::u16string fontKey;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
};

}  // namespace Drawing

#endif  // DRAWING_STATEDIGESTMEMO_H
