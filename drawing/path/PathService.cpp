// The hit-testing interface; its destructor is defined here so the class has one home.
#include "drawing/path/PathService.h"

namespace Drawing {

PathService::~PathService() = default;

}  // namespace Drawing
