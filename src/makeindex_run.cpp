#include "makeindex_run.h"

#include <cerrno>
#include <set>
#include <string_view>
#include <vector>

#include "cyrillic_utf8.h"
#include "file_conversion.h"
#include "files.h"
#include "index_scan.h"
#include "process.h"
#include "stop_requests.h"

namespace tavlon {

namespace {

bool has_extension(const std::string& path)
{
    const std::string name = name_of(path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0;
}

std::string without_extension(const std::string& path)
{
    return has_extension(path) ? path.substr(0, path.rfind('.')) : path;
}

// As makeindex: the name as given if it is a file, else with .idx added.
std::string index_path(const std::string& given)
{
    if (is_regular_file(given) || has_extension(given)) {
        return given;
    }
    return given + ".idx";
}

// A style named by a path that exists here is passed on made absolute, as
// the sorting program runs elsewhere; any other name it looks up itself.
std::string local_style(const std::string& given)
{
    for (const std::string& candidate : {given, given + ".ist"}) {
        if (is_regular_file(candidate)) {
            return absolute_path(candidate);
        }
    }
    return {};
}

// The work folder and the finished files not yet in place are removed
// however the run ends.
class Litter {
public:
    Litter() = default;
    Litter(const Litter&) = delete;
    Litter& operator=(const Litter&) = delete;
    ~Litter()
    {
        for (const std::string& file : files_) {
            (void)remove_file(file);
        }
        if (!folder_.empty()) {
            remove_folder(folder_);
        }
    }
    void set_folder(const std::string& folder) { folder_ = folder; }
    void add_file(const std::string& file) { files_.push_back(file); }
    void keep_files() { files_.clear(); }

private:
    std::string folder_;
    std::vector<std::string> files_;
};

IndexRun failure(IndexFailure kind, const std::string& file, int error = 0)
{
    IndexRun run;
    run.failure = kind;
    run.file = file;
    run.error = error;
    return run;
}

IndexRun failure_with_code(IndexFailure kind, const std::string& file, int code)
{
    IndexRun run = failure(kind, file);
    run.code = code;
    return run;
}

struct Scanned {
    long entries = 0;
    bool has_escapes = false;
};

IndexRun scan_inputs(const std::vector<std::string>& indexes, const std::string& keyword, Scanned& scanned)
{
    for (const std::string& index : indexes) {
        const OpenResult opened = open_input(index.c_str());
        if (opened.status != OpenStatus::ok) {
            return failure(IndexFailure::open_index, index, opened.error);
        }
        FileSource source(opened.fd);
        const IndexScan scan = scan_index(source, keyword);
        (void)close_file(opened.fd);  // read only: nothing to lose
        if (scan.error != 0) {
            return failure(IndexFailure::read_index, index, scan.error);
        }
        scanned.entries += static_cast<long>(scan.entries);
        scanned.has_escapes = scanned.has_escapes || scan.has_escapes;
    }
    return {};
}

// The keyword the styles set, the last one winning, as in the sorter.
std::string entry_keyword(const std::vector<std::string>& local_styles)
{
    std::string keyword = DEFAULT_KEYWORD;
    for (const std::string& style : local_styles) {
        std::string text;
        if (!style.empty() && read_small_file(style, text) == 0) {
            if (std::string set = style_keyword(text); !set.empty()) {
                keyword = set;
            }
        }
    }
    return keyword;
}

// Converts the user's file from into a new work file to. A failure names
// from when reading fails, and the output it is all for when writing does.
IndexRun convert_to_work_file(Conversion conversion, const std::string& from, const std::string& to,
                              const std::string& output)
{
    const OpenResult input = open_for_reading(from.c_str());
    if (input.status != OpenStatus::ok) {
        return failure(IndexFailure::open_index, from, input.error);
    }
    const OpenResult created = create_new_file(to.c_str());
    if (created.status != OpenStatus::ok) {
        (void)close_file(input.fd);
        return failure(IndexFailure::write_output, output, created.error);
    }
    const FileConversionResult result = convert_descriptors(conversion, input.fd, created.fd);
    if (result.failed == FileStep::read) {
        return failure(IndexFailure::read_index, from, result.error);
    }
    if (result.failed != FileStep::done) {
        return failure(IndexFailure::write_output, output, result.error);
    }
    return {};
}

// The same into a new file beside target, which is added to litter.
IndexRun convert_beside(Conversion conversion, const std::string& from, const std::string& target,
                        Litter& litter, std::string& made)
{
    int fd = -1;
    PathResult created = create_file_beside(target, fd);
    if (created.error != 0) {
        return failure(IndexFailure::write_output, target, created.error);
    }
    litter.add_file(created.path);
    const OpenResult input = open_for_reading(from.c_str());
    if (input.status != OpenStatus::ok) {
        (void)close_file(fd);
        return failure(IndexFailure::write_output, target, input.error);
    }
    const FileConversionResult result = convert_descriptors(conversion, input.fd, fd);
    if (result.failed != FileStep::done) {
        return failure(IndexFailure::write_output, target, result.error);
    }
    made = created.path;
    return {};
}

// A new work file holding text; a failure names the output it is all for.
IndexRun write_work_file(const std::string& path, std::string_view text, const std::string& target)
{
    const OpenResult created = create_new_file(path.c_str());
    if (created.status != OpenStatus::ok) {
        return failure(IndexFailure::write_output, target, created.error);
    }
    FileSink sink(created.fd);
    const int error = sink.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const int close_error = close_file(created.fd);
    if (error != 0 || close_error != 0) {
        return failure(IndexFailure::write_output, target, error != 0 ? error : close_error);
    }
    return {};
}

bool needs_document_log(const std::vector<std::string>& sorter_flags)
{
    for (std::size_t i = 0; i + 1 < sorter_flags.size(); ++i) {
        if (sorter_flags[i] == "-p") {
            const std::string& page = sorter_flags[i + 1];
            return page == "any" || page == "odd" || page == "even";
        }
    }
    return false;
}

// A name in the work folder not yet taken: the wanted one, so that the
// sorter's messages and log speak of the user's files, or a numbered one.
std::string work_name(const std::string& wanted, std::set<std::string>& taken)
{
    std::string name = wanted;
    for (int n = 2; !taken.insert(name).second; ++n) {
        name = std::to_string(n) + "-" + wanted;
    }
    return name;
}

IndexRun run_sorter(const std::vector<std::string>& arguments, const std::string& folder,
                    const std::string& missing_style)
{
    const ProgramRun sorter = run_program(arguments, folder);
    switch (sorter.status) {
    case ProgramStatus::not_found:
        return failure(IndexFailure::sorter_not_found, SORTER);
    case ProgramStatus::not_started:
        return failure(IndexFailure::sorter_not_started, SORTER, sorter.error);
    case ProgramStatus::killed:
        return failure_with_code(IndexFailure::sorter_killed, SORTER, sorter.exit_code);
    case ProgramStatus::exited:
        break;
    }
    if (sorter.exit_code != 0) {
        return failure_with_code(IndexFailure::sorter_failed, missing_style, sorter.exit_code);
    }
    return {};
}

bool failed(const IndexRun& run)
{
    return run.failure != IndexFailure::none;
}

// One run, step by step. The work folder and any finished file not yet in
// place go with the job however it ends.
class IndexJob {
public:
    explicit IndexJob(const IndexRequest& request);
    IndexRun run();

private:
    IndexRun steps();
    IndexRun refuse_writing_over_inputs();
    IndexRun scan();
    IndexRun prepare_work_folder();
    IndexRun pass_style(std::size_t i, std::set<std::string>& taken);
    IndexRun sort();
    IndexRun write_beside_outputs();
    IndexRun put_in_place();
    [[nodiscard]] std::string work_path(const std::string& name) const { return folder_ + "/" + name; }

    const IndexRequest& request_;
    std::vector<std::string> indexes_;
    std::string base_;  // the first index without its extension
    std::string output_;
    std::string log_;
    std::vector<std::string> local_styles_;  // made absolute; empty where not found here
    std::string missing_style_;              // the first style not found here
    Scanned scanned_;
    Litter litter_;
    std::string folder_;
    std::vector<std::string> arguments_;  // the sorter's command line
    std::string sorted_name_;
    std::string log_name_;
    std::string new_output_;  // the finished files beside their final names
    std::string new_log_;
};

IndexJob::IndexJob(const IndexRequest& request) : request_(request)
{
    for (const std::string& given : request.index_files) {
        indexes_.push_back(index_path(given));
    }
    base_ = without_extension(indexes_.front());
    output_ = request.output_file.empty() ? base_ + ".ind" : request.output_file;
    log_ = request.log_file.empty() ? base_ + ".ilg" : request.log_file;
    for (const std::string& style : request.style_files) {
        local_styles_.push_back(local_style(style));
        if (local_styles_.back().empty() && missing_style_.empty()) {
            missing_style_ = style;
        }
    }
}

IndexRun IndexJob::run()
{
    IndexRun run = steps();
    run.output_file = output_;
    return run;
}

// A request to stop is looked at before each step; once the files are
// being put in place the run finishes. A step that failed after the request,
// such as the sorter it was passed on to, failed because of it.
IndexRun IndexJob::steps()
{
    using Step = IndexRun (IndexJob::*)();
    for (const Step step : {&IndexJob::refuse_writing_over_inputs, &IndexJob::scan, &IndexJob::prepare_work_folder,
                            &IndexJob::sort, &IndexJob::write_beside_outputs, &IndexJob::put_in_place}) {
        if (const int signal = stop_requested(); signal != 0) {
            return failure_with_code(IndexFailure::stopped, {}, signal);
        }
        if (IndexRun run = (this->*step)(); failed(run)) {
            const int signal = stop_requested();
            return signal != 0 ? failure_with_code(IndexFailure::stopped, {}, signal) : run;
        }
    }
    return {};
}

IndexRun IndexJob::refuse_writing_over_inputs()
{
    for (const std::string& target : {output_, log_}) {
        for (const std::string& input : indexes_) {
            if (same_file(target, input)) {
                return failure(IndexFailure::output_is_input, target);
            }
        }
    }
    return {};
}

IndexRun IndexJob::scan()
{
    return scan_inputs(indexes_, entry_keyword(local_styles_), scanned_);
}

// The style, the indexes in UTF-8 under their own names, so that the
// sorter's messages and log speak of the user's files, and the sorter's
// command line to run there.
IndexRun IndexJob::prepare_work_folder()
{
    const PathResult made = make_folder_beside(output_);
    if (made.error != 0) {
        return failure(IndexFailure::write_output, output_, made.error);
    }
    folder_ = made.path;
    litter_.set_folder(folder_);
    std::set<std::string> taken;
    const std::string style_name = work_name("tavlon-russian.ist", taken);
    if (IndexRun run = write_work_file(work_path(style_name), RUSSIAN_STYLE, output_); failed(run)) {
        return run;
    }
    arguments_ = {SORTER};
    if (request_.quiet) {
        arguments_.emplace_back("-q");
    }
    arguments_.insert(arguments_.end(), request_.sorter_flags.begin(), request_.sorter_flags.end());
    arguments_.insert(arguments_.end(), {"-s", style_name});
    for (std::size_t i = 0; i < request_.style_files.size(); ++i) {
        if (IndexRun run = pass_style(i, taken); failed(run)) {
            return run;
        }
    }
    sorted_name_ = work_name(name_of(output_), taken);
    log_name_ = work_name(name_of(log_), taken);
    arguments_.insert(arguments_.end(), {"-o", sorted_name_, "-t", log_name_, "--"});

    const Conversion to_sorter = scanned_.has_escapes ? Conversion::escapes_to_utf8 : Conversion::copy;
    for (const std::string& index : indexes_) {
        const std::string name = work_name(name_of(index), taken);
        if (IndexRun run = convert_to_work_file(to_sorter, index, work_path(name), output_); failed(run)) {
            return run;
        }
        arguments_.push_back(name);
    }
    // -p any, odd or even: the sorter reads the document's last page from
    // its LaTeX log, which it looks for beside the first index.
    if (needs_document_log(request_.sorter_flags)) {
        const std::string first_index = arguments_[arguments_.size() - indexes_.size()];
        const std::string work_log = work_path(without_extension(first_index) + ".log");
        return convert_to_work_file(Conversion::copy, base_ + ".log", work_log, output_);
    }
    return {};
}

// The i-th style onto the sorter's command line. For an escaped index, a
// style here in an 8-bit encoding goes as a work copy with its bytes from
// 80 up hidden from the sorter (see hide_8bit_bytes). A style the
// sorter looks up itself is one of TeX's, which keep to ASCII; one that
// cannot be read is the sorter's to report.
IndexRun IndexJob::pass_style(std::size_t i, std::set<std::string>& taken)
{
    const std::string& local = local_styles_[i];
    std::string text;
    std::string hidden;
    if (!local.empty() && scanned_.has_escapes && read_small_file(local, text) == 0) {
        hidden = hide_8bit_bytes(text);
    }
    if (hidden == text) {
        arguments_.insert(arguments_.end(), {"-s", local.empty() ? request_.style_files[i] : local});
        return {};
    }
    const std::string copy = work_name(name_of(local), taken);
    if (IndexRun run = write_work_file(work_path(copy), hidden, output_); failed(run)) {
        return run;
    }
    arguments_.insert(arguments_.end(), {"-s", copy});
    return {};
}

// Runs the sorter and checks in its log that it took every entry.
IndexRun IndexJob::sort()
{
    if (IndexRun run = run_sorter(arguments_, folder_, missing_style_); failed(run)) {
        return run;
    }
    std::string log_text;
    (void)read_small_file(work_path(log_name_), log_text);  // no log: no count, a failure below
    const long accepted = accepted_entries(log_text);
    if (accepted < scanned_.entries) {
        IndexRun run = failure(IndexFailure::entries_lost, indexes_.front());
        run.expected = scanned_.entries;
        run.accepted = accepted;
        return run;
    }
    return {};
}

// The sorted index back in the document's form and the log, each written
// beside its final name.
IndexRun IndexJob::write_beside_outputs()
{
    const Conversion from_sorter = scanned_.has_escapes ? Conversion::utf8_to_escapes : Conversion::copy;
    if (IndexRun run = convert_beside(from_sorter, work_path(sorted_name_), output_, litter_, new_output_);
        failed(run)) {
        return run;
    }
    return convert_beside(Conversion::copy, work_path(log_name_), log_, litter_, new_log_);
}

// Both renamed into place.
IndexRun IndexJob::put_in_place()
{
    if (const int error = replace_file(new_output_, output_); error != 0) {
        return failure(IndexFailure::write_output, output_, error);
    }
    if (const int error = replace_file(new_log_, log_); error != 0) {
        return failure(IndexFailure::write_output, log_, error);
    }
    litter_.keep_files();
    return {};
}

}  // namespace

IndexRun make_russian_index(const IndexRequest& request)
{
    const StopRequests stop_requests;  // outlives the job, whose end removes its work files
    IndexJob job(request);
    return job.run();
}

}  // namespace tavlon
