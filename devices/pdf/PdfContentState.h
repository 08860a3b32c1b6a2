// PdfContentState: the graphics state a content stream has reached at the point being written,
// so that each drawing call writes only the operators that change it, and q/Q only around the
// clips and transforms that must be undone.
#ifndef DEVICES_PDFCONTENTSTATE_H
#define DEVICES_PDFCONTENTSTATE_H

#include <cstdint>
#include <string>
#include <vector>

namespace Drawing {
class Stroke;
}

namespace Devices {

/// A colour as the operators set it: the space ("/CS0 cs", "/Pattern CS"; empty for the
/// device-colour operators, which set the space themselves) and the colour ("0.5 scn",
/// "1 0 0 rg").
struct PdfPaint {
    std::string space;
    std::string color;
};

/// The stroke parameters of an outline, each as its operator writes it ("0.8 w", "[4 3] 0 d").
struct PdfLineStyle {
    std::string width;
    std::string cap;
    std::string join;
    std::string miter;
    std::string dash;
};

/// The text object a stream has open, if any, and where its current line starts, as the text
/// writer left it: runs that follow one another share one text object, and a run whose matrix
/// is upright at scale 1, as the last line's is, moves there with a relative "Td".
struct PdfTextObject {
    bool open = false;
    /// The last line's matrix is upright at scale 1, starting at (x, y) in ten-thousandths of a
    /// unit, as its operands were written.
    bool upright = false;
    int64_t x = 0;
    int64_t y = 0;
};

/// What one content stream has set. A stream starts knowing nothing of the colours, the line
/// style and the text state, so that a Form XObject, which inherits the state of whatever
/// places it, sets everything it uses; opacity and overprint start at their defaults, which the
/// placing stream restores before it places a form.
class PdfContentState {
public:
    PdfContentState();

    /// Back to the start of a stream: no group open, nothing known.
    void reset();
    /// Makes `clip` (its path operators, each ending in "W n"; empty for none) and `transform`
    /// (its "cm" operator; empty for the identity) the stream's current clip and matrix, closing
    /// and opening groups only where they differ; a clip that adds paths to the current one
    /// opens a group inside it.
    void frame(std::string& out, const std::string& clip, const std::string& transform);
    /// Closes the open text object and every open group, as before marked content or at the
    /// end of the stream.
    void closeGroups(std::string& out);
    /// The operators that close the open text object and groups, without closing them.
    std::string closing() const;
    /// "q": a group of its own, whose changes `restore` undoes; the text object closes first.
    void save(std::string& out);
    /// "Q" of the group `save` opened last; the text object closes first.
    void restore(std::string& out);
    /// "ET" when a text object is open: before operators that text objects may not hold (paths,
    /// XObjects, groups).
    void closeText(std::string& out);
    /// The text object, for the text writer to open, continue and leave open.
    PdfTextObject& textObject() { return text; }
    const PdfTextObject& textObject() const { return text; }

    /// Writes what makes `paint` the fill colour (or the stroke colour with `stroking`).
    void setPaint(std::string& out, bool stroking, const PdfPaint& paint);
    /// The stroke parameters of `s`: its width, caps, join and miter limit (at least 1, at most
    /// 10000), and its dashes, solid for lengths that are negative, beyond the coordinate limit
    /// or all zero.
    static PdfLineStyle lineStyle(const Drawing::Stroke& s);
    /// Writes the stroke parameters that differ from `style`.
    void setLineStyle(std::string& out, const PdfLineStyle& style);
    /// Writes the text rendering mode (0 fill, 1 stroke, 2 both) when it differs.
    void setRenderMode(std::string& out, int mode);
    /// The font and size of the last "Tf" in force ("/F0 11"), empty when unknown; the text
    /// writer skips a Tf that repeats it and updates it.
    std::string& selectedFont();
    /// The entries of a graphics-state dictionary that sets these opacities and overprint
    /// flags, or empty when the stream has them already. The state counts them as set.
    std::string opacityEntries(double fillOpacity,
                               double strokeOpacity,
                               bool fillOverprint,
                               bool strokeOverprint);

private:
    // What q saves and Q restores.
    struct Parameters {
        PdfPaint fill;
        PdfPaint stroke;
        bool fillKnown = false;
        bool strokeKnown = false;
        PdfLineStyle line;
        std::string font;
        int renderMode = -1;
        double fillOpacity = 1;
        double strokeOpacity = 1;
        bool fillOverprint = false;
        bool strokeOverprint = false;
    };

    Parameters current;
    std::vector<Parameters> saved;
    // The groups of the frame: clip groups (outer), each adding paths to the one around it and
    // holding the clip operators in force inside it, then the transform's group (inner).
    std::vector<std::string> clipGroups;
    bool transformOpen;
    std::string openTransform;
    PdfTextObject text;
};

}  // namespace Devices

#endif  // DEVICES_PDFCONTENTSTATE_H
