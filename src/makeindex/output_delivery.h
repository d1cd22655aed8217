// Putting tavlon-makeindex's finished files where the user wants them:
// regular files replaced whole by renaming, devices and pipes written where
// they stand, and nothing old lost on a failure part-way. Files with other
// hard links, and files in a folder the user may not write in, are written
// over where they stand, as makeindex writes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tavlon {

// Files of the run not (yet) in place are removed however the run ends.
class Litter {
public:
    Litter() = default;
    Litter(const Litter&) = delete;
    Litter& operator=(const Litter&) = delete;
    ~Litter();
    void add_file(const std::string& file) { files_.push_back(file); }
    void keep_files() { files_.clear(); }

private:
    std::vector<std::string> files_;
};

// One finished file on its way to where the user wants it.
struct Delivery {
    std::string shown;  // the name the user gave
    OutputTarget target;
    bool standard_output;  // written to this process's standard output, where it stands
    std::string text;
    std::string made = {};  // the finished file beside its target, to rename
    // Set by stage: written over where it stands, so not in one step,
    // because no file could be made in its folder to rename.
    bool folder_closed = false;
    bool staged = false;
    // Where set, text is written as it makes it, a piece of whole
    // characters at a time (appended to its second argument): a large
    // index is never held whole in two forms.
    std::function<void(std::string_view, std::string&)> encode = {};
};

struct DeliveryFailure {
    int error;          // 0: all delivered; else the errno of the failure
    std::string shown;  // the file it concerns, or the folder that refused a new file
    bool stopped;       // a request to stop came before anything was put in place
};

// The first half of delivering one file: it is written beside its target,
// or found to go where it stands. A caller may stage one file first to
// learn how it will go (folder_closed) before it finishes another's text.
[[nodiscard]] DeliveryFailure stage(Delivery& delivery, Litter& litter);

// Every file is staged before any is put in place, so that a failure
// leaves each old one as it was; devices and pipes, which cannot be taken
// back, are written just before the renames.
[[nodiscard]] DeliveryFailure deliver(std::vector<Delivery>& deliveries, Litter& litter);

}  // namespace tavlon
