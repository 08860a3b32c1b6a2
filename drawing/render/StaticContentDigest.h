// StaticContentDigest: the identity of a variable-data page's static content, by which the page
// finds the static layer of an earlier page. Each graphics state is packed once, when the calls
// start drawing under it, and each call adds only its own arguments.
#ifndef DRAWING_STATICCONTENTDIGEST_H
#define DRAWING_STATICCONTENTDIGEST_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/OutputContextInstruction.h"
#include "drawing/render/StaticDigest.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Drawing {

/// The bytes of a page's static content: a record of every graphics state the calls were drawn
/// under, written when a call meets other state objects (or another transform) than the call
/// before it, and a record of each call's arguments. Beside what an instruction's own digest
/// holds, a state record holds what else changes the output: stroke width, dashes, caps, join
/// and miter limit, overprint and fill mode, the identity of gradients and image brushes, the
/// key, cell size and matrix of patterns, the exact values of CMYK colours and those of the other
/// spaces, and the text length a call asks for.
///
/// Brushes, strokes, colours and fonts are shared objects that change in place, so at the end of
/// the page every state record is packed again from its objects: when one no longer matches,
/// the page's content is not what its bytes say and `digest` reports it has no identity.
class DRAWING_API StaticContentDigest {
public:
    StaticContentDigest() = default;

    /// Starts a new page.
    void reset();
    /// Adds a call recorded as `instruction`. Throws as the instruction's `updateDigest` does,
    /// leaving the page as it was. Defined for the nine instruction classes.
    template <class T>
    void add(const T& instruction);
    /// True, with the 16 bytes of the page's identity in `out`, when every state record still
    /// matches the objects it was packed from; false when one of them changed since. Starts a
    /// new page either way.
    bool digest(std::uint8_t out[16]);
    /// The bytes of the page so far.
    std::size_t size() const { return bytes.size(); }

private:
    struct StateRecord {
        GraphicsState state;
        /// Where the packed state sits in `bytes`.
        std::size_t offset = 0;
        std::size_t length = 0;
        /// False when the objects are those of the record before, checked with it.
        bool checked = true;
    };

    /// Whether the state objects and transform are those of the last state record.
    bool continuesState(const GraphicsState& state) const;
    /// Packs `state` and adds its record.
    void addState(const GraphicsState& state);
    /// True when every state record of the page packs to the same bytes again.
    bool statesHold();

    StaticDigest bytes;
    /// The page's state records up to `stateCount`; those past it are kept for their storage.
    std::vector<StateRecord> states;
    std::size_t stateCount = 0;
    std::vector<std::uint8_t> scratch;
};

}  // namespace Drawing

#endif  // DRAWING_STATICCONTENTDIGEST_H
