// InstructionPool: the recorded instructions of a render context's earlier pages, refilled by
// later pages so that recording a page allocates nothing once a page of its size was recorded.
#ifndef DRAWING_INSTRUCTIONPOOL_H
#define DRAWING_INSTRUCTIONPOOL_H

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/OutputContextInstruction.h"

#include <cstddef>

namespace Drawing {

/// The pool list of each instruction class.
template <class T>
struct InstructionKind;
template <>
struct InstructionKind<LineInstruction> {
    static constexpr int kIndex = 0;
};
template <>
struct InstructionKind<RectInstruction> {
    static constexpr int kIndex = 1;
};
template <>
struct InstructionKind<EllipseInstruction> {
    static constexpr int kIndex = 2;
};
template <>
struct InstructionKind<PathInstruction> {
    static constexpr int kIndex = 3;
};
template <>
struct InstructionKind<TextInstruction> {
    static constexpr int kIndex = 4;
};
template <>
struct InstructionKind<ImageInstruction> {
    static constexpr int kIndex = 5;
};
template <>
struct InstructionKind<Object3DInstruction> {
    static constexpr int kIndex = 6;
};
template <>
struct InstructionKind<MediaObjectInstruction> {
    static constexpr int kIndex = 7;
};
template <>
struct InstructionKind<DocumentFragmentInstruction> {
    static constexpr int kIndex = 8;
};

/// One list of instructions per class. `take` hands out the next instruction that nobody but
/// the pool holds, with its state refilled, or a new one. A copy starts empty: the instructions
/// stay with the pool they came from.
class InstructionPool {
public:
    InstructionPool() = default;
    InstructionPool(const InstructionPool&) {}
    InstructionPool& operator=(const InstructionPool&) { return *this; }

    /// Makes every instruction handed out so far available again, once nothing else holds it.
    /// The paths, images, objects and fragments of the instructions nobody else holds are let
    /// go, so that a pool never keeps a page's pictures alive.
    void rewind() {
        for (Slots& slots : pools) {
            slots.next = 0;
        }
        release<PathInstruction>([](PathInstruction& i) { i.path = nullptr; });
        release<ImageInstruction>([](ImageInstruction& i) { i.image = nullptr; });
        release<Object3DInstruction>([](Object3DInstruction& i) { i.object = nullptr; });
        release<MediaObjectInstruction>([](MediaObjectInstruction& i) { i.object = nullptr; });
        release<DocumentFragmentInstruction>(
            [](DocumentFragmentInstruction& i) { i.fragment = nullptr; });
    }

    /// An instruction of class `T` whose state equals `state`, held by the pool until the next
    /// `rewind`; its own fields are left as they were and must all be set by the caller.
    template <class T>
    T& take(const GraphicsState& state) {
        Slots& slots = pools[InstructionKind<T>::kIndex];
        if (slots.next < slots.items.size()) {
            Core::SmartPtr<OutputContextInstruction>& slot = slots.items[slots.next++];
            // Held elsewhere too (a list that was not emptied, a caller): left to its holders.
            if (slot->getRefCount() == 1) {
                assignState(slot->state, state);
            } else {
                slot = new T(state);
            }
            return static_cast<T&>(*slot);
        }
        T* made = new T(state);
        slots.items.push_back(Core::SmartPtr<OutputContextInstruction>(made));
        ++slots.next;
        return *made;
    }

private:
    template <class T, class Clear>
    void release(Clear clear) {
        for (Core::SmartPtr<OutputContextInstruction>& item :
             pools[InstructionKind<T>::kIndex].items) {
            if (item->getRefCount() == 1) {
                clear(static_cast<T&>(*item));
            }
        }
    }

    struct Slots {
        Core::Vector<Core::SmartPtr<OutputContextInstruction>> items;
        std::size_t next = 0;
    };

    Slots pools[9];
};

}  // namespace Drawing

#endif  // DRAWING_INSTRUCTIONPOOL_H
