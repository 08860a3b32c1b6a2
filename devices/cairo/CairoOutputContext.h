// CairoOutputContext: a reference output device over Cairo that writes a multi-page PDF file or
// one PNG file per page. Document fragments are Cairo recording surfaces, placed by painting
// them, so a static layer placed on many pages is described once in the PDF.
#ifndef DEVICES_CAIROOUTPUTCONTEXT_H
#define DEVICES_CAIROOUTPUTCONTEXT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/render/ColorManagement.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/IOutputContext.h"

#include <cstdint>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace Drawing {
class Brush;
class GradientBrush;
class ImageBrush;
class PatternBrush;
}  // namespace Drawing

namespace Devices {

/// A Cairo writer. Coordinates are page units (points) with y growing downwards. The same
/// conventions as the SVG device: `drawEllipse` receives the corners (x1, y1) and (x2, y2) of
/// the ellipse's bounding box; `drawText` draws the first `length` characters (all for a
/// negative length) with their baseline starting at (x, y), fitted to the width `extent` when
/// it is positive, filled, and outlined with the current stroke only when `flag` is true; clip
/// paths intersect; solid, gradient, image and pattern
/// paints are drawn (a pattern's cell must be a fragment of this device, or the call throws),
/// solid brushes without a colour paint nothing; 3D and media objects show their preview image.
/// Cairo failures throw `Core::Exception`. One thread at a time.
class CairoOutputContext : public Drawing::IOutputContext {
public:
    enum OutputFormat : int32_t {
        /// One PDF file, a page per `startPage`.
        OutputFormatPDF = 0,
        /// One PNG file per page, on a white background.
        OutputFormatPNG = 1,
    };

    /// PDF: `target` is the file, written under a temporary name in its folder from the first
    /// page and given its name when finished. PNG: `target` is a folder (created when missing)
    /// that receives `page-0001.png` and so on, each named once complete, at `resolution`
    /// pixels per inch (72 gives one pixel per point). A resolution that is not positive
    /// throws. Write failures name the file and the system's reason.
    CairoOutputContext(OutputFormat format, const std::string& target, float resolution = 72);
    /// Finishes the PDF file when `endDocument` did not.
    ~CairoOutputContext() override;

    CairoOutputContext(const CairoOutputContext&) = delete;
    CairoOutputContext& operator=(const CairoOutputContext&) = delete;

