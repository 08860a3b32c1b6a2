// PdfConformance: PDF/VT-1 is PDF/X-4 with document parts, so every PDF/X rule here holds for
// both. The XMP identifiers live in the namespaces the standards' validators look them up in;
// the information dictionary repeats the ones that have an entry there.
#include "devices/pdf/PdfConformance.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Devices {

namespace {

const char* const kSource = "PdfConformance";
const std::size_t kIccHeaderSize = 128;

bool tagIs(const Core::ByteArray& bytes, std::size_t at, const char* tag) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[at + i] != static_cast<uint8_t>(tag[i])) {
            return false;
        }
    }
    return true;
}

std::string tagText(const Core::ByteArray& bytes, std::size_t at) {
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = static_cast<char>(bytes[at + i]);
        out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return out;
}

std::string spaceName(int count) {
    switch (count) {
        case 1: return "gray";
        case 3: return "RGB";
        case 4: return "CMYK";
        default: return std::to_string(count) + "-component";
    }
}

}  // namespace

PdfConformance::PdfConformance()
    : standard(PdfStandardNone), components(0), bleed(0), trapped(false) {}

bool PdfConformance::parseStandard(const std::string& name, PdfStandard& out) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const struct {
        const char* name;
        PdfStandard standard;
    } kNames[] = {{"none", PdfStandardNone},
                  {"pdf/x-4", PdfStandardX4},
                  {"pdf/vt-1", PdfStandardVT1},
                  {"pdf/a-2b", PdfStandardA2b},
                  {"pdf/a-3b", PdfStandardA3b}};
    for (const auto& known : kNames) {
        if (lower == known.name) {
            out = known.standard;
            return true;
        }
    }
    return false;
}

const char* PdfConformance::standardName(PdfStandard value) {
    switch (value) {
        case PdfStandardNone: return "none";
        case PdfStandardX4: return "PDF/X-4";
        case PdfStandardVT1: return "PDF/VT-1";
        case PdfStandardA2b: return "PDF/A-2b";
        case PdfStandardA3b: return "PDF/A-3b";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

void PdfConformance::setStandard(PdfStandard newStandard) {
    standardName(newStandard);
    standard = newStandard;
}

void PdfConformance::fail(const std::string& rule) const {
    DEVICES_FAIL(
        std::string(standard == PdfStandardNone ? "PDF" : standardName(standard)) + ": " + rule,
        kSource);
}

Core::String PdfConformance::cleanText(const Core::String& text) {
    const std::u16string& units = text.units16();
    std::u16string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out += c;
            out += units[++i];
        } else if (high || low || c == 0xFFFE || c == 0xFFFF ||
                   (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D)) {
            out += u'\uFFFD';
        } else {
            out += c;
        }
    }
    return Core::String(std::move(out));
}

void PdfConformance::setOutputIntent(const Core::ByteArray& newProfile,
                                     const Core::String& newCondition,
                                     const std::string& source) {
    const std::size_t size = newProfile.size();
    if (size < kIccHeaderSize || !tagIs(newProfile, 36, "acsp")) {
        DEVICES_FAIL("setOutputIntent: " + source + " of " + std::to_string(size) +
                         " bytes is not an ICC profile",
                     kSource);
    }
    const uint32_t declared = (static_cast<uint32_t>(newProfile[0]) << 24) |
                              (static_cast<uint32_t>(newProfile[1]) << 16) |
                              (static_cast<uint32_t>(newProfile[2]) << 8) | newProfile[3];
    if (declared < kIccHeaderSize || declared > size) {
        DEVICES_FAIL("setOutputIntent: " + source + " declares " + std::to_string(declared) +
                         " bytes but holds " + std::to_string(size),
                     kSource);
    }
    int count = 0;
    if (tagIs(newProfile, 16, "CMYK")) {
        count = 4;
    } else if (tagIs(newProfile, 16, "RGB ")) {
        count = 3;
    } else if (tagIs(newProfile, 16, "GRAY")) {
        count = 1;
    } else {
        DEVICES_FAIL("setOutputIntent: the colour space of " + source + ", '" +
                         tagText(newProfile, 16) + "', is not CMYK, RGB or gray",
                     kSource);
    }
    // Only the profile itself goes into the file: a buffer may carry bytes after it.
    profile = Core::ByteArray(newProfile.ptr(), declared);
    components = count;
    condition = newCondition.empty() ? Core::String("Custom") : newCondition;
}

void PdfConformance::setBleed(double points) {
    if (!std::isfinite(points) || points < 0 || points > kMaxBleed) {
        DEVICES_FAIL("setBleed: a bleed of " + std::to_string(points) +
                         " points is not a number from 0 to 144",
                     kSource);
    }
    bleed = points;
}

void PdfConformance::requireReady() const {
    if (standard == PdfStandardNone) {
        return;
    }
    if (!hasOutputIntent()) {
        fail(
            "startDocument needs an output intent: give the printing condition's ICC profile "
            "with setOutputIntent before the document starts");
    }
    const std::string profileClass = tagText(profile, 12);
    if (isPdfX() && profileClass != "prtr") {
        fail("the output intent's profile is of class '" + profileClass +
             "'; the output intent of a press needs an output device profile ('prtr')");
    }
    if (isPdfA() && profileClass != "prtr" && profileClass != "mntr") {
        fail("the output intent's profile is of class '" + profileClass +
             "'; an archive's output intent needs an output ('prtr') or display ('mntr') profile");
    }
    if (profile[8] > 4) {
        fail("the output intent's profile is of ICC version " + std::to_string(profile[8]) +
             "; at most version 4 is allowed");
    }
}

