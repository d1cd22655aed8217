// What a test may take for granted of the machine it runs on.
#pragma once

namespace tavlon {

// In CI, where everything a test needs must be installed and permitted.
[[nodiscard]] bool in_ci();

}  // namespace tavlon
