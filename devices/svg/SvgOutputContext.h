// SvgOutputContext: a reference output device that writes one SVG file per page, using nothing
// beyond the standard library. Document fragments become <symbol> elements placed with <use>,
// so a static layer placed many times appears once in each file.
#ifndef DEVICES_SVGOUTPUTCONTEXT_H
#define DEVICES_SVGOUTPUTCONTEXT_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/ColorManagement.h"
#include "drawing/render/IOutputContext.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Drawing {
class GradientBrush;
}

namespace Devices {

/// An SVG writer. Pages go to `folder/prefix-0001.svg`, `-0002` and so on, or stay in memory
/// when the folder is empty. Coordinates are page units with y growing downwards; the page
/// size becomes the file's size in points. Conventions for what the library leaves open:
/// `drawEllipse` receives the corners (x1, y1) and (x2, y2) of the ellipse's bounding box;
/// `drawText` draws the first `length` characters (all for a negative length) with their
/// baseline starting at (x, y), fitted to the width `extent` when it is positive, filled, and
/// outlined with the current stroke only when `flag` is true. Clip paths of the list
/// intersect. Solid, gradient, image and pattern paints are drawn as fills and strokes (a
/// pattern's cell must be a fragment of this device, or the call throws; image brushes over
/// text, which has no box here, paint nothing); solid brushes without a colour paint nothing.
/// 3D and media objects show their preview image. One thread at a time.
class SvgOutputContext : public Drawing::IOutputContext {
public:
    /// A device over `folder` (created if missing when the first page is written); an empty
    /// folder keeps every page's text in memory instead (`getPageTexts`).
    explicit SvgOutputContext(const std::string& folder, const std::string& prefix = "page");
    ~SvgOutputContext() override;

    SvgOutputContext(const SvgOutputContext&) = delete;
    SvgOutputContext& operator=(const SvgOutputContext&) = delete;

    /// 7: a device that shows transparency, so "RemoveTransparency" is never read for it.
    int getOutputType() override;
    void startDocument() override;
    /// Throws when no page was written since `startDocument` (or since the device was made).
    void endDocument() override;
    /// Starts a new file. Throws `Core::Exception` on a fragment.
    void startPage(const Drawing::SizeF& size) override;
    /// Writes the file; a file that cannot be written throws `Core::Exception`. Throws on a
    /// fragment or without `startPage`.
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
    /// The run as the shared shaper shapes it: each cluster a `<tspan>` at its shaped position,
    /// in the family, weight and style of the face it was shaped with (fallback faces
    /// included). A fitted run is scaled horizontally about x. Nothing for a font size below
    /// 0.00001 or not finite; a size the shaper refuses throws `Core::Exception`.
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override;
    /// Embeds a JPEG file's bytes as they are and any other image as compressed PNG. A null
    /// image draws nothing; an image whose pixel bytes do not match its size throws
    /// `Core::Exception`.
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
    /// A new, empty fragment of this device: its content becomes one `<symbol>`.
    Core::SmartPtr<Drawing::IOutputContext> createDocumentFragment(float width,
                                                                   float height) override;
    /// Places `fragment` with `<use>` under the current transform and clip, writing its symbol
    /// into the current file the first time. Throws `Core::Exception` for a fragment of another
    /// device, a null one, or one that would contain itself.
    void drawDocumentFragment(Core::SmartPtr<Drawing::IOutputContext> fragment) override;
    /// True when `device` and this context belong to the same output (one was made by the
    /// other's device, directly or through its fragments) and are not the same object.
    bool isFragmentOf(Core::SmartPtr<Drawing::IOutputContext> device) override;
    /// A Base64 MD5 of the content written so far, so equal content gives equal keys.
    Core::String getHashKey() override;
    /// Opens a `<g>` whose class is `tag`; groups left open are closed with the page.
    void beginMarkedContent(const Core::String& tag) override;
    void endMarkedContent() override;
    /// Not used by this device.
    void setProperty(const Drawing::DrawingProperty& property) override;
    /// Not used by this device.
    void addMetadata(Core::SmartPtr<Drawing::Metadata> metadata) override;

