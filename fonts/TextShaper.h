// TextShaper: text runs to positioned glyphs with HarfBuzz, split into sub-runs by script and
// by face, with fallback faces for characters the font lacks, and cached.
#ifndef FONTS_TEXTSHAPER_H
#define FONTS_TEXTSHAPER_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/text/Font.h"

#include "fonts/FontMetrics.h"
#include "fonts/FontResolver.h"
#include "fonts/ShapedRun.h"
#include "fonts/ShapedRunCache.h"

#include <cstddef>
#include <cstdint>

namespace Fonts {

/// Thread-safe: several threads may shape with one shaper and share its cache.
///
/// Shaping rules. The text is UTF-16; an unpaired surrogate is shaped as U+FFFD. The run is
/// one bidirectional paragraph (Unicode's algorithm, through FriBidi), its direction that of
/// its first strong character, left to right without one. Each stretch of one script and one
/// bidi level (characters common to all scripts join their neighbours) is shaped in its
/// level's direction, and the stretches are laid out in visual order, so "shalom world" keeps
/// its space between the words. Breaking text into lines is the caller's (`Layout::Paragraph`).
/// Kerning, ligatures and mark placement are the face's own. Characters the font's face lacks
/// are shaped with a fallback face that has them; a character no installed face has stays
/// .notdef (glyph 0) of the font's face.
///
/// Each thread keeps its own copies of the runs it was handed lately (up to 256 KiB a thread),
/// in front of the shared cache: a run found again there costs no lock and no font lookup. A copy goes when the cache
/// lets its run go, so clearing or shrinking the cache reaches every thread.
class TextShaper : public Core::Object {
public:
    /// Font sizes are used as their absolute value and must lie within these bounds.
    static constexpr double kMinimumFontSize = 0.00001;
    static constexpr double kMaximumFontSize = 100000;

    /// A shaper over `resolver` whose cache holds up to `cacheBudget` bytes.
    explicit TextShaper(const Core::SmartPtr<FontResolver>& resolver = FontResolver::shared(),
                        std::size_t cacheBudget = ShapedRunCache::kDefaultBudget);

    /// The shaper the devices use, over `FontResolver::shared()`.
    static const Core::SmartPtr<TextShaper>& shared();

    /// `text` shaped with `font`, from the cache when it was shaped before (the same object
    /// again within a thread while the cache keeps it). When `extent` is
    /// positive and finite and the run has a width, every horizontal length is scaled so that
    /// the run is `extent` wide (`ShapedRun::getHorizontalScale`). An empty text gives a run
    /// without glyphs. Throws `Core::Exception` for a size outside the bounds above (0, NaN,
    /// infinite, 1e30).
    Core::SmartPtr<ShapedRun> shape(const Core::String& text,
                                    const Drawing::Font& font,
                                    float extent = 0);
    /// The same, without looking in or filling the cache.
    Core::SmartPtr<ShapedRun> shapeUncached(const Core::String& text,
                                            const Drawing::Font& font,
                                            float extent = 0);
    /// The vertical metrics of the face `font` resolves to, at its size. Throws as `shape`.
    FontMetrics getMetrics(const Drawing::Font& font);

    FontResolver& getResolver() { return *resolver; }
    ShapedRunCache& getCache() { return cache; }

private:
    Core::SmartPtr<ShapedRun> shapeWith(const Core::String& text,
                                        const Drawing::Font& font,
                                        Core::SmartPtr<FontFace> face,
                                        double size,
                                        float extent);

    // Tells shapers apart in the threads' own copies, unlike their addresses.
    const uint64_t serial;
    Core::SmartPtr<FontResolver> resolver;
    ShapedRunCache cache;
};

}  // namespace Fonts

#endif  // FONTS_TEXTSHAPER_H
