// PdfConformance: the press and archive standards a PDF document can claim (PDF/X-4, PDF/VT-1,
// PDF/A-2b, PDF/A-3b), what each one makes the device write (output intent, identifiers, page
// boxes, trapping) and the checks that refuse what it forbids, each naming the standard.
#ifndef DEVICES_PDFCONFORMANCE_H
#define DEVICES_PDFCONFORMANCE_H

#include "core/ByteArray.h"
#include "core/String.h"

#include <cstdint>
#include <string>

namespace Devices {

class PdfWriter;

/// The standard a document claims.
enum PdfStandard : int32_t {
    PdfStandardNone = 0,
    PdfStandardX4 = 1,
    PdfStandardVT1 = 2,
    PdfStandardA2b = 3,
    PdfStandardA3b = 4,
};

/// The settings and rules of one document's standard. Failures throw `Core::Exception` whose
/// message starts with the standard's name and says which rule the input breaks.
class PdfConformance {
public:
    /// The largest bleed taken, in points: beyond it no press sheet holds the page.
    static constexpr double kMaxBleed = 72 * 2;

    PdfConformance();

    /// "PDF/X-4", "PDF/VT-1", "PDF/A-2b", "PDF/A-3b" or "none" (case ignored); false for
    /// another name.
    static bool parseStandard(const std::string& name, PdfStandard& standard);
    /// The name `parseStandard` reads, "none" for `PdfStandardNone`.
    static const char* standardName(PdfStandard standard);

    /// Throws for a value outside the enumeration.
    void setStandard(PdfStandard newStandard);
    PdfStandard getStandard() const { return standard; }
    bool isPdfX() const { return standard == PdfStandardX4 || standard == PdfStandardVT1; }
    bool isPdfA() const { return standard == PdfStandardA2b || standard == PdfStandardA3b; }
    bool isPdfVT() const { return standard == PdfStandardVT1; }

    /// Keeps the printing condition's profile. Throws when the bytes are not an ICC profile
    /// (header, signature, declared size) or its data colour space is not gray, RGB or CMYK;
    /// its class is checked against the standard at `requireReady`. `source` names the profile
    /// in messages.
    void setOutputIntent(const Core::ByteArray& profile,
                         const Core::String& condition,
                         const std::string& source = "the profile");
    bool hasOutputIntent() const { return profile.size() > 0; }
    /// Components of the output intent's colour space (1, 3 or 4); 0 without one.
    int getOutputComponents() const { return components; }

    /// Bleed around the trimmed page, in points. Throws for a value that is not finite, is
    /// negative or exceeds `kMaxBleed`.
    void setBleed(double points);
    double getBleed() const { return bleed; }
    void setTrapped(bool value) { trapped = value; }

    /// The checks of `startDocument`: a standard that needs an output intent has one, of a class
    /// the standard accepts (PDF/X: output device profiles; PDF/A: output or display profiles).
    void requireReady() const;
    /// Refuses a device colour space of `count` components (1 gray, 3 RGB, 4 CMYK) that the
    /// output intent does not describe; `what` names the object that uses it. Gray is always
    /// accepted: it prints on the black of any press.
    void checkDeviceColor(int count, const std::string& what) const;
    /// True when `checkDeviceColor` accepts `count` components.
    bool allowsDeviceColor(int count) const {
        return standard == PdfStandardNone || count == 1 || count == components;
    }
    /// Refuses an action (a link's URI, an outline entry's action) where the standard forbids
    /// actions; true when the action may be written.
    void checkAction(const std::string& what) const;
    /// Refuses an embedded file unless the standard allows it (none, PDF/A-3b).
    void checkAttachment(const std::string& what) const;
    /// The page boxes of a page `width` x `height` points trimmed, with the bleed around it;
    /// throws when a box would fall outside the media or exceed `maxSide`.
    std::string pageBoxes(double width, double height, double maxSide) const;

    /// The version the header claims.
    const char* pdfVersion() const;
    /// The XMP namespaces the properties below use, as attributes.
    std::string xmpNamespaces() const;
    /// The XMP properties the standard requires, for a document identified by `documentId` (a
    /// "uuid:..." text) and modified at `xmpDate`.
    std::string xmpProperties(const std::string& documentId, const std::string& xmpDate) const;
    /// The information dictionary's entries the standard requires, kept equal to the XMP.
    std::string infoEntries() const;
    /// Writes the output intent's profile; returns the catalog's "/OutputIntents[...]" entry, or
    /// nothing without an output intent.
    std::string writeOutputIntents(PdfWriter& writer) const;

    /// `text` with what XML cannot carry (control characters other than tab, line feed and
    /// carriage return, unpaired surrogates, U+FFFE and U+FFFF) replaced by U+FFFD, so that a
    /// value reads the same in the information dictionary, the XMP and the record metadata.
    static Core::String cleanText(const Core::String& text);

    /// Throws `Core::Exception` "<standard>: <rule>".
    [[noreturn]] void fail(const std::string& rule) const;

private:
    PdfStandard standard;
    Core::ByteArray profile;
    Core::String condition;
    int components;
    double bleed;
    bool trapped;
};

}  // namespace Devices

#endif  // DEVICES_PDFCONFORMANCE_H
