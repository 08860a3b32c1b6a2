#include "drawing/render/IOutputContext.h"

namespace Drawing {

// Out of line so that the vtable has one home in the library.
IOutputContext::~IOutputContext() = default;

}  // namespace Drawing