    /// 1 for PDF and 4 for PNG: devices that show transparency, so "RemoveTransparency" is
    /// never read for them.
    int getOutputType() override;
    void startDocument() override;
    /// Finishes and closes the PDF file. Throws when no page was drawn since `startDocument`
    /// (or since the device was made): no file is written for an empty document.
    void endDocument() override;
    /// Throws `Core::Exception` on a fragment.
    void startPage(const Drawing::SizeF& size) override;
    /// Ends the PDF page or writes the PNG file.
    void endPage() override;
    void setStroke(Core::SmartPtr<Drawing::Stroke> stroke) override;
    void setFill(Core::SmartPtr<Drawing::Brush> fill) override;
    void setClip(const Core::Vector<Core::SmartPtr<Drawing::Path>>& clip) override;
    void setTransform(const Drawing::Matrix& transform) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawRectangle(float x, float y, float width, float height, float rx, float ry) override;
    void drawEllipse(float x1, float y1, float x2, float y2) override;
    /// A null path draws nothing.
    void drawPath(Core::SmartPtr<Drawing::Path> path) override;
    void setFont(Core::SmartPtr<Drawing::Font> font) override;
    /// The run as the shared shaper shapes it, each glyph at its shaped position on the face
    /// it was shaped with, unhinted; PDF text keeps its clusters, so it extracts as the text
    /// drawn. Nothing for a font size below 0.00001 or not finite; a size the shaper refuses
    /// throws `Core::Exception`.
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override;
    /// The image's `getBGRAImage`, premultiplied (decoded files give theirs premultiplied);
    /// images with the same hash key share one Cairo surface, so the PDF holds them once, and a
    /// gray or RGB JPEG file is stored in the PDF as it is. A null image draws nothing.
    void drawImage(Core::SmartPtr<Drawing::Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override;
    void draw3DObject(Core::SmartPtr<Drawing::Object3D> object,
                      float x,
                      float y,
                      float width,
                      float height) override;
    void drawMediaObject(Core::SmartPtr<Drawing::MediaObject> object,
                         float x,
                         float y,
                         float width,
                         float height) override;
    /// A new, empty fragment over a recording surface of the given size.
    Core::SmartPtr<Drawing::IOutputContext> createDocumentFragment(float width,
                                                                   float height) override;
    /// Paints `fragment` under the current transform and clip. Throws `Core::Exception` for a
    /// null fragment, one of another device, or this fragment itself.
    void drawDocumentFragment(Core::SmartPtr<Drawing::IOutputContext> fragment) override;
    /// True when `device` and this context belong to the same output and are not the same
    /// object.
    bool isFragmentOf(Core::SmartPtr<Drawing::IOutputContext> device) override;
    /// A text unique to this context: fragments are never taken for one another.
    Core::String getHashKey() override;
    /// Not used by this device.
    void beginMarkedContent(const Core::String& tag) override;
    /// Not used by this device.
    void endMarkedContent() override;
    /// Not used by this device.
    void setProperty(const Drawing::DrawingProperty& property) override;
    /// Not used by this device.
    void addMetadata(Core::SmartPtr<Drawing::Metadata> metadata) override;

    /// Colour management for what is drawn: colours and CMYK or profile images go to RGB
    /// through it (an RGB colour management whose CMYK source is the press profile makes the
    /// pages a proof of the press). Null, the default, uses the library's formulas; applies to
    /// this device and its fragments.
    void setColorManagement(const Core::SmartPtr<Drawing::ColorManagement>& management);
    /// The pixels a PNG page may have, 2^28 unless set (a gigabyte of surface); a page
    /// beyond it throws at `startPage`, naming its size and the budget. Applies to this device;
    /// a budget below 1 throws.
    void setPixelBudget(std::int64_t pixels);
    std::int64_t getPixelBudget() const;
    static const std::int64_t kDefaultPixelBudget = std::int64_t(1) << 28;

    // Results
    // =======

    /// The files written so far: the PDF once its first page started, or every PNG.
    const std::vector<std::string>& getWrittenFiles() const;
    /// The number of pages ended.
    int getPageCount() const;
    /// The number of fragments made by this device and its fragments.
    int getFragmentCount() const;
    /// The number of `drawDocumentFragment` calls on this device and its fragments.
    int getPlacementCount() const;

private:
    struct Shared;

    CairoOutputContext(const Core::SmartPtr<Shared>& newShared, float width, float height);

    void requireRoot(const char* operation) const;
    // Finishes the PDF surface and gives the file its name.
    void finishPdf();
    void requireCanvas() const;
    // Throws for an error of the context or the surface, after `recover`.
    void checkStatus(const char* operation);
    // Replaces a context in an error state by a fresh one over the same surface.
    void recover();
    // Saves the Cairo state and sets up the clip in page space.
    void begin();
    void paintCurrentPath(bool filled, bool stroked);
    bool setBrushSource(const Drawing::Brush& brush, double opacity, bool needsBounds);
    bool setImageSource(const Drawing::ImageBrush& brush, double opacity);
    bool setPatternSource(const Drawing::PatternBrush& brush, double opacity);
    bool applyStroke();
    void paintImage(
        const Core::SmartPtr<Drawing::Image>& image, float x, float y, float width, float height);
    void addPath(const Drawing::Path& path);

    Core::SmartPtr<Shared> shared;
    bool root;
    int id;
    cairo_surface_t* surface;
    cairo_t* cr;
    // Page units to device units: the PNG resolution, otherwise the identity.
    double baseScale;

    // The last state pushed.
    Drawing::GraphicsState state;

    // Root only.
    OutputFormat format;
    std::string target;
    bool pageOpen;
    // Fragments only: what this fragment paints, checked so a fragment is never painted into
    // itself.
    std::vector<Core::SmartPtr<CairoOutputContext>> placed;
};

}  // namespace Devices

#endif  // DEVICES_CAIROOUTPUTCONTEXT_H
