// SvgText: the text elements of the SVG device and, with the fonts module, the subsets of the
// faces it uses, embedded as @font-face data. Shared by a device and its fragments.
#ifndef DEVICES_SVGTEXT_H
#define DEVICES_SVGTEXT_H

#include "core/SmartPtr.h"
#include "core/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#if DRAWING_SVG_SHAPED_TEXT
#include "fonts/FontSubsetter.h"
#endif

namespace Drawing {
class Font;
}
namespace Fonts {
class FontFace;
class ShapedRun;
}  // namespace Fonts

namespace Devices {

/// Lays out text runs as SVG. One thread at a time.
class SvgText {
public:
    /// With `newEmbed` set, the faces of the text laid out are collected for `embeddedFonts`
    /// and named first in its font families. Off by default.
    void setEmbedding(bool newEmbed);
    /// The opening of the element that draws `run` in `font` with its baseline starting at
    /// (x, y), fitted to `extent` when it is positive, without its paint attributes, and
    /// `closing`, what follows them. False, with nothing set, for a font size below 0.00001 or
    /// not finite when the run is shaped; a size the shaper refuses throws `Core::Exception`.
    bool layout(const Core::String& run,
                const Drawing::Font& font,
                float x,
                float y,
                float extent,
                std::string& element,
                std::string& closing);
    /// The `<style>` element with the subsets of every face collected; empty when nothing is
    /// embedded.
    std::string embeddedFonts() const;

private:
#if DRAWING_SVG_SHAPED_TEXT
    // Text the viewer positions as a whole: its characters' x (and y) positions and its face.
    struct Chunk {
        Core::String text;
        std::string x;
        std::vector<std::string> y;
        uint32_t face;
        // Whether single characters may still join it.
        bool open;
    };

    std::vector<Chunk> chunksOf(const Fonts::ShapedRun& shaped, float x, float y);
    // The subsetter that collects a face's glyphs for embedding.
    Fonts::FontSubsetter& subsetterOf(const Core::SmartPtr<Fonts::FontFace>& face);
    std::string fontAttributes(const Core::SmartPtr<Fonts::FontFace>& face);

    // Faces drawn so far by key, and the glyphs each page file embeds of them.
    std::map<std::string, std::size_t> faceIndex;
    std::vector<Fonts::FontSubsetter> subsetters;
#endif
    bool embed = false;
};

}  // namespace Devices

#endif  // DEVICES_SVGTEXT_H
