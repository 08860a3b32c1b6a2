// PdfFonts: glyphs keep their ids in the subset, so the character codes written on the pages
// stay valid however many glyphs later pages add; widths are written to two decimals and the
// pen is advanced by those same widths, so the positions the shaper gave are met exactly.
#include "devices/pdf/PdfFonts.h"

#include "core/ByteArray.h"
#include "core/MD5MessageDigest.h"
#include "core/String.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfContentState.h"
#include "devices/pdf/PdfResources.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Devices {

using Core::SmartPtr;

namespace {

// Turns shaped runs into PDF text objects while pages are drawn, and writes the fonts behind them
// once at the end. showRun asks entry for the face's record, which carries an object number
// reserved on first use, so page content can name a font that has not been written yet. Each glyph
// shown joins that record's glyph set, and the set later decides the subset's tag, the bounding
// box and the widths. finish must therefore come after the last showRun: it passes each record to
// writeFont and then drops them all.
const char* const kSource = "PdfFonts";
// Below this, in user units, a glyph is taken to stand where the previous one left the pen.
const double kPositionTolerance = 0.0005;

// The glyph's advance in thousandths of the em, as the widths array states it.
double widthOf(const Fonts::FontFace& face, uint32_t glyph) {
    // An advance of 1139 in a face of 2048 units per em gives 556.152..., which is kept as 556.15.
    // showRun and the widths array both call this function, so the two cannot round differently.
    const double width = face.getAdvance(glyph) * 1000.0 / face.getUnitsPerEm();
    return std::round(width * 100) / 100;
}

// The four hexadecimal digits of a two-byte character code, at `at`.
void writeGlyph(char* at, uint32_t glyph) {
    static const char kDigits[] = "0123456789ABCDEF";
    at[0] = kDigits[(glyph >> 12) & 0x0F];
    at[1] = kDigits[(glyph >> 8) & 0x0F];
    at[2] = kDigits[(glyph >> 4) & 0x0F];
    at[3] = kDigits[glyph & 0x0F];
}

void appendGlyph(std::string& out, uint32_t glyph) {
    char code[4];
    writeGlyph(code, glyph);
    out.append(code, sizeof code);
}

// Works on UTF-16 units, the form a ToUnicode map expects: the text "fi" of a ligature gives
// 00660069, and a character beyond the 16-bit range gives its two surrogates, such as D83DDE00 for
// U+1F600.
std::string unicodeHex(const Core::String& text) {
    std::string out;
    for (char16_t unit : text.units16()) {
        appendGlyph(out, unit);
    }
    return out;
}

// A number as `PdfSyntax::writeNumber` wrote it with at most 4 decimals, in ten-thousandths.
int64_t tenThousandths(const char* begin, const char* end) {
    const bool negative = begin != end && *begin == '-';
    int64_t units = 0;
    int decimals = -1;
    for (const char* at = negative ? begin + 1 : begin; at != end; ++at) {
        if (*at == '.') {
            decimals = 0;
            continue;
        }
        units = units * 10 + (*at - '0');
        decimals += decimals >= 0 ? 1 : 0;
    }
    for (int i = std::max(decimals, 0); i < 4; ++i) {
        units *= 10;
    }
    return negative ? -units : units;
}

// Moves the text object `text` to a line starting at (x, y) at horizontal scale `scale`. The
// text matrix turns the glyphs upright in the y-down space; a line at scale 1 after one moves
// by the difference of their origins as written, so that it starts exactly where its own Tm
// would put it.
void startLine(std::string& out, PdfTextObject& text, double scale, double x, double y) {
    char lineX[PdfSyntax::kMaxNumberLength];
    char lineY[PdfSyntax::kMaxNumberLength];
    char* const lineXEnd = PdfSyntax::writeNumber(lineX, x, 4);
    char* const lineYEnd = PdfSyntax::writeNumber(lineY, y, 4);
    const int64_t startX = tenThousandths(lineX, lineXEnd);
    const int64_t startY = tenThousandths(lineY, lineYEnd);
    const bool upright = scale == 1;
    if (upright && text.upright) {
        PdfSyntax::appendNumberSpace(out, static_cast<double>(startX - text.x) / 1e4, 4);
        PdfSyntax::appendNumberSpace(out, static_cast<double>(text.y - startY) / 1e4, 4);
        out += "Td ";
    } else {
        PdfSyntax::appendNumberSpace(out, scale, 5);
        out += "0 0 -1 ";
        out.append(lineX, lineXEnd);
        out += ' ';
        out.append(lineY, lineYEnd);
        out += " Tm ";
    }
    text.upright = upright;
    text.x = startX;
    text.y = startY;
}

// Selects the font named `name` at `size`. The font stays selected across text objects: a
// run in the font and size of the last one selects nothing.
void selectFont(std::string& out, const std::string& name, double size, std::string& selectedFont) {
    std::string selection = name + " ";
    PdfSyntax::appendNumber(selection, size, 4);
    if (selection != selectedFont) {
        out += selection + " Tf\n";
        selectedFont = std::move(selection);
    }
}

// A PDF name part from the face's PostScript name: printable ASCII without delimiters.
std::string fontName(const Core::String& postScriptName) {
    std::string out;
    for (char c : postScriptName.toUTF8()) {
        // Bytes of non-ASCII characters fail one of the two comparisons whether char is signed or
        // not, so they are dropped rather than escaped.
        if (c > ' ' && c < 0x7F && std::string("()<>[]{}/%#").find(c) == std::string::npos) {
            out += c;
        }
    }
    // A name with nothing left after filtering still needs text behind the subset tag.
    return out.empty() ? std::string("Font") : out;
}

uint32_t readBig(const Core::ByteArray& data, std::size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace

uint32_t PdfFonts::embeddingFlags(const Fonts::FontFace& face) {
    const Core::ByteArray& data = face.getData();
    std::size_t start = 0;
    if (data.size() >= 12 && readBig(data, 0, 4) == 0x74746366) {  // 'ttcf'
        const std::size_t entry = 12 + 4 * static_cast<std::size_t>(face.getIndex());
        if (face.getIndex() < 0 || entry + 4 > data.size()) {
            return 0;
        }
        start = readBig(data, entry, 4);
    }
    if (start + 12 > data.size()) {
        return 0;
    }
    const std::size_t tables = readBig(data, start + 4, 2);
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = start + 12 + 16 * i;
        if (record + 16 > data.size()) {
            return 0;
        }
        if (readBig(data, record, 4) == 0x4F532F32) {  // 'OS/2'
            const std::size_t table = readBig(data, record + 8, 4);
            return table + 10 <= data.size() ? readBig(data, table + 8, 2) : 0;
        }
    }
    return 0;
}

bool PdfFonts::mayEmbed(const Fonts::FontFace& face) {
    // Restricted licence embedding (2), and bitmap embedding only (0x200).
    const uint32_t flags = embeddingFlags(face);
    return (flags & 0x000F) != 0x0002 && (flags & 0x0200) == 0;
}

PdfFonts::PdfFonts(PdfWriter& newWriter) : writer(newWriter) {}

void PdfFonts::requireEmbeddable(const Fonts::FontFace& face) const {
    // A standard's file must carry its fonts, which a font's licence may forbid.
    if (conformance != nullptr && conformance->getStandard() != PdfStandardNone &&
        !mayEmbed(face)) {
        conformance->fail("drawText: the font " + face.getPostScriptName().toUTF8() +
                          " may not be embedded (its licence flags are " +
                          std::to_string(embeddingFlags(face)) +
                          "), and the file must carry every font it uses");
    }
}

void PdfFonts::checkRun(const Fonts::ShapedRun& run, double x, double y) const {
    PdfSyntax::checkCoordinate(run.getFontSize(), "drawText");
    PdfSyntax::checkCoordinate(run.getHorizontalScale(), "drawText");
    const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
    const Fonts::FontFace* checkedFace = nullptr;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Fonts::ShapedGlyph& g = glyphs[i];
        if (g.face >= run.getFaces().size() || run.getFaces()[g.face].isNull()) {
            DEVICES_FAIL("drawText: a shaped glyph refers to a face the run does not have",
                         kSource);
        }
        const Fonts::FontFace& face = *run.getFaces()[g.face];
        if (&face != checkedFace && entries.count(face.getKey()) == 0) {
            requireEmbeddable(face);
        }
        checkedFace = &face;
        // Archives must not show the missing-glyph box: its look depends on the font.
        if (g.glyphId == 0 && conformance != nullptr && conformance->isPdfA()) {
            conformance->fail("drawText: '" + run.getClusterText(i).toUTF8() +
                              "' has no glyph in the font " + face.getPostScriptName().toUTF8() +
                              ", and text may not show the missing glyph (.notdef)");
        }
        // Faces hold at most 65,535 glyphs; a larger id would be written as another glyph.
        if (g.glyphId > 0xFFFF) {
            DEVICES_FAIL("drawText: glyph id " + std::to_string(g.glyphId) +
                             " is beyond the 65,535 glyphs a font holds",
                         kSource);
        }
        PdfSyntax::checkCoordinate(x + g.x, "drawText");
        PdfSyntax::checkCoordinate(y + g.y, "drawText");
    }
}

