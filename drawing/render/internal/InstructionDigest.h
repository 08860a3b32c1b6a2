// The render context's road into an instruction's digest bytes, for its page digest.
#ifndef DRAWING_RENDER_INTERNAL_INSTRUCTIONDIGEST_H
#define DRAWING_RENDER_INTERNAL_INSTRUCTIONDIGEST_H

#include "drawing/render/StateDigestMemo.h"
#include "drawing/render/StaticDigest.h"

namespace Drawing {
namespace internal {

/// Adds to `digest` exactly the bytes that `instruction.updateDigest` adds to an MD5 digest,
/// and throws as that does, leaving `digest` as it was; the state's bytes come from `memo`
/// while it holds them. Defined for the nine instruction classes.
template <class T>
void updateStaticDigest(StaticDigest& digest, StateDigestMemo& memo, const T& instruction);

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_RENDER_INTERNAL_INSTRUCTIONDIGEST_H
