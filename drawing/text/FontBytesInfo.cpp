/*
 * Builds the ID of an embedded font record by streaming four of its fields through one format.
 */
#include "drawing/text/FontBytesInfo.h"

#include "core/StringFormatStream.h"

namespace Drawing {

FontBytesInfo::~FontBytesInfo() = default;

Core::String FontBytesInfo::getID() const {
    return (Core::StringFormatStream("{0}{1}{2}{3}")
            << postScriptName << metrics[0] << metrics[1] << fontIndex)
        .getString();
}

}  // namespace Drawing
