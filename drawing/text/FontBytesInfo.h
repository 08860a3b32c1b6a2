// FontBytesInfo: the data of an embedded font program, carried between the font code that
// reads a face and the output devices that embed it. This library only copies and names it.
#ifndef DRAWING_FONTBYTESINFO_H
#define DRAWING_FONTBYTESINFO_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"

#include <array>
#include <cstdint>
#include <map>

namespace Drawing {

/// One embedded font program and what an embedder keeps about it. Every field is public and
/// filled by the font code; a new record holds zeros, empty strings and empty containers.
/// Copies share the objects of `glyphMap`.
struct DRAWING_API FontBytesInfo : public Core::Object {
    /// Number of glyphs in the font program.
    int32_t glyphCount = 0;
    /// Index of the face within its font file (a collection holds several); last part of the ID.
    int32_t fontIndex = 0;
    /// The font program itself.
    Core::ByteArray fontBytes;
    /// PostScript name of the face; first part of the ID.
    Core::String postScriptName;
    /// Eight font-wide metrics in font units, in the order the font code writes them; the
    /// first two also take part in the ID.
    std::array<int32_t, 8> metrics{};
    /// Advance width of each of the 256 single-byte codes.
    std::array<int32_t, 256> widths{};
    /// Descriptor flags of the face (fixed pitch, serif, symbolic and so on).
    int32_t flags = 0;
    /// Glyphs by name, as the font code shares them; ordered by `String::compare`.
    std::map<Core::String, Core::SmartPtr<Core::Object>> glyphMap;
    /// First and last single-byte code used.
    int32_t firstChar = 0;
    int32_t lastChar = 0;
    /// Glyph name of each of the 256 single-byte codes.
    std::array<Core::String, 256> glyphNames;
    /// Name of the encoding the single-byte codes follow.
    Core::String encodingName;

    FontBytesInfo() = default;
    FontBytesInfo(const FontBytesInfo&) = default;
    FontBytesInfo& operator=(const FontBytesInfo&) = default;
    ~FontBytesInfo() override;

    /// `postScriptName`, `metrics[0]`, `metrics[1]` and `fontIndex` written one after the other
    /// in decimal, without separators.
    virtual Core::String getID() const;
};

}  // namespace Drawing

#endif  // DRAWING_FONTBYTESINFO_H