    /// With `embed` set, every page file carries a subset of each face its text uses, as
    /// `@font-face` data, so that it looks the same in any viewer. Off by default; applies to
    /// this device and its fragments.
    void setFontEmbedding(bool embed);
    /// Colour management for what is drawn: colours and CMYK or profile bitmaps go to RGB
    /// through it (an RGB colour management whose CMYK source is the press profile makes the
    /// pages a proof of the press). Null, the default, uses the library's formulas; applies to
    /// this device and its fragments.
    void setColorManagement(const Core::SmartPtr<Drawing::ColorManagement>& management);

    // Results
    // =======

    /// The text of every page written, in order, when the folder is empty.
    const std::vector<std::string>& getPageTexts() const;
    /// The paths of the files written, in order.
    const std::vector<std::string>& getWrittenFiles() const;
    /// The number of fragments made by this device and its fragments.
    int getFragmentCount() const;
    /// The number of `drawDocumentFragment` calls on this device and its fragments.
    int getPlacementCount() const;

private:
    struct Shared;

    SvgOutputContext(const Core::SmartPtr<Shared>& newShared, float width, float height);

    void requireRoot(const char* operation) const;
    // Writes `element` (an open tag without its closing "/>" or ">") with the paint and
    // transform attributes, wrapped in the clip groups, then `rest` ("/>" or content).
    void writeShape(const std::string& element, bool filled, bool stroked, const char* closing);
    // Writes the shapes held back (see `run`) into the body.
    void endRun();
    void writeClipOpen(std::string& out);
    void writeClipClose(std::string& out);
    std::string fillAttributes();
    std::string strokeAttributes();
    std::string gradientReference(const Drawing::GradientBrush& gradient);
    // "url(#...)" of a <pattern> for an image or pattern brush; empty when it paints nothing.
    std::string tileReference(const Drawing::Brush& brush);
    void setShapeBox(double x1, double y1, double x2, double y2);
    std::string transformAttribute() const;
    void writeImage(
        const Core::SmartPtr<Drawing::Image>& image, float x, float y, float width, float height);
    bool dependsOn(const SvgOutputContext* other) const;
    void writeSymbol(SvgOutputContext& fragment);

    Core::SmartPtr<Shared> shared;
    bool root;
    int id;
    float fragmentWidth;
    float fragmentHeight;

    // The current state, as last pushed.
    Drawing::GraphicsState state;

    // Content of the current page, or of the fragment.
    std::string body;
    // Fragments placed into this content, whose symbols must be written with it.
    std::vector<Core::SmartPtr<SvgOutputContext>> placed;
    // Clip paths written last, held so that their ids are reused while the same paths come.
    Core::Vector<Core::SmartPtr<Drawing::Path>> writtenClip;
    std::vector<std::string> writtenClipIds;
    // Gradients written into this content, by key.
    std::vector<std::pair<std::string, std::string>> writtenGradients;
    // Patterns written into this content, by definition.
    std::vector<std::pair<std::string, std::string>> writtenPatterns;
    // Consecutive shapes with the same paint, transform and clips, held back until one differs:
    // a run of two or more is written as one group that carries what they share.
    struct Run {
        int count = 0;
        std::string attributes;
        std::string clipOpen;
        std::string clipClose;
        // The first shape with its attributes, and every shape without them.
        std::string first;
        std::string shapes;
    };
    Run run;
    // The user-space box of the shape being drawn, for image brushes in relative units.
    double shapeBox[4] = {0, 0, 0, 0};
    int openGroups;

    // Root only: the page being written.
    bool pageOpen;
    float pageWidth;
    float pageHeight;
    std::set<int> symbolsInFile;
};

}  // namespace Devices

#endif  // DEVICES_SVGOUTPUTCONTEXT_H
