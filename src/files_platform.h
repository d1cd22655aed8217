// What files_common.cpp needs of each platform's file layer.
#pragma once

#include <string>

namespace tavlon {

[[nodiscard]] long process_id();

// Makes a folder only its owner may enter; returns 0 or the errno.
[[nodiscard]] int make_folder(const std::string& path);

}  // namespace tavlon
