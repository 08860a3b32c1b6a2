// SpotColorMap: the table of named spot inks and their tint functions, read from the text
// resource "SpotColors.txt" once per process (see SpotColorMapper).
#ifndef DRAWING_SPOTCOLORMAP_H
#define DRAWING_SPOTCOLORMAP_H

#include "core/ByteArray.h"
#include "core/CacheSingleton.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/SpotColorFunction.h"

#include <map>

namespace Drawing {

/// Ink names in upper case mapped to their functions. Lines of the table text:
/// "#" in the first column starts a comment; other lines are trimmed, blank ones skipped;
/// "name=function" splits at the first "=", the name upper-cased but not trimmed; a line
/// without "=" or whose function does not parse is skipped; a later line for a name wins.
class DRAWING_API SpotColorMap : public Core::ICacheableObject {
public:
    using Functions = std::map<Core::String, Core::SmartPtr<SpotColorFunction>>;

    SpotColorMap();
    ~SpotColorMap() override;
    SpotColorMap(const SpotColorMap&) = delete;
    SpotColorMap& operator=(const SpotColorMap&) = delete;

    /// Reads the resource "SpotColors.txt" into the table; invalid UTF-8 is decoded as far as it
    /// goes. A copy in the resource folder that cannot be read, or that holds no entry, is
    /// replaced by the built-in table with a warning naming the reason. Never throws.
    void cache() override;
    /// Adds the lines of UTF-8 table text, replacing entries of names already present.
    void loadFromBytes(const Core::ByteArray& utf8);
    /// Adds the lines of table text, replacing entries of names already present.
    void loadFromText(const Core::String& text);

    /// The function stored under `upperName` (already upper-cased), or null.
    Core::SmartPtr<SpotColorFunction> getFunction(const Core::String& upperName) const;
    const Functions& getFunctions() const { return functions; }
    /// How many times `cache` has read the resource into this map.
    int getCacheCount() const { return cacheCount; }

private:
    void loadBuiltinTable();

    Functions functions;
    int cacheCount;
};

}  // namespace Drawing

#endif  // DRAWING_SPOTCOLORMAP_H