PdfFonts::Entry& PdfFonts::entry(const SmartPtr<Fonts::FontFace>& face) {
    if (face.isNull()) {
        DEVICES_FAIL("drawText: a shaped glyph without a face", kSource);
    }
    auto found = entries.find(face->getKey());
    if (found != entries.end()) {
        return *found->second;
    }
    requireEmbeddable(*face);
    std::unique_ptr<Entry> made(new Entry(face));
    made->object = writer.reserve();
    return *entries.emplace(face->getKey(), std::move(made)).first->second;
}

double PdfFonts::useGlyph(Entry& font, const Fonts::ShapedRun& run, std::size_t i) {
    const uint32_t glyph = run.getGlyphs()[i].glyphId;
    if (glyph >= font.widths.size()) {
        font.widths.resize(glyph + 1, -1);
    }
    double& width = font.widths[glyph];
    if (width < 0) {
        font.glyphs.insert(glyph);
        font.subsetter.addGlyph(glyph, run.getClusterText(i));
        width = widthOf(*font.subsetter.getFace(), glyph);
    }
    return width;
}

void PdfFonts::showRun(std::string& out,
                       const Fonts::ShapedRun& run,
                       double x,
                       double y,
                       PdfTextObject& text,
                       std::string& selectedFont,
                       PdfResources& resources) {
    const std::vector<Fonts::ShapedGlyph>& glyphs = run.getGlyphs();
    if (glyphs.empty()) {
        return;
    }
    const double size = run.getFontSize();
    const double scale = run.getHorizontalScale();
    // Room for the run as most runs write it; a smaller reserve would give storage back.
    const std::size_t room = out.size() + 64 + 12 * glyphs.size();
    if (out.capacity() < room) {
        out.reserve(room);
    }
    if (!text.open) {
        out += "BT\n";
        text.open = true;
        text.upright = false;
    }
    bool inString = false;
    // Where the array of the line being written starts, and whether it holds a position
    // adjustment: one that does not is shown with Tj, as the string alone.
    std::size_t arrayStart = 0;
    bool adjusted = false;
    // The codes of the glyphs of one string gather here and join `out` at the string's end.
    char codes[4 * 64];
    std::size_t coded = 0;
    const auto closeString = [&]() {
        out.append(codes, coded);
        out += '>';
        coded = 0;
        inString = false;
    };
    const auto closeLine = [&]() {
        if (inString) {
            closeString();
        }
        if (adjusted) {
            out += "] TJ\n";
        } else {
            out.erase(arrayStart, 1);
            out += " Tj\n";
        }
    };
    const Fonts::FontFace* currentFace = nullptr;
    // The entry of the face of the glyphs before, looked up again only when the face changes.
    const Fonts::FontFace* entryFace = nullptr;
    Entry* font = nullptr;
    bool open = false;
    double pen = 0;
    double baseline = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Fonts::ShapedGlyph& g = glyphs[i];
        const SmartPtr<Fonts::FontFace>& face = run.getFaces()[g.face];
        if (face.get() != entryFace) {
            font = &entry(face);
            entryFace = face.get();
        }
        const double width = useGlyph(*font, run, i);
        const bool newFace = face.get() != currentFace;
        if (newFace || g.y != baseline || !open) {
            if (open) {
                closeLine();
            }
            if (newFace) {
                selectFont(out, resources.name(PdfResources::CategoryFont, font->object), size,
                           selectedFont);
                currentFace = face.get();
            }
            startLine(out, text, scale, x + g.x, y + g.y);
            arrayStart = out.size();
            out += '[';
            adjusted = false;
            open = true;
            pen = g.x;
            baseline = g.y;
        } else if (std::fabs(g.x - pen) > kPositionTolerance) {
            if (inString) {
                closeString();
            }
            PdfSyntax::appendNumber(out, -(g.x - pen) * 1000 / (size * scale), 2);
            adjusted = true;
        }
        if (!inString) {
            out += '<';
            inString = true;
        }
        if (coded == sizeof codes) {
            out.append(codes, coded);
            coded = 0;
        }
        writeGlyph(codes + coded, g.glyphId);
        coded += 4;
        pen = g.x + width * size * scale / 1000;
    }
    closeLine();
}

