#include "makeindex_run.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "cyrillic_utf8.h"
#include "document_language.h"
#include "file_conversion.h"
#include "files.h"
#include "index_scan.h"
#include "output_delivery.h"
#include "stop_requests.h"
#include "style_file.h"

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

// As makeindex: the name as given if it is a file, else with .idx added;
// a name with a dot of its own (thesis.v2) too, where that file is there.
std::string index_path(const std::string& given)
{
    if (is_regular_file(given)) {
        return given;
    }
    if (!has_extension(given) || is_regular_file(given + ".idx")) {
        return given + ".idx";
    }
    return given;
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

IndexRun fail(const std::string& subject, const std::string& reason)
{
    IndexRun run;
    run.failed = true;
    run.subject = subject;
    run.reason = reason;
    return run;
}

IndexRun fail_errno(const std::string& subject, int error)
{
    return fail(subject, std::strerror(error));
}

IndexRun stopped(int signal, const std::string& kept)
{
    IndexRun run = fail({}, "stopped by signal " + std::to_string(signal) + " (" + signal_name(signal) + ")" + kept);
    run.stop_signal = signal;
    return run;
}

struct Scanned {
    long entries = 0;
    bool has_escapes = false;
    bool has_8bit = false;
    std::string first_non_utf8;  // "doc.idx:3", the first line that is not UTF-8
};

IndexRun scan_inputs(const std::vector<std::string>& indexes, const std::string& keyword, Scanned& scanned)
{
    for (const std::string& index : indexes) {
        const OpenResult opened = open_input(index.c_str());
        if (opened.status != OpenStatus::ok) {
            return fail_errno(index, opened.error);
        }
        FileSource source(opened.fd);
        const IndexScan scan = scan_index(source, keyword);
        (void)close_file(opened.fd);  // read only: nothing to lose
        if (scan.error != 0) {
            return fail_errno(index, scan.error);
        }
        scanned.entries += static_cast<long>(scan.entries);
        scanned.has_escapes = scanned.has_escapes || scan.has_escapes;
        scanned.has_8bit = scanned.has_8bit || scan.has_8bit;
        if (scan.first_split_line != 0) {
            // Never merged into one index in silence: splitindex makes one
            // file per index and runs the sorter on each.
            return fail(index + ":" + std::to_string(scan.first_split_line),
                        "holds entries of several indexes (\\indexentry[name]), as splitidx writes them "
                        "without its split option; sort them with: splitindex -m tavlon-makeindex " +
                            without_extension(index));
        }
        if (scan.first_non_utf8_line != 0 && scanned.first_non_utf8.empty()) {
            scanned.first_non_utf8 = index + ":" + std::to_string(scan.first_non_utf8_line);
        }
    }
    return {};
}

// Converts the user's file from into a new work file to. A failure names
// from when reading fails, and the output it is all for when writing does.
IndexRun convert_to_work_file(Conversion conversion, const std::string& from, const std::string& to,
                              const std::string& output, const Codepage* codepage = nullptr)
{
    const OpenResult input = open_for_reading(from.c_str());
    if (input.status != OpenStatus::ok) {
        return fail_errno(from, input.error);
    }
    const OpenResult created = create_new_file(to.c_str());
    if (created.status != OpenStatus::ok) {
        (void)close_file(input.fd);
        return fail_errno(output, created.error);
    }
    const FileConversionResult result = convert_descriptors(conversion, input.fd, created.fd, codepage);
    if (result.failed == FileStep::read) {
        return fail_errno(from, result.error);
    }
    if (result.failed != FileStep::done) {
        return fail_errno(output, result.error);
    }
    return {};
}

// A new work file holding text; a failure names the output it is all for.
IndexRun write_work_file(const std::string& path, std::string_view text, const std::string& target)
{
    const OpenResult created = create_new_file(path.c_str());
    if (created.status != OpenStatus::ok) {
        return fail_errno(target, created.error);
    }
    FileSink sink(created.fd);
    const int error = sink.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const int close_error = close_file(created.fd);
    if (error != 0 || close_error != 0) {
        return fail_errno(target, error != 0 ? error : close_error);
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

std::string first_line(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// "Символы" to "символы": the first letter of a heading made small, for
// the sorter's headings of the other case. Cyrillic capitals only.
std::string with_small_first_letter(std::string word)
{
    if (word.size() >= 2) {
        const unsigned code = (static_cast<unsigned char>(word[0]) & 0x1Fu) << 6 | (static_cast<unsigned char>(word[1]) & 0x3Fu);
        unsigned small = code;
        if (code >= 0x410 && code <= 0x42F) {
            small = code + 0x20;
        } else if (code >= 0x400 && code <= 0x40F) {
            small = code + 0x50;
        }
        word[0] = static_cast<char>(0xC0 | small >> 6);
        word[1] = static_cast<char>(0x80 | (small & 0x3F));
    }
    return word;
}

// The style that makes the sorter sort in the language's order, Cyrillic
// first, with its headings in the language.
std::string order_style(const Language& language)
{
    const std::string symbols(language.symbols_heading);
    const std::string numbers(language.numbers_heading);
    return "icu_locale \"" + std::string(language.icu_locale) + "\"\n" + "character_order \"" + CYRILLIC_FIRST +
           "\"\n" + "symhead_positive \"" + symbols + "\"\n" + "symhead_negative \"" +
           with_small_first_letter(symbols) + "\"\n" + "numhead_positive \"" + numbers + "\"\n" +
           "numhead_negative \"" + with_small_first_letter(numbers) + "\"\n";
}

// A delivery's failure as the user reads it.
IndexRun delivery_failed(const DeliveryFailure& failure)
{
    return failure.stopped ? fail({}, "stopped")  // the caller tells the user by which request
                           : fail_errno(failure.shown, failure.error);
}

// The document that wrote index, without the extension: the index's own
// base name (doc.idx, doc.pdx), or else that of the LaTeX log beside it
// that says it wrote the index (imakeidx's persons.idx, splitidx's
// doc-persons.idx), as "\openout4 = `persons.idx'.", or else the name
// before a dash (the parts splitindex makes of doc.idx).
bool has_latex_files(const std::string& document)
{
    return path_exists(document + ".log") || path_exists(document + ".aux");
}

// The base of the LaTeX log in folder that says it opened index, or empty.
std::string log_that_wrote(const std::string& index)
{
    const std::string folder = folder_of(index);
    const std::string opened = "= `" + name_of(index) + "'";
    for (const std::string& name : names_in_folder(folder)) {
        std::string text;
        std::string path = folder;
        path += '/';
        path += name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0 && read_small_file(path, text) == 0 &&
            text.find(opened) != std::string::npos) {
            return path.substr(0, path.size() - 4);
        }
    }
    return {};
}

std::string document_of(const std::string& index)
{
    std::string base = without_extension(index);
    if (has_latex_files(base)) {
        return base;
    }
    if (std::string document = log_that_wrote(index); !document.empty()) {
        return document;
    }
    // splitindex's parts, doc-persons.idx, which no log names: doc's.
    const std::size_t name_start = base.size() - name_of(base).size();
    for (std::size_t dash = base.rfind('-'); dash != std::string::npos && dash > name_start;
         dash = base.rfind('-', dash - 1)) {
        if (std::string document = base.substr(0, dash); has_latex_files(document)) {
            return document;
        }
    }
    return base;
}

// An absolute path with its "." parts taken out, to tell two names of one
// file that is not there yet.
std::string plain_absolute(const std::string& path)
{
    std::string plain = absolute_path(path);
    for (std::size_t at = plain.find("/./"); at != std::string::npos; at = plain.find("/./")) {
        plain.erase(at, 2);
    }
    for (std::size_t at = plain.find("//"); at != std::string::npos; at = plain.find("//")) {
        plain.erase(at, 1);
    }
    return plain;
}

// Where the faults after the first are: "line 5", "lines 5, 8", or
// "doc.idx:5, other.idx:2" where they are in more than one index.
std::string also_at(const std::vector<LoggedFault>& faults, std::size_t listed)
{
    bool one_index = true;
    for (const LoggedFault& fault : faults) {
        one_index = one_index && fault.file == faults.front().file;
    }
    std::string where = one_index ? (faults.size() == 2 ? "line " : "lines ") : "";
    for (std::size_t i = 1; i < faults.size() && i <= listed; ++i) {
        where += (i > 1 ? ", " : "") + (one_index ? std::string() : faults[i].file + ":") + std::to_string(faults[i].line);
    }
    return faults.size() > listed + 1 ? where + ", …" : where;
}

constexpr std::size_t FAULTS_LISTED = 10;

// What a document that records no language of ours is sorted as.
constexpr char FALLBACK_LANGUAGE[] = "russian";

// One run, step by step. The work folder and any finished file not yet in
// place go with the job however it ends.
class IndexJob {
public:
    explicit IndexJob(const IndexRequest& request);
    IndexRun run();

private:
    IndexRun steps();
    IndexRun check_outputs();
    IndexRun choose_language();
    IndexRun scan();
    [[nodiscard]] std::string entry_keyword();
    IndexRun choose_form();
    IndexRun make_work_folder();
    IndexRun prepare_work_folder();
    IndexRun pass_style(std::size_t i, std::set<std::string>& taken);
    IndexRun index_to_sorter(const std::string& index, const std::string& to, std::set<std::string>& taken);
    IndexRun sort();
    IndexRun judge_sorter(int exit_code);
    IndexRun report_faults(const std::vector<LoggedFault>& faults, long accepted);
    IndexRun write_empty_index();
    IndexRun read_style(std::size_t i, std::string& text);
    IndexRun put_in_place();
    std::string put_log_in_place();
    [[nodiscard]] std::string kept() const;
    [[nodiscard]] std::string work_path(const std::string& name) const { return folder_ + "/" + name; }
    [[nodiscard]] Delivery output_delivery() const;
    [[nodiscard]] Delivery log_delivery() const;

    const IndexRequest& request_;
    std::vector<std::string> indexes_;
    std::string base_;      // the first index without its extension
    std::string document_;  // the document's .aux and .log, without the extension
    std::string output_;
    std::string log_;
    OutputTarget output_target_{};
    OutputTarget log_target_{};
    bool output_existed_ = false;
    std::vector<std::string> local_styles_;  // made absolute; empty where not found here
    const Language* language_ = nullptr;
    std::vector<std::string> notes_;
    Scanned scanned_;
    // How the letters stand in the indexes: as UTF-8, as LaTeX's escapes, or
    // (with escapes or not) as the bytes of the document's code page.
    enum class Form { utf8, escapes, codepage } form_ = Form::utf8;
    const Codepage* codepage_ = nullptr;
    Litter litter_;
    std::string folder_;
    std::vector<std::string> arguments_;  // the sorter's command line
    std::map<std::string, std::string> index_of_work_name_;
    std::string sorted_name_;
    std::string log_name_;
    std::string report_name_;  // what the sorter says, caught here
    std::string messages_;
};

IndexJob::IndexJob(const IndexRequest& request) : request_(request)
{
    for (const std::string& given : request.index_files) {
        indexes_.push_back(index_path(given));
    }
    base_ = without_extension(indexes_.front());
    output_ = request.output_file.empty() ? base_ + ".ind" : request.output_file;
    log_ = request.log_file.empty() ? base_ + ".ilg" : request.log_file;
    output_existed_ = path_exists(output_);
    document_ = document_of(indexes_.front());
    for (const std::string& style : request.style_files) {
        local_styles_.push_back(local_style(style));
    }
}

IndexRun IndexJob::run()
{
    IndexRun run = steps();
    run.notes = notes_;
    run.messages = messages_;
    return run;
}

std::string IndexJob::kept() const
{
    return output_existed_ ? "; " + output_ + " left as it was" : "; no .ind written";
}

// A request to stop is looked at before each step; once the files are
// being put in place the run finishes. A step that failed after the request,
// such as the sorter it was passed on to, failed because of it.
IndexRun IndexJob::steps()
{
    using Step = IndexRun (IndexJob::*)();
    for (const Step step : {&IndexJob::check_outputs, &IndexJob::choose_language, &IndexJob::make_work_folder,
                            &IndexJob::scan, &IndexJob::choose_form, &IndexJob::prepare_work_folder,
                            &IndexJob::sort, &IndexJob::put_in_place}) {
        if (const int signal = stop_requested(); signal != 0) {
            return stopped(signal, kept());
        }
        if (IndexRun run = (this->*step)(); run.failed) {
            const int signal = stop_requested();
            return signal != 0 ? stopped(signal, kept()) : run;
        }
    }
    return {};
}

// Nothing is written over an index, nor the index and its log into one
// file, nor into a folder; all known before anything is written.
IndexRun IndexJob::check_outputs()
{
    for (const std::string& target : {output_, log_}) {
        for (const std::string& input : indexes_) {
            if (same_file(target, input)) {
                return fail(target, "is an input index; refusing to write over it");
            }
        }
    }
    output_target_ = resolve_output(output_);
    if (output_target_.error != 0) {
        return fail_errno(output_, output_target_.error);
    }
    log_target_ = resolve_output(log_);
    if (log_target_.error != 0) {
        return fail_errno(log_, log_target_.error);
    }
    const bool replaced_both = !output_target_.in_place && !log_target_.in_place;
    if (replaced_both && (plain_absolute(output_target_.path) == plain_absolute(log_target_.path) ||
                          same_file(output_target_.path, log_target_.path))) {
        return fail(log_, "named both as the index and as its log; refusing to write both to one file");
    }
    return {};
}

// The language -a names, or else the main language the document's .aux
// records; Russian where it records none that has a Cyrillic order, as
// the user is told.
IndexRun IndexJob::choose_language()
{
    if (!request_.language.empty()) {
        language_ = find_language(request_.language);
        if (language_ == nullptr) {
            return fail(request_.language,
                        "not a language with a Cyrillic alphabet that tavlon-makeindex knows; see its manual for the list");
        }
        return {};
    }
    const std::string aux = document_ + ".aux";
    std::string text;
    std::string recorded;
    const int error = read_small_file(aux, text);
    if (error == 0) {
        recorded = main_language(text);
        language_ = find_language(recorded);
    }
    if (language_ == nullptr) {
        language_ = find_language(FALLBACK_LANGUAGE);
        const std::string why = error != 0         ? std::strerror(error)
                                : recorded.empty() ? "records no language"
                                                   : "its main language, " + recorded + ", has no Cyrillic order here";
        notes_.push_back(aux + ": " + why + "; sorting in Russian order");
    }
    return {};
}

IndexRun IndexJob::scan()
{
    return scan_inputs(indexes_, entry_keyword(), scanned_);
}

// The keyword the styles set, the last one winning, as in the sorter; TeX's
// styles too (gglo.ist sets \glossaryentry). A style that cannot be read is
// the sorter's to report.
std::string IndexJob::entry_keyword()
{
    std::string keyword = DEFAULT_KEYWORD;
    for (std::size_t i = 0; i < request_.style_files.size(); ++i) {
        std::string text;
        if (read_style(i, text).failed) {
            continue;
        }
        if (std::string set = style_keyword(text); !set.empty()) {
            keyword = set;
        }
    }
    return keyword;
}

// Bytes from 80 up are UTF-8, unless the document's LaTeX log names the
// 8-bit input encoding it loaded: then they are that code page's, as the
// index package wrote the document's own bytes. Bytes that are neither are
// never passed on, to come back as replacement characters.
IndexRun IndexJob::choose_form()
{
    form_ = scanned_.has_escapes ? Form::escapes : Form::utf8;
    if (!scanned_.has_8bit) {
        return {};
    }
    const std::string log = document_ + ".log";
    std::string text;
    const int error = read_small_file(log, text);
    std::string encoding;
    if (error == 0) {
        encoding = input_encoding(text);
        codepage_ = find_codepage(encoding);
    }
    if (codepage_ != nullptr) {
        form_ = Form::codepage;
        return {};
    }
    if (scanned_.first_non_utf8.empty()) {
        return {};
    }
    const std::string why = error != 0        ? log + ", which would name the document's 8-bit input encoding, cannot be read: " +
                                                    std::strerror(error)
                            : encoding.empty() ? log + " names no 8-bit Cyrillic input encoding to read them by"
                                               : log + " names " + encoding + ", which is not a Cyrillic code page";
    return fail(scanned_.first_non_utf8, "holds bytes that are not UTF-8, and " + why + kept());
}

// The folder lies beside the first output that is a file, or else beside
// the index.
IndexRun IndexJob::make_work_folder()
{
    const bool beside_output = !output_target_.in_place;
    const bool beside_log = !beside_output && !log_target_.in_place;
    const std::string& beside = beside_output ? output_target_.path : beside_log ? log_target_.path : indexes_.front();
    const PathResult made = make_folder_beside(beside);
    if (made.error != 0) {
        return fail_errno(beside_log ? log_ : output_, made.error);
    }
    folder_ = made.path;
    litter_.set_folder(folder_);
    return {};
}

// The style, the indexes in UTF-8 under their own names, so that the
// sorter's messages and log speak of the user's files, and the sorter's
// command line to run there.
IndexRun IndexJob::prepare_work_folder()
{
    std::set<std::string> taken;
    const std::string style_name = work_name("sort-in-" + std::string(language_->name) + "-order.ist", taken);
    if (IndexRun run = write_work_file(work_path(style_name), order_style(*language_), output_); run.failed) {
        return run;
    }
    arguments_ = {SORTER};
    if (request_.quiet) {
        arguments_.emplace_back("-q");
    }
    arguments_.insert(arguments_.end(), request_.sorter_flags.begin(), request_.sorter_flags.end());
    arguments_.insert(arguments_.end(), {"-s", style_name});
    for (std::size_t i = 0; i < request_.style_files.size(); ++i) {
        if (IndexRun run = pass_style(i, taken); run.failed) {
            return run;
        }
    }
    // A device's name (NUL on Windows) would name the device in the folder too.
    sorted_name_ = work_name(output_target_.in_place ? name_of(base_) + ".ind" : name_of(output_), taken);
    log_name_ = work_name(log_target_.in_place ? name_of(base_) + ".ilg" : name_of(log_), taken);
    report_name_ = work_name("sorter-report.txt", taken);
    arguments_.insert(arguments_.end(), {"-o", sorted_name_, "-t", log_name_, "--"});

    for (const std::string& index : indexes_) {
        const std::string name = work_name(name_of(index), taken);
        if (IndexRun run = index_to_sorter(index, work_path(name), taken); run.failed) {
            return run;
        }
        arguments_.push_back(name);
        index_of_work_name_.emplace(name, index);
    }
    // -p any, odd or even: the sorter reads the document's last page from
    // its LaTeX log, which it looks for beside the first index.
    if (needs_document_log(request_.sorter_flags)) {
        const std::string first_index = arguments_[arguments_.size() - indexes_.size()];
        const std::string work_log = work_path(without_extension(first_index) + ".log");
        return convert_to_work_file(Conversion::copy, document_ + ".log", work_log, output_);
    }
    return {};
}

// One index in the sorter's UTF-8: a code page's bytes first, then the
// escapes, which are ASCII either way.
IndexRun IndexJob::index_to_sorter(const std::string& index, const std::string& to, std::set<std::string>& taken)
{
    if (form_ == Form::utf8) {
        return convert_to_work_file(Conversion::copy, index, to, output_);
    }
    if (form_ == Form::escapes) {
        return convert_to_work_file(Conversion::escapes_to_utf8, index, to, output_);
    }
    const std::string decoded = work_path(work_name(name_of(index) + ".decoded", taken));
    if (IndexRun run = convert_to_work_file(Conversion::codepage_to_utf8, index, decoded, output_, codepage_);
        run.failed) {
        return run;
    }
    return convert_to_work_file(Conversion::escapes_to_utf8, decoded, to, output_);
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
    if (!local.empty() && form_ != Form::utf8 && read_small_file(local, text) == 0) {
        hidden = hide_8bit_bytes(text);
    }
    if (hidden == text) {
        arguments_.insert(arguments_.end(), {"-s", local.empty() ? request_.style_files[i] : local});
        return {};
    }
    const std::string copy = work_name(name_of(local), taken);
    if (IndexRun run = write_work_file(work_path(copy), hidden, output_); run.failed) {
        return run;
    }
    arguments_.insert(arguments_.end(), {"-s", copy});
    return {};
}

// Runs the sorter, catching what it says, and checks in its log that it
// took every entry. The sorter refuses an index with no entries, which
// makeindex takes: that one is written here.
IndexRun IndexJob::sort()
{
    if (scanned_.entries == 0) {
        return write_empty_index();
    }
    const std::string report = work_path(report_name_);
    const ProgramRun sorter = run_program(arguments_, folder_, report);
    (void)read_small_file(report, messages_);  // nothing caught: nothing to show
    switch (sorter.status) {
    case ProgramStatus::not_found:
        return fail(SORTER,
                    "not found on the PATH; it comes with TeX Live and MiKTeX (Debian and Ubuntu: sudo apt-get install texlive-binaries)");
    case ProgramStatus::not_started:
        return fail_errno(SORTER, sorter.error);
    case ProgramStatus::killed:
        return fail(SORTER, "killed by signal " + std::to_string(sorter.exit_code) + kept());
    case ProgramStatus::exited:
        break;
    }
    return judge_sorter(sorter.exit_code);
}

// What the sorter's status, report and log say. Where it failed, its log
// goes in place so that the user can read why.
IndexRun IndexJob::judge_sorter(int exit_code)
{
    std::string log_text;
    (void)read_small_file(work_path(log_name_), log_text);  // no log: no count, a failure below
    const long accepted = accepted_entries(log_text);
    std::vector<LoggedFault> faults;
    for (LoggedFault& fault : faults_in_log(log_text)) {
        if (const auto index = index_of_work_name_.find(fault.file); index != index_of_work_name_.end()) {
            fault.file = index->second;
            faults.push_back(std::move(fault));
        }
    }
    if (exit_code == 0 && accepted >= scanned_.entries) {
        return {};
    }
    if (!faults.empty()) {
        return report_faults(faults, accepted);
    }
    if (exit_code != 0) {
        for (const std::string& style : request_.style_files) {
            if (messages_.find(style + " does not exist.") != std::string::npos) {
                IndexRun run = fail(style, "no such style file, here or in TeX's folders" + kept());
                run.explained = true;
                return run;
            }
        }
    }
    const std::string see_log = put_log_in_place();
    if (exit_code != 0) {
        return fail(SORTER, "failed (exit status " + std::to_string(exit_code) + ")" + see_log + kept());
    }
    if (accepted < 0) {
        return fail(indexes_.front(), "upmendex's log does not say how many entries it took" + see_log + kept());
    }
    return fail(indexes_.front(), std::to_string(scanned_.entries - accepted) + " of " +
                                      std::to_string(scanned_.entries) + " entries lost: upmendex took only " +
                                      std::to_string(accepted) + see_log + kept());
}

// "doc.idx:3: Incomplete first argument (also lines 5, 8); 3 of 9 entries
// lost; see doc.ilg; doc.ind left as it was": the first line the log
// blames, in makeindex's form, and where the others are.
IndexRun IndexJob::report_faults(const std::vector<LoggedFault>& faults, long accepted)
{
    const LoggedFault& first = faults.front();
    std::string reason = first.why;
    if (faults.size() > 1) {
        reason += " (also " + also_at(faults, FAULTS_LISTED) + ")";
    }
    if (accepted >= 0 && accepted < scanned_.entries) {
        reason += "; " + std::to_string(scanned_.entries - accepted) + " of " + std::to_string(scanned_.entries) +
                  " entries lost";
    }
    reason += put_log_in_place() + kept();
    IndexRun run = fail(first.file + ":" + std::to_string(first.line), reason);
    run.explained = true;
    return run;
}

// The sorter's log in place of the old one, the .ind left as it was;
// "; see doc.ilg" when it is there.
std::string IndexJob::put_log_in_place()
{
    if (!path_exists(work_path(log_name_))) {
        return {};
    }
    std::vector<Delivery> log = {log_delivery()};
    const DeliveryFailure failure = deliver(log, litter_);
    return failure.error != 0 || failure.stopped ? std::string() : "; see " + log_;
}

// An index with no entries: the styles' preamble and postamble, as
// makeindex writes it, and a log that says so.
IndexRun IndexJob::write_empty_index()
{
    std::string preamble = DEFAULT_PREAMBLE;
    std::string postamble = DEFAULT_POSTAMBLE;
    for (std::size_t i = 0; i < request_.style_files.size(); ++i) {
        std::string text;
        if (IndexRun run = read_style(i, text); run.failed) {
            return run;
        }
        preamble = style_setting(text, "preamble").value_or(preamble);
        postamble = style_setting(text, "postamble").value_or(postamble);
    }
    std::string log = "This is tavlon-makeindex.\n";
    for (const std::string& index : indexes_) {
        log += "Scanning input file " + index + "...done (0 entries accepted, 0 rejected).\n";
    }
    log += "No entries: " + output_ + " holds the preamble and postamble alone.\n";
    messages_ = request_.quiet ? std::string() : log;
    if (IndexRun run = write_work_file(work_path(sorted_name_), preamble + postamble, output_); run.failed) {
        return run;
    }
    return write_work_file(work_path(log_name_), log, log_);
}

// The i-th style's text: one here, or one of TeX's, found as the sorter
// would find it.
IndexRun IndexJob::read_style(std::size_t i, std::string& text)
{
    const std::string& given = request_.style_files[i];
    std::string path = local_styles_[i];
    if (path.empty()) {
        const std::string found = work_path("found-style.txt");
        (void)remove_file(found);
        const ProgramRun finder = run_program({STYLE_FINDER, "-format=ist", given}, folder_, found);
        std::string answer;
        (void)read_small_file(found, answer);
        (void)remove_file(found);  // the name is free for an index of that name
        if (finder.status == ProgramStatus::not_found) {
            return fail(STYLE_FINDER, "not found on the PATH, to find the style " + given +
                                          "; it comes with TeX Live and MiKTeX");
        }
        path = first_line(answer);
        if (finder.status != ProgramStatus::exited || finder.exit_code != 0 || path.empty()) {
            return fail(given, "no such style file, here or in TeX's folders" + kept());
        }
    }
    const int error = read_small_file(path, text);
    return error == 0 ? IndexRun{} : fail_errno(given, error);
}

Delivery IndexJob::output_delivery() const
{
    const Conversion from_sorter = form_ == Form::codepage  ? Conversion::utf8_to_codepage
                                   : form_ == Form::escapes ? Conversion::utf8_to_escapes
                                                            : Conversion::copy;
    return {output_, output_target_, from_sorter, codepage_, work_path(sorted_name_), {}};
}

Delivery IndexJob::log_delivery() const
{
    return {log_, log_target_, Conversion::copy, nullptr, work_path(log_name_), {}};
}

// The sorted index back in the document's form, and the log.
IndexRun IndexJob::put_in_place()
{
    std::vector<Delivery> both = {output_delivery(), log_delivery()};
    const DeliveryFailure failure = deliver(both, litter_);
    return failure.error != 0 || failure.stopped ? delivery_failed(failure) : IndexRun{};
}

}  // namespace

IndexRun make_index(const IndexRequest& request)
{
    const StopRequests stop_requests;  // outlives the job, whose end removes its work files
    IndexJob job(request);
    return job.run();
}

}  // namespace tavlon
