// PdfDocument: the page tree is written as it grows, one node per kPagesPerNode pages, so that a
// document of any length keeps only the node being filled.
#include "devices/pdf/PdfDocument.h"

#include "drawing/document/Metadata.h"

#include "devices/internal/PendingFile.h"
#include "devices/pdf/PdfMatrix.h"
#include "devices/pdf/PdfSyntax.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Devices {

PdfDocument::PdfDocument() = default;

// Here, where the pending file is complete.
PdfDocument::~PdfDocument() = default;

void PdfDocument::open(const char* source) {
    if (out == nullptr) {
        file.reset(new Internal::PendingFile(path, "startDocument", source));
        out = &file->stream();
    }
    writer.reset(new PdfWriter(*out, path, file.get(), conformance.pdfVersion()));
    colorSpaces.reset(new PdfColorSpaces(*writer));
    colorSpaces->setConformance(conformance);
    shading.reset(new PdfShading(*writer, *colorSpaces));
    images.reset(new PdfImages(*writer, *colorSpaces, imageOptions));
    fonts.reset(new PdfFonts(*writer));
    fonts->setConformance(conformance);
    parts.reset(new PdfDocumentParts(*writer, conformance));
    metadata.setConformance(conformance);
    if (conformance.getStandard() != PdfStandardNone) {
        // Press files must carry a title; the file's name is the one the user knows it by.
        const std::string stem =
            file != nullptr ? std::filesystem::path(path).stem().string() : std::string();
        metadata.setDefaultTitle(Core::String(stem.empty() ? "Untitled" : stem.c_str()));
    }
    catalog = writer->reserve();
    pages = writer->reserve();
    documentOpen = true;
}

int PdfDocument::pageParent() {
    if (openNode == 0) {
        openNode = writer->reserve();
    }
    return openNode;
}

void PdfDocument::addPage(int object, float height) {
    pageObjects.push_back(object);
    pageHeights.push_back(height);
    openKids += PdfSyntax::reference(object) + " ";
    if (++openCount == kPagesPerNode) {
        closePageNode();
    }
}

void PdfDocument::closePageNode() {
    if (openNode == 0) {
        return;
    }
    writer->writeObject(openNode, "<</Type/Pages/Parent " + PdfSyntax::reference(pages) + "/Kids[" +
                                      openKids + "]/Count " + std::to_string(openCount) + ">>");
    pageNodes.push_back(openNode);
    openNode = 0;
    openKids.clear();
    openCount = 0;
}

void PdfDocument::finish(bool abandoned) {
    const std::string partsEntry = parts != nullptr ? parts->finish(abandoned) : "";
    documentOpen = false;
    fonts->finish();
    closePageNode();
    std::string kids;
    for (int node : pageNodes) {
        kids += PdfSyntax::reference(node) + " ";
    }
    writer->writeObject(pages, "<</Type/Pages/Kids[" + kids + "]/Count " +
                                   std::to_string(pageObjects.size()) + ">>");
    std::string catalogEntries = "<</Type/Catalog/Pages " + PdfSyntax::reference(pages);
    catalogEntries += metadata.writeCatalogEntries(*writer, pageObjects, pageHeights);
    catalogEntries += conformance.writeOutputIntents(*writer) + partsEntry +
                      attachments.write(*writer, metadata.getPdfDate());
    writer->writeObject(catalog, catalogEntries + ">>");
    const int info = metadata.writeInfo(*writer);
    writer->finish(catalog, info, metadata.fileId(writer->getOffset()));
    if (file != nullptr) {
        file->commit("endDocument");
    }
}

void PdfDocument::drop() {
    documentOpen = false;
    // The file never gets its name: its temporary form goes.
    if (file != nullptr) {
        file->discard();
    }
}

int PdfDocument::graphicsState(const std::string& entries) {
    auto found = graphicsStates.find(entries);
    if (found != graphicsStates.end()) {
        return found->second;
    }
    const int object = writer->addObject(entries);
    graphicsStates.emplace(entries, object);
    return object;
}

void PdfDocument::addLink(const Drawing::MetaDTNavigationObject& navigation) {
    // The link's rectangle: the box of the bounds through their transform.
    const Drawing::RectF& b = navigation.params.bounds;
    const PdfMatrix toPage(navigation.params.transform);
    Link link;
    bool first = true;
    for (const auto& corner :
         {std::make_pair(b.x, b.y), std::make_pair(b.x + b.width, b.y),
          std::make_pair(b.x, b.y + b.height), std::make_pair(b.x + b.width, b.y + b.height)}) {
        double px = 0;
        double py = 0;
        toPage.apply(corner.first, corner.second, px, py);
        PdfSyntax::checkCoordinate(px, "addMetadata");
        PdfSyntax::checkCoordinate(py, "addMetadata");
        link.box.x0 = first ? px : std::min(link.box.x0, px);
        link.box.x1 = first ? px : std::max(link.box.x1, px);
        link.box.y0 = first ? py : std::min(link.box.y0, py);
        link.box.y1 = first ? py : std::max(link.box.y1, py);
        first = false;
    }
    link.uri = navigation.params.name.toUTF8();
    conformance.checkAction("the link to " + link.uri);
    links.push_back(std::move(link));
}

std::string PdfDocument::takeAnnotations(double pageHeight) {
    if (links.empty()) {
        return std::string();
    }
    const double bleed = conformance.getBleed();
    // Archives want every annotation printable.
    const std::string flags = conformance.isPdfA() ? "/F 4" : "";
    std::string out = "/Annots[";
    for (const Link& link : links) {
        out += "<</Type/Annot/Subtype/Link" + flags + "/Rect" +
               PdfSyntax::box(link.box.x0 + bleed, pageHeight + bleed - link.box.y1,
                              link.box.x1 + bleed, pageHeight + bleed - link.box.y0) +
               "/Border[0 0 0]/A<</S/URI/URI " + PdfSyntax::literal(link.uri) + ">>>>";
    }
    out += "]";
    links.clear();
    return out;
}

}  // namespace Devices
