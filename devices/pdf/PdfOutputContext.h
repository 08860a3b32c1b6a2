// PdfOutputContext: a print-grade PDF 1.6 device. Colours keep their model (RGB, CMYK, gray,
// spot inks as Separation spaces, ICC profiles, palettes), overprint and opacity go through
// shared graphics-state dictionaries, and each document fragment (a static variable-data layer,
// a pattern cell) is one Form XObject written once and placed by reference on every page.
#ifndef DEVICES_PDFOUTPUTCONTEXT_H
#define DEVICES_PDFOUTPUTCONTEXT_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/IOutputContext.h"

#include "devices/pdf/PdfAttachments.h"
#include "devices/pdf/PdfBrushPaint.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfContentState.h"
#include "devices/pdf/PdfDocumentParts.h"
#include "devices/pdf/PdfImages.h"
#include "devices/pdf/PdfPatterns.h"
#include "devices/pdf/PdfRepeatedFill.h"
#include "devices/pdf/PdfResources.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace Drawing {
class BookmarkNode;
class MetaDocumentPart;
class Brush;
class PatternBrush;
}  // namespace Drawing

namespace Devices {
namespace Internal {
struct FragmentReplays;
}

struct PdfBox;
struct PdfDocument;
struct PdfMatrix;

/// A PDF writer. Pages stream out as they end, so memory stays flat over any number of pages.
/// Coordinates are points with y growing downwards from the top of the page. Conventions for
/// what the library leaves open, shared with the other devices: `drawEllipse` receives the
/// corners (x1, y1) and (x2, y2) of the ellipse's bounding box; `drawText` draws the first
/// `length` characters (all for a negative length) with their baseline starting at (x, y),
/// filled, and outlined with the current stroke only when `flag` is true; clip paths of the
/// list intersect (non-zero rule). `FillModeEvenOdd` brushes fill with the even-odd rule. Bad input
/// (state calls out of order, coordinates that are not finite or lie beyond the devices' range on
/// the page, empty clip paths, unusable colours and images, a failing output) throws
/// `Core::Exception` naming the operation and the reason; what was written up to the last
/// completed page stays a valid PDF when the device is destroyed. One thread at a time.
///
/// `setProperty` names: "Title", "Author", "Subject", "Keywords" and "Creator" go into the
/// document information and its XMP metadata; other names are ignored. `addMetadata`: a usage-
/// rights watermark's text becomes the XMP usage terms; a navigation object becomes a link
/// annotation over its bounds (through its transform) on the current page, or the next one when
/// none is open, to the URI its name gives; other metadata is ignored. `beginMarkedContent`
/// opens a marked-content sequence tagged with its text. Sampled tint functions hold component
/// fractions in [0, 1] of their colour space, for tints spread evenly from 0 to 1. A
/// `Drawing::MetaDocumentPart` starts or ends a record, as `beginRecord` and `endRecord` do, when
/// the document is PDF/VT-1; other documents ignore it.
class PdfOutputContext : public Drawing::IOutputContext {
public:
    /// What the destructor does with a document whose `endDocument` never came.
    enum AbandonedDocument : int32_t {
        /// Finish it as a valid file of the pages completed (a page left open is dropped).
        AbandonedDocumentKeep = 0,
        /// Write no more, and remove the file (an output stream keeps what it was given).
        AbandonedDocumentRemove = 1,
    };

    /// A device writing the file at `path`: under a temporary name in its folder from
    /// `startDocument`, which takes the name when `endDocument` completes it.
    explicit PdfOutputContext(const std::string& path);
    /// A device writing to `out`, which must outlive it; nothing is written before
    /// `startDocument`.
    explicit PdfOutputContext(std::ostream& out);
    /// A document left open is kept (finished with the pages completed) or removed, as
    /// `setAbandonedDocument` says, with a warning naming the output and the pages completed;
    /// one without a completed page is dropped as `endDocument` drops it, and nothing is
    /// written once the output failed.
    ~PdfOutputContext() override;

    PdfOutputContext(const PdfOutputContext&) = delete;
    PdfOutputContext& operator=(const PdfOutputContext&) = delete;