void PdfFonts::writeFont(Entry& font) {
    const Fonts::FontFace& face = *font.subsetter.getFace();
    const Fonts::FontSubset subset = font.subsetter.subset(true);
    const Core::ByteArray& data = subset.data;
    const bool cff =
        data.size() >= 4 && data[0] == 'O' && data[1] == 'T' && data[2] == 'T' && data[3] == 'O';
    const std::string program(reinterpret_cast<const char*>(data.ptr()), data.size());
    const int file = writer.addStream(
        cff ? std::string("/Subtype/OpenType") : "/Length1 " + std::to_string(data.size()), program,
        PdfWriter::PackingData);

    // A subset is named by a tag of six capitals that tells its glyph set apart.
    Core::MD5MessageDigest digest;
    for (uint32_t glyph : font.glyphs) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(glyph >> 24),
                                  static_cast<uint8_t>(glyph >> 16),
                                  static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph)};
        digest.update(bytes, sizeof bytes);
    }
    uint8_t hash[16];
    digest.digest(hash);
    std::string name;
    for (int i = 0; i < 6; ++i) {
        name += static_cast<char>('A' + hash[i] % 26);
    }
    name += "+" + fontName(face.getPostScriptName());

    const double unit = 1000.0 / face.getUnitsPerEm();
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    for (uint32_t glyph : font.glyphs) {
        Fonts::GlyphExtents extents;
        if (face.getExtents(glyph, extents)) {
            xMin = std::min(xMin, extents.xMin * unit);
            yMin = std::min(yMin, extents.yMin * unit);
            xMax = std::max(xMax, extents.xMax * unit);
            yMax = std::max(yMax, extents.yMax * unit);
        }
    }
    std::string box = "[";
    for (double v : {xMin, yMin, xMax, yMax}) {
        PdfSyntax::appendNumberSpace(box, std::round(v), 0);
    }
    box += "]";
    const int descriptor = writer.addObject(
        "<</Type/FontDescriptor/FontName " + PdfSyntax::name(name) + "/Flags 4/FontBBox" + box +
        "/ItalicAngle " + (face.isItalic() ? "-12" : "0") + "/Ascent " +
        PdfSyntax::number(std::round(yMax), 0) + "/Descent " +
        PdfSyntax::number(std::round(yMin), 0) + "/CapHeight " +
        PdfSyntax::number(std::round(yMax), 0) + "/StemV " + (face.isBold() ? "120" : "80") +
        (cff ? "/FontFile3 " : "/FontFile2 ") + PdfSyntax::reference(file) + ">>");

    // Widths of consecutive glyph ids share one array.
    std::string widths = "[";
    uint32_t next = 0;
    bool run = false;
    for (uint32_t glyph : font.glyphs) {
        if (!run || glyph != next) {
            if (run) {
                widths += "]";
            }
            widths += std::to_string(glyph) + "[";
            run = true;
        } else {
            widths += ' ';
        }
        PdfSyntax::appendNumber(widths, widthOf(face, glyph), 2);
        next = glyph + 1;
    }
    widths += run ? "]]" : "]";
    const int descendant = writer.addObject(
        std::string("<</Type/Font/Subtype/") + (cff ? "CIDFontType0" : "CIDFontType2") +
        "/BaseFont " + PdfSyntax::name(name) +
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
        PdfSyntax::reference(descriptor) + "/W" + widths + (cff ? "" : "/CIDToGIDMap/Identity") +
        ">>");

    std::vector<std::pair<uint32_t, std::string>> mapped;
    for (const auto& entry : font.subsetter.getGlyphTexts()) {
        if (!entry.second.empty()) {
            mapped.emplace_back(entry.first, unicodeHex(entry.second));
        }
    }
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries per block.
    for (std::size_t start = 0; start < mapped.size(); start += 100) {
        const std::size_t end = std::min(mapped.size(), start + 100);
        cmap += std::to_string(end - start) + " beginbfchar\n";
        for (std::size_t i = start; i < end; ++i) {
            std::string code;
            appendGlyph(code, mapped[i].first);
            cmap += "<" + code + "> <" + mapped[i].second + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = writer.addStream("", cmap, PdfWriter::PackingData);

    writer.writeObject(font.object, "<</Type/Font/Subtype/Type0/BaseFont " + PdfSyntax::name(name) +
                                        "/Encoding/Identity-H/DescendantFonts[" +
                                        PdfSyntax::reference(descendant) + "]/ToUnicode " +
                                        PdfSyntax::reference(toUnicode) + ">>");
}

void PdfFonts::finish() {
    for (auto& entry : entries) {
        writeFont(*entry.second);
    }
    // The reserved numbers are now used up; with the map empty, another call to finish writes
    // nothing.
    entries.clear();
}

}  // namespace Devices
