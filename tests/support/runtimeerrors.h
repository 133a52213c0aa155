// The run-time error a piece of code raises, for tests of any layer (header only: the platform's tests
// link no other support).
#pragma once

#include "platform/runtime.h"

#include <functional>

namespace testing {

// The number of the run-time error the code raises, 0 for none.
inline int errorOf(const std::function<void()>& code) {
    try {
        code();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace testing
