// The colour tests check which class a failure names, since devices log and report that name.
#ifndef DRAWING_TESTS_COLOR_THROWNSOURCE_H
#define DRAWING_TESTS_COLOR_THROWNSOURCE_H

#include "core/Exception.h"

#include <functional>
#include <string>

namespace ColorTesting {

/// The source name of the `E` that `call` throws, or a note of what happened instead.
template <class E>
std::string thrownSource(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.getSourceName().toUTF8();
    } catch (...) {
        return "another exception";
    }
    return "no exception";
}

}  // namespace ColorTesting

#endif  // DRAWING_TESTS_COLOR_THROWNSOURCE_H
