// PdfFonts: text as embedded subset fonts. Every face a document draws with becomes one Type 0
// font (Identity-H, glyph ids as character codes) over a subset of the face that holds only
// the glyphs used, with a ToUnicode map so that text extraction gives back the drawn text.
#ifndef DEVICES_PDFFONTS_H
#define DEVICES_PDFFONTS_H

#include "core/SmartPtr.h"

#include "fonts/FontFace.h"
#include "fonts/FontSubsetter.h"
#include "fonts/ShapedRun.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Devices {

class PdfConformance;
class PdfResources;
struct PdfTextObject;
class PdfWriter;

/// The fonts of one document: named as they are used, written at the end of the document,
/// when every glyph is known. One thread at a time.
class PdfFonts {
public:
    explicit PdfFonts(PdfWriter& newWriter);

    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    /// Appends to `out` what shows `run` with its origin at (x, y) in a y-down user space, its
    /// glyphs at the positions the shaper gave: in the stream's open text object `text`, or one
    /// it opens, which it leaves open. `selectedFont` is the stream's font selection ("/F0 11",
    /// empty when unknown): a Tf is written only where it changes, and it is updated. Fonts are
    /// named in `resources`. `run` must have passed `checkRun` at (x, y): nothing here throws.
    void showRun(std::string& out,
                 const Fonts::ShapedRun& run,
                 double x,
                 double y,
                 PdfTextObject& text,
                 std::string& selectedFont,
                 PdfResources& resources);
    /// Throws `Core::Exception` for a run that cannot be shown at (x, y): a glyph placed beyond
    /// the coordinate limit or outside the run's faces, a glyph id beyond two bytes, the missing
    /// glyph where the standard forbids it, a face whose licence forbids embedding where the
    /// standard requires it. Changes nothing.
    void checkRun(const Fonts::ShapedRun& run, double x, double y) const;
    /// The standard that decides whether text may show a missing glyph; it must outlive this
    /// object.
    void setConformance(const PdfConformance& newConformance) { conformance = &newConformance; }
    /// The embedding permissions a face states (its OS/2 table's fsType), 0 when it states none.
    static uint32_t embeddingFlags(const Fonts::FontFace& face);
    /// False when the face's licence forbids embedding it in a document: restricted licence
    /// embedding, or bitmap embedding only.
    static bool mayEmbed(const Fonts::FontFace& face);
    /// Writes every font used: subset, descriptor, widths and ToUnicode map. Throws
    /// `Core::Exception` when a face cannot be subset.
    void finish();

private:
    struct Entry {
        explicit Entry(const Core::SmartPtr<Fonts::FontFace>& face) : subsetter(face) {}
        Fonts::FontSubsetter subsetter;
        int object = 0;
        std::set<uint32_t> glyphs;
        // The width of each glyph id used, as the widths array states it; negative for the
        // ids not used yet.
        std::vector<double> widths;
    };

    void requireEmbeddable(const Fonts::FontFace& face) const;
    Entry& entry(const Core::SmartPtr<Fonts::FontFace>& face);
    // The width of glyph `i` of `run` in `font`, counting the glyph into the subset on its
    // first use.
    double useGlyph(Entry& font, const Fonts::ShapedRun& run, std::size_t i);
    void writeFont(Entry& font);

    PdfWriter& writer;
    const PdfConformance* conformance = nullptr;
    // By face key, in the order of first use.
    std::map<std::string, std::unique_ptr<Entry>> entries;
};

}  // namespace Devices

#endif  // DEVICES_PDFFONTS_H
