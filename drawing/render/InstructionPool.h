// InstructionPool: the recorded instructions of a render context's earlier pages, refilled by
// later pages so that recording a page allocates nothing once a page of its size was recorded.
#ifndef DRAWING_INSTRUCTIONPOOL_H
#define DRAWING_INSTRUCTIONPOOL_H

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/OutputContextInstruction.h"

#include <cstddef>
#include <typeinfo>
#include <utility>
#include <vector>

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

/// The instructions given back, which `take` refills: the last list given back, in its order,
/// and one list per class of those set aside. Instructions move between the pool and the
/// render context's lists without a reference count changed; the pool holds only those given
/// back. A copy starts empty: the instructions stay with the pool they came from.
class InstructionPool {
public:
    InstructionPool() = default;
    InstructionPool(const InstructionPool&) {}
    InstructionPool& operator=(const InstructionPool&) { return *this; }

    /// An instruction of class `T` whose state equals `state`: one given back that nobody else
    /// holds, refilled, or a new one. Its own fields are left as they were and must all be set
    /// by the caller.
    template <class T>
    Core::SmartPtr<OutputContextInstruction> take(const GraphicsState& state) {
        // A page that repeats the last one finds each of its instructions next in line.
        if (next < queue.size() && isOf<T>(queue.begin()[next])) {
            Core::SmartPtr<OutputContextInstruction> item = std::move(queue.begin()[next++]);
            if (item->getRefCount() == 1) {
                return refilled(std::move(item), state);
            }
        }
        std::vector<Core::SmartPtr<OutputContextInstruction>>& aside =
            pools[InstructionKind<T>::kIndex];
        while (!aside.empty()) {
            Core::SmartPtr<OutputContextInstruction> item = std::move(aside.back());
            aside.pop_back();
            if (item->getRefCount() == 1) {
                return refilled(std::move(item), state);
            }
        }
        while (next < queue.size()) {
            Core::SmartPtr<OutputContextInstruction> item = std::move(queue.begin()[next++]);
            if (item.isNull()) {
                continue;
            }
            if (isOf<T>(item)) {
                if (item->getRefCount() == 1) {
                    return refilled(std::move(item), state);
                }
                continue;
            }
            setAside(std::move(item));
        }
        return Core::SmartPtr<OutputContextInstruction>(new T(state));
    }

    /// Takes back every instruction of `list`, which is left empty; `take` hands them out again
    /// in the list's order. Those of the list given back before that were not taken again are
    /// set aside and, when nobody else holds them, let go of their path, image, object or
    /// fragment: a pool keeps the pictures of a page at most until the next list comes back.
    void giveBack(Core::Vector<Core::SmartPtr<OutputContextInstruction>>& list) {
        while (next < queue.size()) {
            setAside(std::move(queue.begin()[next++]));
        }
        queue.clear();
        next = 0;
        // The list keeps the storage of the queue.
        std::swap(queue, list);
    }
    /// Takes back one instruction, setting it aside at once.
    void giveBack(Core::SmartPtr<OutputContextInstruction>&& instruction) {
        setAside(std::move(instruction));
    }

private:
    // By the exact class only: an instruction of another class, derived from one of the nine,
    // is not refilled as one of them. The type_info objects are compared by address: each class
    // of this library has one, and a miss only leaves the instruction unpooled.
    static int kindOf(const OutputContextInstruction& item) {
        const std::type_info& type = typeid(item);
        if (&type == &typeid(TextInstruction)) {
            return InstructionKind<TextInstruction>::kIndex;
        }
        if (&type == &typeid(LineInstruction)) {
            return InstructionKind<LineInstruction>::kIndex;
        }
        if (&type == &typeid(RectInstruction)) {
            return InstructionKind<RectInstruction>::kIndex;
        }
        if (&type == &typeid(EllipseInstruction)) {
            return InstructionKind<EllipseInstruction>::kIndex;
        }
        if (&type == &typeid(PathInstruction)) {
            return InstructionKind<PathInstruction>::kIndex;
        }
        if (&type == &typeid(ImageInstruction)) {
            return InstructionKind<ImageInstruction>::kIndex;
        }
        if (&type == &typeid(Object3DInstruction)) {
            return InstructionKind<Object3DInstruction>::kIndex;
        }
        if (&type == &typeid(MediaObjectInstruction)) {
            return InstructionKind<MediaObjectInstruction>::kIndex;
        }
        if (&type == &typeid(DocumentFragmentInstruction)) {
            return InstructionKind<DocumentFragmentInstruction>::kIndex;
        }
        return -1;
    }

    template <class T>
    static bool isOf(const Core::SmartPtr<OutputContextInstruction>& item) {
        const OutputContextInstruction* object = item.get();
        return object != nullptr && &typeid(*object) == &typeid(T);
    }

    static Core::SmartPtr<OutputContextInstruction> refilled(
        Core::SmartPtr<OutputContextInstruction>&& item, const GraphicsState& state) {
        assignState(item->state, state);
        return std::move(item);
    }

    void setAside(Core::SmartPtr<OutputContextInstruction>&& instruction) {
        OutputContextInstruction* item = instruction.get();
        if (item == nullptr) {
            return;
        }
        const int kind = kindOf(*item);
        if (kind < 0) {
            return;
        }
        if (item->getRefCount() == 1) {
            release(kind, *item);
        }
        pools[kind].push_back(std::move(instruction));
    }

    static void release(int kind, OutputContextInstruction& item) {
        switch (kind) {
            case InstructionKind<PathInstruction>::kIndex:
                static_cast<PathInstruction&>(item).path = nullptr;
                break;
            case InstructionKind<ImageInstruction>::kIndex:
                static_cast<ImageInstruction&>(item).image = nullptr;
                break;
            case InstructionKind<Object3DInstruction>::kIndex:
                static_cast<Object3DInstruction&>(item).object = nullptr;
                break;
            case InstructionKind<MediaObjectInstruction>::kIndex:
                static_cast<MediaObjectInstruction&>(item).object = nullptr;
                break;
            case InstructionKind<DocumentFragmentInstruction>::kIndex:
                static_cast<DocumentFragmentInstruction&>(item).fragment = nullptr;
                break;
            default: break;
        }
    }

    /// The list given back last, taken from `next` on.
    Core::Vector<Core::SmartPtr<OutputContextInstruction>> queue;
    std::size_t next = 0;
    /// Those set aside, by class.
    std::vector<Core::SmartPtr<OutputContextInstruction>> pools[9];
};

}  // namespace Drawing

#endif  // DRAWING_INSTRUCTIONPOOL_H
