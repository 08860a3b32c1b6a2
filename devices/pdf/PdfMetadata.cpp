// PdfMetadata: the XMP packet repeats the information dictionary's values, as print workflows
// read one or the other. Outline entries are written depth first, children in their order.
#include "devices/pdf/PdfMetadata.h"

#include "core/MD5MessageDigest.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/document/BookmarkNode.h"

#include "devices/internal/DeviceLimits.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <ctime>
#include <random>
#include <set>

namespace Devices {

using Core::SmartPtr;
using Drawing::BookmarkNode;

namespace {

const char* const kSource = "PdfMetadata";
const char* const kNames[] = {"Title", "Author", "Subject", "Keywords", "Creator"};
// Outlines deeper than this are refused rather than walked.
const int kMaxOutlineDepth = 256;
const double kMaxPageSide = Internal::kMaxPdfPageSide;

struct OutlineEntry {
    const BookmarkNode* node;
    int object;
    int parent;
    int prev = 0;
    int next = 0;
    int first = 0;
    int last = 0;
    int count = 0;
};

// Visible descendants of an entry when it is open, as the outline's /Count wants them.
int visibleCount(const BookmarkNode& node, int depth) {
    if (depth > kMaxOutlineDepth) {
        DEVICES_FAIL("the outline is nested deeper than 256 levels", kSource);
    }
    int count = 0;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        const BookmarkNode* child = node.children[i].get();
        if (child != nullptr) {
            count += 1 + (child->isCollapsed() ? 0 : visibleCount(*child, depth + 1));
        }
    }
    return count;
}

void collect(const Core::Vector<SmartPtr<BookmarkNode>>& children,
             int parent,
             PdfWriter& writer,
             std::vector<OutlineEntry>& entries,
             std::set<const BookmarkNode*>& seen,
             int depth,
             int& first,
             int& last) {
    if (depth > kMaxOutlineDepth) {
        DEVICES_FAIL("the outline is nested deeper than 256 levels", kSource);
    }
    std::size_t previous = entries.size();
    bool any = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const BookmarkNode* node = children[i].get();
        // An entry listed twice would make the outline a loop.
        if (node == nullptr || !seen.insert(node).second) {
            continue;
        }
        OutlineEntry entry;
        entry.node = node;
        entry.object = writer.reserve();
        entry.parent = parent;
        if (any) {
            entry.prev = entries[previous].object;
            entries[previous].next = entry.object;
        } else {
            first = entry.object;
        }
        last = entry.object;
        any = true;
        previous = entries.size();
        entries.push_back(entry);
        int childFirst = 0;
        int childLast = 0;
        collect(node->children, entry.object, writer, entries, seen, depth + 1, childFirst,
                childLast);
        entries[previous].first = childFirst;
        entries[previous].last = childLast;
        const int visible = visibleCount(*node, depth);
        entries[previous].count = node->isCollapsed() ? -visible : visible;
    }
}

std::string twoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

PdfMetadata::PdfMetadata() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    const std::string year = std::to_string(utc.tm_year + 1900);
    const std::string month = twoDigits(utc.tm_mon + 1);
    const std::string day = twoDigits(utc.tm_mday);
    const std::string hour = twoDigits(utc.tm_hour);
    const std::string minute = twoDigits(utc.tm_min);
    const std::string second = twoDigits(utc.tm_sec);
    pdfDate = "D:" + year + month + day + hour + minute + second + "Z";
    xmpDate = year + "-" + month + "-" + day + "T" + hour + ":" + minute + ":" + second + "Z";
    // Two documents made in the same second, in this process or another, differ in the id.
    static std::atomic<unsigned> counter(0);
    std::random_device entropy;
    const std::string seed =
        pdfDate + std::to_string(counter++) + std::to_string(entropy()) + std::to_string(entropy());
    Core::MD5MessageDigest digest;
    digest.update(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    uint8_t bytes[16];
    digest.digest(bytes);
    // A version 4 (random) UUID.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::string hex;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        hex += PdfSyntax::hex(bytes + i, 1);
        if (i == 3 || i == 5 || i == 7 || i == 9) {
            hex += '-';
        }
    }
    for (char& c : hex) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    documentId = "uuid:" + hex;
}

