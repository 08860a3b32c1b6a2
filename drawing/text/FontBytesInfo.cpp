#include "drawing/text/FontBytesInfo.h"

#include "core/StringFormatStream.h"

namespace Drawing {

FontBytesInfo::~FontBytesInfo() = default;

Core::String FontBytesInfo::getID() const {
    // The format's fourth placeholder has no argument, so the formatter writes nothing for it.
    Core::String id =
        (Core::StringFormatStream("{0}{1}{2}{3}") << postScriptName << metrics[0] << metrics[1])
            .getString();
    id += (Core::StringFormatStream("{0}") << fontIndex).getString();
    return id;
}

}  // namespace Drawing
