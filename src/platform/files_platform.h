// What files_common.cpp needs of each platform's file layer.
#pragma once

#include <string>

namespace tavlon {

[[nodiscard]] long process_id();

// Whether the file at path, made by process pid, is a regular file of this
// user's that the process can no longer remove: it is gone, and the file
// has not changed for an hour.
[[nodiscard]] bool is_abandoned(const std::string& path, long pid);

}  // namespace tavlon