void PdfMetadata::setDefaultTitle(const Core::String& title) {
    if (values.count("Title") == 0) {
        values["Title"] = PdfConformance::cleanText(title);
    }
}

bool PdfMetadata::setProperty(const Core::String& name, const Core::String& newValue) {
    const std::string key = name.toUTF8();
    for (const char* known : kNames) {
        if (key == known) {
            values[key] = PdfConformance::cleanText(newValue);
            return true;
        }
    }
    return false;
}

void PdfMetadata::setUsageTerms(const Core::String& terms) {
    usageTerms = terms;
}

void PdfMetadata::addBookmark(const SmartPtr<BookmarkNode>& root) {
    if (!root.isNull()) {
        roots.push_back(root);
    }
}

std::string PdfMetadata::value(const char* name) const {
    auto found = values.find(name);
    return found == values.end() ? std::string() : Internal::escapeXml(found->second);
}

std::string PdfMetadata::xmp() const {
    std::string out =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
        "xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\"" +
        std::string(conformance != nullptr ? conformance->xmpNamespaces() : std::string()) +
        ">\n<dc:format>application/pdf</dc:format>\n";
    if (values.count("Title") != 0) {
        out += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + value("Title") +
               "</rdf:li></rdf:Alt></dc:title>\n";
    }
    if (values.count("Author") != 0) {
        out += "<dc:creator><rdf:Seq><rdf:li>" + value("Author") +
               "</rdf:li></rdf:Seq></dc:creator>\n";
    }
    if (values.count("Subject") != 0) {
        out += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + value("Subject") +
               "</rdf:li></rdf:Alt></dc:description>\n";
    }
    if (values.count("Keywords") != 0) {
        out += "<pdf:Keywords>" + value("Keywords") + "</pdf:Keywords>\n";
    }
    if (values.count("Creator") != 0) {
        out += "<xmp:CreatorTool>" + value("Creator") + "</xmp:CreatorTool>\n";
    }
    if (!usageTerms.empty()) {
        out += "<xmpRights:UsageTerms><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
               Internal::escapeXml(usageTerms) + "</rdf:li></rdf:Alt></xmpRights:UsageTerms>\n";
    }
    if (conformance != nullptr) {
        out += conformance->xmpProperties(documentId, xmpDate);
    }
    out += "<pdf:Producer>DrawingM</pdf:Producer>\n<xmp:CreateDate>" + xmpDate +
           "</xmp:CreateDate>\n<xmp:ModifyDate>" + xmpDate + "</xmp:ModifyDate>\n" +
           "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return out;
}

