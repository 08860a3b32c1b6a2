// ReleaseQueue: releases objects one after another instead of one inside another. A fragment
// releases the fragments it places and the pattern cells its brushes hold, and they release
// theirs: a chain of any length would otherwise take a level of the stack per link.
#ifndef DEVICES_RELEASEQUEUE_H
#define DEVICES_RELEASEQUEUE_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "drawing/render/GraphicsState.h"

#include <set>
#include <utility>
#include <vector>

namespace Devices {
namespace Internal {

class ReleaseQueue {
public:
    /// Drops what a fragment holds that may hold other fragments: the ones it places, and the
    /// brushes of its state (a pattern brush holds its cell). Each is released at once, or,
    /// while a release is under way on this thread, after it, by the loop of the outermost
    /// call.
    template <class T>
    static void releaseFragment(std::vector<Core::SmartPtr<T>>& placed,
                                Drawing::GraphicsState& state) {
        Queue& queue = instance();
        // The queue takes a reference before each holder lets go, so nothing dies in here.
        for (const Core::SmartPtr<T>& fragment : placed) {
            queue.pending.push_back(Core::SmartPtr<Core::Object>(fragment));
        }
        placed.clear();
        takeBrushes(queue, state);
        drain(queue);
    }

    /// Drops the brushes of the states of `fragments` (the live fragments of one output, which
    /// their destructors take out of it), for the page device to call when it goes: a brush
    /// whose cell holds the fragment that holds the brush, directly or through placements,
    /// would otherwise keep them all alive. `stateOf` gives a fragment's state.
    template <class T, class StateOf>
    static void releaseStates(const std::set<T*>& fragments, StateOf stateOf) {
        Queue& queue = instance();
        for (T* fragment : fragments) {
            takeBrushes(queue, stateOf(*fragment));
        }
        drain(queue);
    }

private:
    struct Queue {
        std::vector<Core::SmartPtr<Core::Object>> pending;
        bool draining = false;
    };

    static Queue& instance() {
        thread_local Queue queue;
        return queue;
    }

    // The queue takes a reference before the state lets go, so nothing dies in here.
    static void takeBrushes(Queue& queue, Drawing::GraphicsState& state) {
        queue.pending.push_back(Core::SmartPtr<Core::Object>(state.fill));
        state.fill = nullptr;
        queue.pending.push_back(Core::SmartPtr<Core::Object>(state.stroke));
        state.stroke = nullptr;
    }

    static void drain(Queue& queue) {
        if (queue.draining) {
            return;
        }
        queue.draining = true;
        while (!queue.pending.empty()) {
            Core::SmartPtr<Core::Object> next = std::move(queue.pending.back());
            queue.pending.pop_back();
            next = nullptr;
        }
        queue.draining = false;
    }
};

}  // namespace Internal
}  // namespace Devices

#endif  // DEVICES_RELEASEQUEUE_H
