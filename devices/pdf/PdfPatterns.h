// PdfPatterns: the pattern objects one content stream paints with: gradients as shading
// patterns (with a soft mask for their stop opacities), pattern cells and image brushes as
// tiling patterns, each written once per look and placement.
#ifndef DEVICES_PDFPATTERNS_H
#define DEVICES_PDFPATTERNS_H

#include <map>
#include <string>

namespace Drawing {
class GradientBrush;
class ImageBrush;
}  // namespace Drawing

namespace Devices {

struct PdfBox;
struct PdfDocument;
struct PdfMatrix;
class PdfResources;

/// The patterns of one content stream, named in its resources. Patterns live in the space of
/// the stream that uses them: `toBase` maps user space to it. Each call returns the resource
/// name ("/P0"), or empty when the brush paints nothing there.
class PdfPatterns {
public:
    PdfPatterns(PdfDocument& newDocument, PdfResources& newResources);

    PdfPatterns(const PdfPatterns&) = delete;
    PdfPatterns& operator=(const PdfPatterns&) = delete;

    /// The shading pattern of `gradient` over a shape whose user-space box is `box`.
    std::string gradient(const Drawing::GradientBrush& gradient,
                         const PdfBox& box,
                         const PdfMatrix& toBase);
    /// The "gs" operator of a soft mask that paints the stop opacities of `gradient` over
    /// `box`, in user space; empty when the gradient paints nothing.
    std::string gradientMask(const Drawing::GradientBrush& gradient, const PdfBox& box);
    /// The tiling pattern that repeats the Form XObject `form`, a cell of `width` x `height`,
    /// placed by `toPage`; empty for a singular placement.
    std::string tiling(int form, double width, double height, const PdfMatrix& toPage);
    /// The tiling pattern of `brush` over `box`. Throws for a view port beyond the coordinate
    /// limit.
    std::string image(const Drawing::ImageBrush& brush, const PdfBox& box, const PdfMatrix& toBase);
    /// Forgets the patterns, for a new stream.
    void clear();

private:
    // The object of the pattern `key` stands for, written by `write` the first time.
    template <class Write>
    int object(const std::string& key, Write write);

    PdfDocument& document;
    PdfResources& resources;
    // Patterns made for this content, by what they paint and where.
    std::map<std::string, int> patterns;
};

}  // namespace Devices

#endif  // DEVICES_PDFPATTERNS_H
