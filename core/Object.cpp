#include "core/Object.h"

namespace Core {

Object::~Object() = default;

void Object::Release() const {
    if (process) {
        return;
    }
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const_cast<Object*>(this)->OnFinalRelease();
    }
}

void Object::OnFinalRelease() { delete this; }

}  // namespace Core
