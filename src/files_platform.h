// What files_common.cpp needs of each platform's file layer.
#pragma once

#include <string>

namespace tavlon {

[[nodiscard]] long process_id();

}  // namespace tavlon
