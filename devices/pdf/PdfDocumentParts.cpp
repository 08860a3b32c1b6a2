// PdfDocumentParts: three levels, the job at the root, batches of records below it and the
// records as leaves (the record level is 2). A leaf names its first and last page; each page
// names its leaf back, so a press front end finds a recipient's pages from either side.
#include "devices/pdf/PdfDocumentParts.h"

#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <set>

namespace Devices {

PdfDocumentParts::PdfDocumentParts(PdfWriter& newWriter, const PdfConformance& newConformance)
    : writer(newWriter),
      conformance(newConformance),
      partRoot(0),
      rootNode(0),
      batch(0),
      batchCount(0),
      leaf(0),
      firstPage(0),
      lastPage(0),
      recordCount(0) {}

void PdfDocumentParts::begin(const Core::String& recipient, const PdfRecordMetadata& metadata) {
    if (leaf != 0) {
        conformance.fail("beginRecord: record '" + recipientText +
                         "' is still open; records cannot nest (endRecord first)");
    }
    const Core::String id = PdfConformance::cleanText(recipient);
    if (id.empty()) {
        conformance.fail("beginRecord: a record needs a recipient id");
    }
    std::string entries = "/RecipientID " + PdfSyntax::text(id);
    std::set<std::string> names;
    for (const auto& entry : metadata) {
        const std::string& name = entry.first;
        if (name.empty() || name.size() > kMaxNameBytes || name == "RecipientID" ||
            !names.insert(name).second) {
            conformance.fail("beginRecord: the metadata name '" + name +
                             "' is empty, longer than 127 bytes, repeated or RecipientID");
        }
        entries +=
            PdfSyntax::name(name) + " " + PdfSyntax::text(PdfConformance::cleanText(entry.second));
    }
    if (rootNode == 0) {
        partRoot = writer.reserve();
        rootNode = writer.reserve();
    }
    if (batch == 0) {
        batch = writer.reserve();
    }
    leaf = writer.reserve();
    firstPage = 0;
    lastPage = 0;
    metadataEntries = std::move(entries);
    recipientText = id.toUTF8();
}

void PdfDocumentParts::addPage(int object) {
    if (firstPage == 0) {
        firstPage = object;
    }
    lastPage = object;
}

void PdfDocumentParts::end() {
    if (leaf == 0) {
        conformance.fail("endRecord without beginRecord");
    }
    if (firstPage == 0) {
        conformance.fail("endRecord: record '" + recipientText + "' has no pages");
    }
    // /Type is optional; leaves, one per record, leave it out.
    std::string node =
        "<</Parent " + PdfSyntax::reference(batch) + "/Start " + PdfSyntax::reference(firstPage);
    if (lastPage != firstPage) {
        node += "/End " + PdfSyntax::reference(lastPage);
    }
    writer.writeObject(leaf, node + "/DPM<<" + metadataEntries + ">>>>");
    batchKids += PdfSyntax::reference(leaf) + " ";
    leaf = 0;
    metadataEntries.clear();
    ++recordCount;
    if (++batchCount == kRecordsPerBatch) {
        closeBatch();
    }
}

void PdfDocumentParts::closeBatch() {
    if (batch == 0) {
        return;
    }
    writer.writeObject(batch, "<</Type/DPart/Parent " + PdfSyntax::reference(rootNode) +
                                  "/DParts[[" + batchKids + "]]>>");
    batches.push_back(batch);
    batch = 0;
    batchKids.clear();
    batchCount = 0;
}

std::string PdfDocumentParts::finish(bool abandoned) {
    if (leaf != 0 && abandoned) {
        // The pages written so far stay findable; an empty record leaves no trace.
        if (firstPage != 0) {
            end();
        }
        leaf = 0;
    }
    if (leaf != 0) {
        conformance.fail("endDocument: record '" + recipientText + "' is still open");
    }
    if (rootNode == 0) {
        return std::string();
    }
    if (batchCount > 0) {
        closeBatch();
    }
    std::string kids;
    for (int node : batches) {
        kids += PdfSyntax::reference(node) + " ";
    }
    // The root node's parent is the tree's root dictionary.
    writer.writeObject(rootNode, "<</Type/DPart/Parent " + PdfSyntax::reference(partRoot) +
                                     "/DParts[[" + kids + "]]>>");
    writer.writeObject(partRoot, "<</Type/DPartRoot/DPartRootNode " +
                                     PdfSyntax::reference(rootNode) +
                                     "/RecordLevel 2/NodeNameList[/Job/Batch/Record]>>");
    return "/DPartRoot " + PdfSyntax::reference(partRoot);
}

}  // namespace Devices