void PdfConformance::checkDeviceColor(int count, const std::string& what) const {
    if (allowsDeviceColor(count)) {
        return;
    }
    fail(what + " is device " + spaceName(count) + " colour, which a " + spaceName(components) +
         " output intent does not describe; convert it to the output intent first (colour "
         "management, or the image filter's convert-to-" +
         (components == 4 ? "cmyk" : "rgb") + "())");
}

void PdfConformance::checkAction(const std::string& what) const {
    if (isPdfX()) {
        fail(what + " is an action, and a press file holds no actions");
    }
}

void PdfConformance::checkAttachment(const std::string& what) const {
    if (standard != PdfStandardNone && standard != PdfStandardA3b) {
        fail(what + ": embedded files are not allowed (PDF/A-3b allows them)");
    }
}

std::string PdfConformance::pageBoxes(double width, double height, double maxSide) const {
    const double mediaWidth = width + 2 * bleed;
    const double mediaHeight = height + 2 * bleed;
    if (bleed > std::min(width, height)) {
        fail("startPage: the bleed of " + PdfSyntax::number(bleed) +
             " points is larger than the page of " + PdfSyntax::number(width) + " x " +
             PdfSyntax::number(height));
    }
    if (mediaWidth > maxSide || mediaHeight > maxSide) {
        fail("startPage: the page with its bleed, " + PdfSyntax::number(mediaWidth) + " x " +
             PdfSyntax::number(mediaHeight) + " points, would lie outside the largest media of " +
             PdfSyntax::number(maxSide));
    }
    const std::string media = PdfSyntax::box(0, 0, mediaWidth, mediaHeight);
    std::string out = "/MediaBox" + media + "/TrimBox" +
                      PdfSyntax::box(bleed, bleed, bleed + width, bleed + height);
    if (bleed > 0 || isPdfX()) {
        out += "/BleedBox" + media;
    }
    return out;
}

const char* PdfConformance::pdfVersion() const {
    // PDF/X-4 and PDF/VT-1 are built on PDF 1.6; the archive standards on PDF 1.7.
    return isPdfA() ? "1.7" : "1.6";
}

std::string PdfConformance::xmpNamespaces() const {
    if (standard == PdfStandardNone) {
        return std::string();
    }
    std::string out = " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"";
    if (isPdfX()) {
        out += " xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\"";
    }
    if (isPdfVT()) {
        out += " xmlns:pdfvtid=\"http://www.npes.org/pdfvt/ns/id/\"";
    }
    if (isPdfA()) {
        out += " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"";
    }
    return out;
}

std::string PdfConformance::xmpProperties(const std::string& documentId,
                                          const std::string& xmpDate) const {
    if (standard == PdfStandardNone) {
        return std::string();
    }
    std::string out = "<xmp:MetadataDate>" + xmpDate + "</xmp:MetadataDate>\n<pdf:Trapped>" +
                      std::string(trapped ? "True" : "False") +
                      "</pdf:Trapped>\n<xmpMM:DocumentID>" + documentId +
                      "</xmpMM:DocumentID>\n<xmpMM:InstanceID>" + documentId +
                      "</xmpMM:InstanceID>\n<xmpMM:VersionID>1</xmpMM:VersionID>\n"
                      "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n";
    if (isPdfX()) {
        out += "<pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n";
    }
    if (isPdfVT()) {
        out +=
            "<pdfvtid:GTS_PDFVTVersion>PDF/VT-1</pdfvtid:GTS_PDFVTVersion>\n"
            "<pdfvtid:GTS_PDFVTModDate>" +
            xmpDate + "</pdfvtid:GTS_PDFVTModDate>\n";
    }
    if (isPdfA()) {
        out += std::string("<pdfaid:part>") + (standard == PdfStandardA2b ? "2" : "3") +
               "</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n";
    }
    return out;
}

std::string PdfConformance::infoEntries() const {
    if (standard == PdfStandardNone) {
        return std::string();
    }
    std::string out = std::string("/Trapped/") + (trapped ? "True" : "False");
    if (isPdfX()) {
        out += "/GTS_PDFXVersion(PDF/X-4)";
    }
    return out;
}

std::string PdfConformance::writeOutputIntents(PdfWriter& writer) const {
    if (!hasOutputIntent()) {
        return std::string();
    }
    const int stream =
        writer.addStream("/N " + std::to_string(components),
                         std::string(reinterpret_cast<const char*>(profile.ptr()), profile.size()),
                         PdfWriter::PackingData);
    const std::string text = PdfSyntax::text(condition);
    return std::string("/OutputIntents[<</Type/OutputIntent/S/") +
           (isPdfA() ? "GTS_PDFA1" : "GTS_PDFX") + "/OutputConditionIdentifier " + text + "/Info " +
           text + "/DestOutputProfile " + PdfSyntax::reference(stream) + ">>]";
}

}  // namespace Devices
