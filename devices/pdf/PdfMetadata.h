// PdfMetadata: what a PDF document says about itself: the information dictionary and the same
// values as an XMP stream, the usage terms, and the outline built from bookmark trees.
#ifndef DEVICES_PDFMETADATA_H
#define DEVICES_PDFMETADATA_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/document/BookmarkNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Devices {

class PdfConformance;
class PdfWriter;

/// Collects document metadata during the document and writes it at its end.
class PdfMetadata {
public:
    PdfMetadata();

    /// The standard whose identifiers, trapping state and bleed the metadata carries; it must
    /// outlive this object.
    void setConformance(const PdfConformance& newConformance) { conformance = &newConformance; }
    /// Keeps `title` as the "Title" when none was set.
    void setDefaultTitle(const Core::String& title);

    /// Keeps `value` for "Title", "Author", "Subject", "Keywords" or "Creator"; false (and
    /// nothing kept) for another name. What XML cannot carry becomes U+FFFD, in both forms.
    bool setProperty(const Core::String& name, const Core::String& value);
    void setUsageTerms(const Core::String& terms);
    /// A root of the outline; null roots are ignored.
    void addBookmark(const Core::SmartPtr<Drawing::BookmarkNode>& root);
    /// Writes the XMP stream and the outline; returns the catalog entries that refer to them.
    /// `pages` are the page objects in order, `pageHeights` their heights for destinations.
    std::string writeCatalogEntries(PdfWriter& writer,
                                    const std::vector<int>& pages,
                                    const std::vector<float>& pageHeights);
    /// Refuses, through the conformance, an outline entry that would be written as an action (a
    /// target and no page among the `pageCount` pages), before anything of the end is written.
    void checkOutline(std::size_t pageCount) const;
    /// Writes the information dictionary; returns its object number.
    int writeInfo(PdfWriter& writer);
    /// The file identifier: hexadecimal MD5 of the metadata, the creation time and `size`.
    std::string fileId(uint64_t size) const;
    /// The creation time in the PDF date form ("D:YYYYMMDDHHmmSSZ").
    const std::string& getPdfDate() const { return pdfDate; }
    /// The XMP packet of the values kept so far.
    std::string xmp() const;

private:
    std::string value(const char* name) const;

    std::map<std::string, Core::String> values;
    Core::String usageTerms;
    std::vector<Core::SmartPtr<Drawing::BookmarkNode>> roots;
    // Creation time, in the PDF date form and the XMP form.
    std::string pdfDate;
    std::string xmpDate;
    // "uuid:..." of this document, for the XMP media-management identifiers.
    std::string documentId;
    const PdfConformance* conformance = nullptr;
};

}  // namespace Devices

#endif  // DEVICES_PDFMETADATA_H