std::string PdfMetadata::writeCatalogEntries(PdfWriter& writer,
                                             const std::vector<int>& pages,
                                             const std::vector<float>& pageHeights) {
    // XMP must stay readable without decoding, so it is not compressed.
    const int metadata =
        writer.addStream("/Type/Metadata/Subtype/XML", xmp(), PdfWriter::PackingNone);
    std::string entries = "/Metadata " + PdfSyntax::reference(metadata);
    if (roots.empty()) {
        return entries;
    }
    Core::Vector<SmartPtr<BookmarkNode>> top;
    for (const SmartPtr<BookmarkNode>& root : roots) {
        top.push_back(root);
    }
    const int outlines = writer.reserve();
    std::vector<OutlineEntry> list;
    std::set<const BookmarkNode*> seen;
    int first = 0;
    int last = 0;
    collect(top, outlines, writer, list, seen, 0, first, last);
    int visible = 0;
    for (const OutlineEntry& entry : list) {
        if (entry.parent == outlines) {
            visible += 1 + (entry.node->isCollapsed() ? 0 : visibleCount(*entry.node, 0));
        }
    }
    for (const OutlineEntry& entry : list) {
        const BookmarkNode& node = *entry.node;
        std::string item = "<</Title " + PdfSyntax::text(node.title) + "/Parent " +
                           PdfSyntax::reference(entry.parent);
        if (entry.prev != 0) {
            item += "/Prev " + PdfSyntax::reference(entry.prev);
        }
        if (entry.next != 0) {
            item += "/Next " + PdfSyntax::reference(entry.next);
        }
        if (entry.first != 0) {
            item += "/First " + PdfSyntax::reference(entry.first) + "/Last " +
                    PdfSyntax::reference(entry.last) + "/Count " + std::to_string(entry.count);
        }
        const int index = node.getPageIdx();
        // Pages with a bleed have their trimmed page moved in by it.
        const double bleed = conformance != nullptr ? conformance->getBleed() : 0;
        if (index >= 0 && static_cast<std::size_t>(index) < pages.size()) {
            // A destination off the page goes to its nearest edge (the widest page's, across),
            // and one that is not a number to the top left corner.
            const double height = pageHeights[static_cast<std::size_t>(index)];
            const double x = node.getDestinationX() + bleed;
            const double y = height + bleed - node.getDestinationY();
            const double clampedX = std::isfinite(x) ? std::min(std::max(x, 0.0), kMaxPageSide + 2 * bleed) : bleed;
            const double clampedY = std::isfinite(y) ? std::min(std::max(y, 0.0), height + 2 * bleed)
                                                : height + bleed;
            item += "/Dest[" + PdfSyntax::reference(pages[static_cast<std::size_t>(index)]) +
                    "/XYZ " + PdfSyntax::number(clampedX) + " " + PdfSyntax::number(clampedY) +
                    " null]";
        } else if (!node.target.empty()) {
            if (conformance != nullptr) {
                conformance->checkAction("the outline entry '" + node.title.toUTF8() + "'");
            }
            item += "/A<</S/URI/URI " + PdfSyntax::literal(node.target.toUTF8()) + ">>";
        }
        Internal::Rgb rgb;
        if (Internal::toRgb(node.getColor(), rgb)) {
            item += "/C[" + PdfSyntax::number(rgb.r / 255.0, 4) + " " +
                    PdfSyntax::number(rgb.g / 255.0, 4) + " " +
                    PdfSyntax::number(rgb.b / 255.0, 4) + "]";
        }
        // Style bits as outline flags: 1 italic, 2 bold.
        if ((node.getStyle() & 3) != 0) {
            item += "/F " + std::to_string(node.getStyle() & 3);
        }
        writer.writeObject(entry.object, item + ">>");
    }
    std::string outline = "<</Type/Outlines";
    if (first != 0) {
        outline += "/First " + PdfSyntax::reference(first) + "/Last " + PdfSyntax::reference(last) +
                   "/Count " + std::to_string(visible);
    }
    writer.writeObject(outlines, outline + ">>");
    return entries + "/Outlines " + PdfSyntax::reference(outlines) + "/PageMode/UseOutlines";
}

void PdfMetadata::checkOutline(std::size_t pageCount) const {
    if (conformance == nullptr) {
        return;
    }
    std::vector<std::pair<const BookmarkNode*, int>> stack;
    for (const SmartPtr<BookmarkNode>& root : roots) {
        stack.emplace_back(root.get(), 0);
    }
    std::set<const BookmarkNode*> seen;
    while (!stack.empty()) {
        const BookmarkNode* node = stack.back().first;
        const int depth = stack.back().second;
        stack.pop_back();
        if (node == nullptr || depth > kMaxOutlineDepth || !seen.insert(node).second) {
            continue;
        }
        const int index = node->getPageIdx();
        if ((index < 0 || static_cast<std::size_t>(index) >= pageCount) && !node->target.empty()) {
            conformance->checkAction("the outline entry '" + node->title.toUTF8() + "'");
        }
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            stack.emplace_back(node->children[i].get(), depth + 1);
        }
    }
}

int PdfMetadata::writeInfo(PdfWriter& writer) {
    std::string info = "<<";
    for (const auto& entry : values) {
        info += "/" + entry.first + " " + PdfSyntax::text(entry.second);
    }
    info += "/Producer (DrawingM)/CreationDate (" + pdfDate + ")/ModDate (" + pdfDate + ")";
    if (conformance != nullptr) {
        info += conformance->infoEntries();
    }
    info += ">>";
    return writer.addObject(info);
}

std::string PdfMetadata::fileId(uint64_t size) const {
    Core::MD5MessageDigest digest;
    const std::string seed = xmp() + pdfDate + std::to_string(size);
    digest.update(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    uint8_t bytes[16];
    digest.digest(bytes);
    return PdfSyntax::hex(bytes, sizeof bytes);
}

}  // namespace Devices