    /// 1: a device that shows transparency, so "RemoveTransparency" is never read for it.
    int getOutputType() override;
    /// Opens the output and writes the header. Throws when a document is already open or the
    /// file cannot be created.
    void startDocument() override;
    /// Writes the page tree, outline, metadata, cross-reference table and trailer. Throws
    /// when a page is still open, and when no page was ended: a PDF needs one, so the document
    /// is dropped (the file is removed; a caller's stream keeps the header alone).
    void endDocument() override;
    /// Throws for a page size that is not finite, below 3 or above 14400 units a side, a page
    /// already open, a call outside a document, or a call on a fragment.
    void startPage(const Drawing::SizeF& size) override;
    /// Writes the page's content and streams it out. Throws without `startPage`.
    void endPage() override;
    void setStroke(Core::SmartPtr<Drawing::Stroke> stroke) override;
    void setFill(Core::SmartPtr<Drawing::Brush> fill) override;
    /// Throws for a null clip path or one without any drawable command.
    void setClip(const Core::Vector<Core::SmartPtr<Drawing::Path>>& clip) override;
    void setTransform(const Drawing::Matrix& transform) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawRectangle(float x, float y, float width, float height, float rx, float ry) override;
    void drawEllipse(float x1, float y1, float x2, float y2) override;
    /// A null path draws nothing.
    void drawPath(Core::SmartPtr<Drawing::Path> path) override;
    void setFont(Core::SmartPtr<Drawing::Font> font) override;
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override;
    /// An image XObject, written once per hash key. A null image draws nothing; an image without
    /// pixels throws.
    void drawImage(Core::SmartPtr<Drawing::Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override;
    /// The object's preview image, when it has one.
    void draw3DObject(Core::SmartPtr<Drawing::Object3D> object,
                      float x,
                      float y,
                      float width,
                      float height) override;
    /// The object's preview image, when it has one.
    void drawMediaObject(Core::SmartPtr<Drawing::MediaObject> object,
                         float x,
                         float y,
                         float width,
                         float height) override;
    /// A new, empty fragment: its content becomes one Form XObject of `width` x `height`.
    Core::SmartPtr<Drawing::IOutputContext> createDocumentFragment(float width,
                                                                   float height) override;
    /// Places `fragment` under the current transform and clip; its Form XObject is written the
    /// first time (again only if content was added since). Throws for a null fragment, one of
    /// another device, or one that would contain itself.
    void drawDocumentFragment(Core::SmartPtr<Drawing::IOutputContext> fragment) override;
    /// True when `device` and this context belong to the same document and are not the same
    /// object.
    bool isFragmentOf(Core::SmartPtr<Drawing::IOutputContext> device) override;
    /// A Base64 MD5 of the content drawn so far and the objects it names: equal content gives
    /// equal keys.
    Core::String getHashKey() override;
    /// Opens a marked-content sequence (BDC) tagged with `tag`; sequences left open are closed
    /// with the page or fragment.
    void beginMarkedContent(const Core::String& tag) override;
    /// Closes the sequence opened last (EMC); throws when none is open.
    void endMarkedContent() override;
    void setProperty(const Drawing::DrawingProperty& property) override;
    void addMetadata(Core::SmartPtr<Drawing::Metadata> metadata) override;

    // Document setup
    // ==============

    /// An output intent with the printing condition's ICC profile (an output profile of 1, 3 or
    /// 4 components) for PDF/X workflows. Throws for an unusable profile; before `endDocument`.
    void setOutputIntent(const Core::ByteArray& profile, const Core::String& condition);
    /// How images are stored (`PdfImageOptions`): converted JPEG sources as JPEG at its quality
    /// (92 unless set) or losslessly, and the Flate level of lossless pixels. A quality outside
    /// 1 to 100 or a level outside 0 to 9 throws; set before `startDocument`, later calls take
    /// effect with the next document.
    void setImageOptions(const PdfImageOptions& options);
    PdfImageOptions getImageOptions() const;
    /// What happens to a document this device is destroyed in: `AbandonedDocumentKeep`
    /// unless set.
    void setAbandonedDocument(AbandonedDocument policy);
    AbandonedDocument getAbandonedDocument() const;
    /// Adds an outline root; its tree (titles, page destinations, colours, styles, collapsed
    /// state) is written at `endDocument`. Page indices count from 0; entries without a page
    /// or past the last page have no destination; a destination point off its page goes to
    /// the nearest edge, one that is not finite to the page's top left corner.
    void addBookmark(const Core::SmartPtr<Drawing::BookmarkNode>& root);

    // Standards
    // =========

    /// The standard the document claims; before `startDocument`. A standard writes what it
    /// requires (output intent, XMP identifiers, document id, trapping state, page boxes, a
    /// title: the file's name unless one is set) and refuses, with an exception naming the
    /// standard and the rule, what it forbids: colours of a device space the output intent does
    /// not describe, links and outline actions in press files, pages outside a record in
    /// PDF/VT-1, attachments outside PDF/A-3b, fonts whose licence forbids embedding, missing
    /// glyphs in archives. `startDocument` throws when a standard is set and no output intent
    /// of a class it accepts was given.
    void setConformance(PdfStandard standard);
    PdfStandard getConformance() const;
    /// `setOutputIntent` with the profile read from `path`. Throws for a file that is missing,
    /// a directory, larger than 64 MiB or not a usable profile.
    void setOutputIntentFile(const std::string& path, const Core::String& condition);
    /// Bleed around every page, in points (0 to 144): the media grows by it on every side, the
    /// trim box is the page size given to `startPage`, and the content keeps its place on the
    /// trimmed page. Before `startDocument`.
    void setBleed(float points);
    /// The trapping state the document declares (false unless set).
    void setTrapped(bool trapped);
    /// Opens the record of `recipient` (PDF/VT-1 only), between pages; its pages become one
    /// document part whose metadata holds "RecipientID" and `metadata`. Throws inside a page,
    /// while a record is open, and without PDF/VT-1.
    void beginRecord(const Core::String& recipient, const PdfRecordMetadata& metadata = {});
    /// Ends the open record. Throws inside a page, without an open record and for a record
    /// without pages.
    void endRecord();
    /// Components of the output intent's colour space: 1 gray, 3 RGB, 4 CMYK, 0 without one.
    int getOutputIntentComponents() const;
    /// Records ended so far.
    int getRecordCount() const;
    /// Embeds the file at `path` (PDF/A-3b, or no standard) with its MIME type, description
    /// and relationship to the document, listed in the catalog's associated files. Throws for a
    /// directory, a missing file, one larger than `setMaxAttachmentSize`, or another standard.
    void attachFile(const std::string& path,
                    const std::string& mimeType,
                    const Core::String& description,
                    PdfRelationship relationship);
    /// `attachFile` for bytes in memory, embedded under `name`.
    void attachData(const Core::String& name,
                    const Core::ByteArray& bytes,
                    const std::string& mimeType,
                    const Core::String& description,
                    PdfRelationship relationship);
    /// The largest attachment taken, in bytes (64 MiB unless set).
    void setMaxAttachmentSize(uint64_t bytes);

    // Results
    // =======

    /// Pages ended so far.
    int getPageCount() const;
    /// Fragments made by this device and its fragments.
    int getFragmentCount() const;
    /// `drawDocumentFragment` calls on this device and its fragments.
    int getPlacementCount() const;
    /// Form XObjects written for fragments.
    int getFormCount() const;
    /// Image XObjects written.
    int getImageCount() const;

private:
    PdfOutputContext(const Core::SmartPtr<PdfDocument>& newShared, float width, float height);

    // What the brushes' paint asks of this device: its patterns' space and pattern cells.
    PdfBrushPaint::Device brushDevice();
    void requireRoot(const char* operation) const;
    void requireCanvas(const char* operation) const;
    void beginDraw(std::string& out, const char* operation);
    std::string tilingPattern(const Drawing::PatternBrush& pattern, const PdfBox& box);
    std::string graphicsState(double fillOpacity,
                              double strokeOpacity,
                              bool fillOverprint,
                              bool strokeOverprint);
    // Appends the operators that build and paint the shape, given whether it is filled and
    // stroked.
    using Geometry = std::function<void(std::string& out, bool filled, bool stroked)>;
    void paint(
        const PdfBox& box, bool fill, bool stroke, const char* operation, const Geometry& geometry);
    // `convex`: one convex outline, which both fill rules fill alike, so the shorter is written.
    void paintPath(const std::string& path,
                   const PdfBox& box,
                   bool fill,
                   bool stroke,
                   bool convex,
                   const char* operation);
    void paintImage(const Core::SmartPtr<Drawing::Image>& image,
                    float x,
                    float y,
                    float width,
                    float height,
                    const char* operation);
    int formObject(PdfOutputContext& fragment);
    // What placing this fragment replays, and whether `target` is among it.
    Internal::FragmentReplays replaysOf(const PdfOutputContext* target) const;
    PdfMatrix toBase() const;
    void closeMarkedContent();
    void requireUnfinished(const char* operation) const;
    void requireBetweenPages(const char* operation) const;
    void documentPart(const Drawing::MetaDocumentPart& mark);

    Core::SmartPtr<PdfDocument> shared;
    bool root;
    float fragmentWidth;
    float fragmentHeight;

    // The current state, as last pushed, and its clip paths' operators.
    Drawing::GraphicsState state;
    std::string clipText;

    // The content stream being built (the page's or the fragment's) and its resource names.
    std::string content;
    // The operators of the shape or text being painted, before they join `content`.
    std::string painted;
    PdfContentState written;
    // The last shape filled alone in a solid colour, which a rectangle in the same state
    // repeats without its paint.
    PdfRepeatedFill lastFill;
    PdfResources resources;
    PdfPatterns patterns;
    PdfBrushPaint brushPaint;
    int openMarkedContent;

    // Root only: the page being written.
    bool pageOpen;
    double pageWidth;
    double pageHeight;
    std::string pageBoxes;

    // Fragments only: what this fragment places, once per placement, so that a fragment never
    // contains itself and the replays a placement brings are bounded; and the
    // Form XObject written for the content up to `writtenSize`.
    std::vector<Core::SmartPtr<PdfOutputContext>> placed;
    int formNumber;
    std::size_t writtenSize;
};

}  // namespace Devices

#endif  // DEVICES_PDFOUTPUTCONTEXT_H
