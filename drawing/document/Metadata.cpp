#include "drawing/document/Metadata.h"

namespace Drawing {

// Out of line so that each class has one home for its virtual table.
Metadata::~Metadata() = default;
MetaDTNavigationObject::~MetaDTNavigationObject() = default;
MetaDTActiveObject::~MetaDTActiveObject() = default;
MetaUsageRightsWatermark::~MetaUsageRightsWatermark() = default;
MetaDocumentPart::~MetaDocumentPart() = default;

}  // namespace Drawing
