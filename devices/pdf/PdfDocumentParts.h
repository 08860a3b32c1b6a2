// PdfDocumentParts: the document-part tree of a variable-data job, one leaf per record (one
// recipient's pages) with its metadata. Written as the job goes: a record's leaf when the record
// ends, a batch node when it holds its last record, so memory stays flat over any number of
// records; only the batch nodes' numbers are kept until the end.
#ifndef DEVICES_PDFDOCUMENTPARTS_H
#define DEVICES_PDFDOCUMENTPARTS_H

#include "core/String.h"

#include <string>
#include <utility>
#include <vector>

namespace Devices {

class PdfConformance;
class PdfWriter;

/// A record's metadata: names and text values, in the caller's order.
using PdfRecordMetadata = std::vector<std::pair<std::string, Core::String>>;

/// The records of one document. Failures throw `Core::Exception` through `conformance`, naming
/// the standard and the rule. One thread at a time.
class PdfDocumentParts {
public:
    /// Records per batch node of the tree.
    static const int kRecordsPerBatch = 512;
    /// The longest metadata name, in bytes, as names are limited in PDF.
    static const std::size_t kMaxNameBytes = 127;

    PdfDocumentParts(PdfWriter& newWriter, const PdfConformance& newConformance);

    PdfDocumentParts(const PdfDocumentParts&) = delete;
    PdfDocumentParts& operator=(const PdfDocumentParts&) = delete;

    /// Opens the record of `recipient` with `metadata` (written as the record's DPM entries
    /// beside "RecipientID"). Throws while another record is open, for an empty recipient, and
    /// for a metadata name that is empty, too long, repeated or "RecipientID".
    void begin(const Core::String& recipient, const PdfRecordMetadata& metadata);
    /// Closes the open record and writes its leaf. Throws without an open record and for a
    /// record without pages.
    void end();
    bool isOpen() const { return leaf != 0; }
    /// The leaf of the open record, for the page's /DPart entry; 0 when none is open.
    int currentLeaf() const { return leaf; }
    /// Adds the page `object` to the open record.
    void addPage(int object);
    /// Writes the rest of the tree; returns the catalog's "/DPartRoot n 0 R" entry, or nothing
    /// when the document had no records. Throws while a record is open, unless the document is
    /// `abandoned` (finished by the device's destructor): then the open record ends where it is.
    std::string finish(bool abandoned);
    int getRecordCount() const { return recordCount; }

private:
    void closeBatch();

    PdfWriter& writer;
    const PdfConformance& conformance;
    int partRoot;
    int rootNode;
    // The batch being filled: its object, its leaves so far and how many.
    int batch;
    std::string batchKids;
    int batchCount;
    std::vector<int> batches;
    // The open record.
    int leaf;
    int firstPage;
    int lastPage;
    std::string metadataEntries;
    std::string recipientText;
    int recordCount;
};

}  // namespace Devices

#endif  // DEVICES_PDFDOCUMENTPARTS_H
