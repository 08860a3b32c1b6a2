// PdfDocument: what the PDF device's page context and all its fragments share: the output, the
// writers of the document-wide objects, the page tree, the links waiting for their page, and
// the settings of the document.
#ifndef DEVICES_PDFDOCUMENT_H
#define DEVICES_PDFDOCUMENT_H

#include "core/Object.h"

#include "devices/pdf/PdfAttachments.h"
#include "devices/pdf/PdfColorSpaces.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfDocumentParts.h"
#include "devices/pdf/PdfFonts.h"
#include "devices/pdf/PdfImages.h"
#include "devices/pdf/PdfMetadata.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/pdf/PdfShading.h"
#include "devices/pdf/PdfWriter.h"

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Drawing {
class MetaDTNavigationObject;
}

namespace Devices {
namespace Internal {
class PendingFile;
}

/// The document of one PDF device, shared by its page context and its fragments. One thread at
/// a time.
struct PdfDocument : public Core::Object {
    /// Pages per node of the page tree, so that no node of a long document is large.
    static const int kPagesPerNode = 64;

    PdfDocument();
    ~PdfDocument() override;

    /// Opens the output (a pending file at `path` unless `out` is given) and the document's
    /// writers, and reserves the catalog and the page tree's root. Throws, naming `source`, when
    /// the file cannot be created.
    void open(const char* source);
    /// The parent node for the next page, reserved when none is open.
    int pageParent();
    /// Counts the page object `object` of height `height` into the page tree, writing its node
    /// once the node is full.
    void addPage(int object, float height);
    /// Writes the open node of the page tree, if any.
    void closePageNode();
    /// Writes the page tree, catalog, information and trailer, and gives the file its name.
    /// `abandoned`: the document was not ended, and a record left open is closed.
    void finish(bool abandoned);
    /// Ends the document without writing more; the file, if any, is removed.
    void drop();
    /// The graphics-state dictionary of `entries`, written on first use.
    int graphicsState(const std::string& entries);
    /// A link over the bounds of `navigation` through its transform, for the next page ended.
    /// Throws for a coordinate beyond the limit and where the standard forbids links.
    void addLink(const Drawing::MetaDTNavigationObject& navigation);
    /// The "/Annots[...]" entry of the links waiting, for a page of height `pageHeight`, or
    /// nothing without links; they are taken.
    std::string takeAnnotations(double pageHeight);

    std::string path;
    std::ostream* out = nullptr;
    // The file being written, under its temporary name until the document is finished.
    std::unique_ptr<Internal::PendingFile> file;
    std::unique_ptr<PdfWriter> writer;
    std::unique_ptr<PdfColorSpaces> colorSpaces;
    std::unique_ptr<PdfShading> shading;
    std::unique_ptr<PdfImages> images;
    std::unique_ptr<PdfFonts> fonts;
    PdfMetadata metadata;
    int catalog = 0;
    int pages = 0;
    std::vector<int> pageObjects;
    std::vector<float> pageHeights;
    // The page tree: nodes of up to kPagesPerNode pages, each written once it is full.
    std::vector<int> pageNodes;
    int openNode = 0;
    std::string openKids;
    int openCount = 0;
    // Graphics-state dictionaries by their entries.
    std::map<std::string, int> graphicsStates;
    // Links waiting for the page they go on: their box in the library's y-down page units,
    // flipped once the page's height is known, and their URI.
    struct Link {
        PdfBox box;
        std::string uri;
    };
    std::vector<Link> links;
    bool documentOpen = false;
    // The fragments alive, whose states the page device clears when it goes.
    std::set<PdfOutputContext*> fragments;
    PdfOutputContext::AbandonedDocument abandoned = PdfOutputContext::AbandonedDocumentKeep;
    int fragmentCount = 0;
    int placementCount = 0;
    int formCount = 0;
    PdfConformance conformance;
    std::unique_ptr<PdfDocumentParts> parts;
    PdfAttachments attachments;
    PdfImageOptions imageOptions;
};

}  // namespace Devices

#endif  // DEVICES_PDFDOCUMENT_H
