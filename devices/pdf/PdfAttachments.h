// PdfAttachments: files embedded in a document with what they are to it (the source of the
// pages, their data, an alternative form), as archives and electronic invoices carry them:
// each an embedded file stream with its MIME type, size and date, a Filespec dictionary with
// its relationship and description, listed in the catalog's associated files and its
// embedded-files name tree.
#ifndef DEVICES_PDFATTACHMENTS_H
#define DEVICES_PDFATTACHMENTS_H

#include "core/ByteArray.h"
#include "core/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Devices {

class PdfWriter;

/// How an embedded file relates to the document.
enum PdfRelationship : int32_t {
    PdfRelationshipSource = 0,
    PdfRelationshipData = 1,
    PdfRelationshipAlternative = 2,
    PdfRelationshipSupplement = 3,
    PdfRelationshipUnspecified = 4,
};

/// The attachments of one document, kept until it ends. Failures throw `Core::Exception`
/// naming the file and the reason. One thread at a time.
class PdfAttachments {
public:
    /// The default bound on one attachment's size.
    static const uint64_t kDefaultMaxBytes = static_cast<uint64_t>(64) << 20;

    PdfAttachments();

    PdfAttachments(const PdfAttachments&) = delete;
    PdfAttachments& operator=(const PdfAttachments&) = delete;

    /// The largest attachment taken, in bytes.
    void setMaxBytes(uint64_t bytes) { maxBytes = bytes; }
    uint64_t getMaxBytes() const { return maxBytes; }
    /// Embeds the file at `path` under its file name. Throws for a path that is missing, a
    /// directory or unreadable, a file larger than `getMaxBytes()`, a MIME type that is not
    /// "type/subtype", or a name already attached.
    void addFile(const std::string& path,
                 const std::string& mimeType,
                 const Core::String& description,
                 PdfRelationship relationship);
    /// Embeds `bytes` under `name`, with the checks of `addFile`.
    void addData(const Core::String& name,
                 const Core::ByteArray& bytes,
                 const std::string& mimeType,
                 const Core::String& description,
                 PdfRelationship relationship);
    bool empty() const { return files.empty(); }
    /// Writes every attachment, dated `pdfDate`; returns the catalog entries that list them
    /// ("/AF[...]" and the "/Names" dictionary), or nothing without attachments.
    std::string write(PdfWriter& writer, const std::string& pdfDate);
    /// The bytes of the file at `path`. Throws, naming `operation`, for a path that is missing,
    /// a directory or unreadable, and for a file of more than `maxBytes`.
    static Core::ByteArray readFile(const std::string& path,
                                    uint64_t maxBytes,
                                    const char* operation);
    /// The name PDF gives `relationship`; throws for a value outside the enumeration.
    static const char* relationshipName(PdfRelationship relationship);

private:
    struct File {
        Core::String name;
        Core::ByteArray bytes;
        std::string mimeType;
        Core::String description;
        PdfRelationship relationship;
    };

    uint64_t maxBytes;
    std::vector<File> files;
};

}  // namespace Devices

#endif  // DEVICES_PDFATTACHMENTS_H
