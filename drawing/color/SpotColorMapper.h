// SpotColorMapper: looks spot inks up by name in the process-wide table, which is read from
// the resource "SpotColors.txt" on the first lookup and kept for the life of the process.
#ifndef DRAWING_SPOTCOLORMAPPER_H
#define DRAWING_SPOTCOLORMAPPER_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/color/SpotColorMap.h"

namespace Drawing {

class DRAWING_API SpotColorMapper {
public:
    /// The table's function for `name`, matched in upper case and untrimmed, or null. The
    /// object is the one the table holds: callers share it and never change it. Safe from
    /// any thread; the first call builds the table.
    static Core::SmartPtr<SpotColorFunction> getFunction(const Core::String& name);
    /// The process-wide table, built first if need be.
    static Core::SmartPtr<const SpotColorMap> getMap();
};

}  // namespace Drawing

#endif  // DRAWING_SPOTCOLORMAPPER_H
