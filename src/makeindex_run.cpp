#include "makeindex_run.h"

#include <cerrno>
#include <set>
#include <vector>

#include "file_conversion.h"
#include "files.h"
#include "index_scan.h"
#include "process.h"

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

// Converts the file at from into a new file at to; the failure names file.
IndexRun convert_to_new_file(Conversion conversion, const std::string& from, const std::string& to,
                             const std::string& file)
{
    const OpenResult input = open_for_reading(from.c_str());
    if (input.status != OpenStatus::ok) {
        return failure(IndexFailure::read_index, file, input.error);
    }
    const OpenResult output = create_new_file(to.c_str());
    if (output.status != OpenStatus::ok) {
        (void)close_file(input.fd);
        return failure(IndexFailure::write_output, file, output.error);
    }
    const FileConversionResult result = convert_descriptors(conversion, input.fd, output.fd);
    if (result.failed == FileStep::read) {
        return failure(IndexFailure::read_index, file, result.error);
    }
    if (result.failed != FileStep::done) {
        return failure(IndexFailure::write_output, file, result.error);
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

IndexRun write_style(const std::string& path, const std::string& target)
{
    const OpenResult created = create_new_file(path.c_str());
    if (created.status != OpenStatus::ok) {
        return failure(IndexFailure::write_output, target, created.error);
    }
    FileSink sink(created.fd);
    const int error = sink.write(reinterpret_cast<const unsigned char*>(RUSSIAN_STYLE), sizeof RUSSIAN_STYLE - 1);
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
                    const std::vector<std::string>& missing_styles)
{
    const ProgramRun sorter = run_program(arguments, folder);
    switch (sorter.status) {
    case ProgramStatus::not_found:
        return failure(IndexFailure::sorter_not_found, SORTER);
    case ProgramStatus::not_started:
        return failure(IndexFailure::sorter_not_started, SORTER, sorter.error);
    case ProgramStatus::killed: {
        IndexRun run = failure(IndexFailure::sorter_killed, SORTER);
        run.code = sorter.exit_code;
        return run;
    }
    case ProgramStatus::exited:
        break;
    }
    if (sorter.exit_code != 0) {
        IndexRun run = failure(IndexFailure::sorter_failed, missing_styles.empty() ? "" : missing_styles[0]);
        run.code = sorter.exit_code;
        return run;
    }
    return {};
}

}  // namespace

IndexRun make_russian_index(const IndexRequest& request)
{
    std::vector<std::string> indexes;
    for (const std::string& given : request.index_files) {
        indexes.push_back(index_path(given));
    }
    const std::string base = without_extension(indexes.front());
    const std::string output = request.output_file.empty() ? base + ".ind" : request.output_file;
    const std::string log = request.log_file.empty() ? base + ".ilg" : request.log_file;

    std::vector<std::string> local_styles;
    std::vector<std::string> missing_styles;
    for (const std::string& style : request.style_files) {
        local_styles.push_back(local_style(style));
        if (local_styles.back().empty()) {
            missing_styles.push_back(style);
        }
    }
    for (const std::string& target : {output, log}) {
        for (const std::string& input : indexes) {
            if (same_file(target, input)) {
                return failure(IndexFailure::output_is_input, target);
            }
        }
    }

    Scanned scanned;
    if (IndexRun run = scan_inputs(indexes, entry_keyword(local_styles), scanned);
        run.failure != IndexFailure::none) {
        return run;
    }
    const Conversion to_sorter = scanned.has_escapes ? Conversion::escapes_to_utf8 : Conversion::copy;
    const Conversion from_sorter = scanned.has_escapes ? Conversion::utf8_to_escapes : Conversion::copy;

    Litter litter;
    const PathResult folder = make_folder_beside(output);
    if (folder.error != 0) {
        return failure(IndexFailure::write_output, output, folder.error);
    }
    litter.set_folder(folder.path);
    std::set<std::string> taken;
    const std::string style_name = work_name("tavlon-russian.ist", taken);
    if (IndexRun run = write_style(folder.path + "/" + style_name, output); run.failure != IndexFailure::none) {
        return run;
    }
    std::vector<std::string> arguments{SORTER};
    if (request.quiet) {
        arguments.emplace_back("-q");
    }
    arguments.insert(arguments.end(), request.sorter_flags.begin(), request.sorter_flags.end());
    arguments.insert(arguments.end(), {"-s", style_name});
    for (std::size_t i = 0; i < request.style_files.size(); ++i) {
        const std::string& style = local_styles[i].empty() ? request.style_files[i] : local_styles[i];
        arguments.insert(arguments.end(), {"-s", style});
    }
    const std::string sorted_name = work_name(name_of(output), taken);
    const std::string log_name = work_name(name_of(log), taken);
    arguments.insert(arguments.end(), {"-o", sorted_name, "-t", log_name, "--"});
    const std::size_t first_index = arguments.size();
    for (const std::string& index : indexes) {
        const std::string name = work_name(name_of(index), taken);
        if (IndexRun run = convert_to_new_file(to_sorter, index, folder.path + "/" + name, index);
            run.failure != IndexFailure::none) {
            if (run.failure == IndexFailure::write_output) {
                run.file = output;
            }
            return run;
        }
        arguments.push_back(name);
    }

    // -p any, odd or even: the sorter reads the last page from the document's
    // LaTeX log, which it looks for beside the first index.
    if (needs_document_log(request.sorter_flags)) {
        const std::string document_log = base + ".log";
        const std::string work_log = folder.path + "/" + without_extension(arguments[first_index]) + ".log";
        if (IndexRun run = convert_to_new_file(Conversion::copy, document_log, work_log, document_log);
            run.failure != IndexFailure::none) {
            if (run.failure == IndexFailure::write_output) {
                run.file = output;
            }
            return run;
        }
    }

    if (IndexRun run = run_sorter(arguments, folder.path, missing_styles); run.failure != IndexFailure::none) {
        run.output_file = output;
        return run;
    }
    std::string log_text;
    (void)read_small_file(folder.path + "/" + log_name, log_text);  // no log: no count, a failure below
    const long accepted = accepted_entries(log_text);
    if (accepted < scanned.entries) {
        IndexRun run = failure(IndexFailure::entries_lost, indexes.front());
        run.expected = scanned.entries;
        run.accepted = accepted;
        run.output_file = output;
        return run;
    }

    std::string new_output;
    std::string new_log;
    if (IndexRun run = convert_beside(from_sorter, folder.path + "/" + sorted_name, output, litter, new_output);
        run.failure != IndexFailure::none) {
        return run;
    }
    if (IndexRun run = convert_beside(Conversion::copy, folder.path + "/" + log_name, log, litter, new_log);
        run.failure != IndexFailure::none) {
        return run;
    }
    if (const int error = replace_file(new_output, output); error != 0) {
        return failure(IndexFailure::write_output, output, error);
    }
    if (const int error = replace_file(new_log, log); error != 0) {
        return failure(IndexFailure::write_output, log, error);
    }
    litter.keep_files();
    IndexRun done;
    done.output_file = output;
    done.expected = scanned.entries;
    done.accepted = accepted;
    return done;
}

}  // namespace tavlon
