// A request from outside to give a long run up, which the engine's long
// loops ask now and then.
#pragma once

#include <cstddef>

namespace tavlon::engine {

// True: give up. Null: never asked.
using StopCheck = bool (*)();

// Whether to give up at a loop's round: asked every so many rounds, so
// that asking costs nothing beside the work.
[[nodiscard]] inline bool stop_at(StopCheck check, std::size_t round)
{
    constexpr std::size_t ROUNDS_BETWEEN = 1 << 16;
    return check != nullptr && round % ROUNDS_BETWEEN == 0 && check();
}

}  // namespace tavlon::engine
