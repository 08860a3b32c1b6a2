// Symbol visibility of the drawing library's public classes.
#ifndef DRAWING_EXPORT_H
#define DRAWING_EXPORT_H

#include "core/Export.h"

#define DRAWING_API CORE_API

#endif  // DRAWING_EXPORT_H
