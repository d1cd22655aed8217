#include "makeindex/run.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "makeindex/document_form.h"
#include "makeindex/document_language.h"
#include "engine/index_engine.h"
#include "engine/style.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "makeindex/index_precheck.h"
#include "makeindex/inputs.h"
#include "makeindex/output_delivery.h"
#include "platform/stop_requests.h"

namespace tavlon {

namespace {

IndexRun stopped(int signal, const std::string& kept)
{
    IndexRun run = run_failure({}, "stopped by signal " + std::to_string(signal) + " (" + signal_name(signal) + ")" + kept);
    run.stop_signal = signal;
    return run;
}

// The code point's small letter, for the capitals a heading can start
// with: Latin, Greek and Cyrillic; any other is kept.
char32_t small_letter(char32_t c)
{
    const bool latin_extended = (c >= 0x100 && c <= 0x137 && c % 2 == 0) ||
                                (c >= 0x139 && c <= 0x148 && c % 2 == 1) ||
                                (c >= 0x14A && c <= 0x177 && c % 2 == 0) || (c >= 0x179 && c <= 0x17E && c % 2 == 1);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    return latin_extended ? c + 1 : c;
}

// "Symbole" to "symbole": the first letter of a heading made small, for
// the headings of the other case.
std::string with_small_first_letter(const std::string& word)
{
    const auto [code, length] = engine::first_code_point(word);
    std::string lowered;
    engine::append_utf8(small_letter(code), lowered);
    return lowered + word.substr(length);
}

// The classes of character_order for the scripts whose letters it names.
constexpr std::pair<std::string_view, char> SCRIPT_CLASSES[] = {
    {"Cyrl", 'C'}, {"Grek", 'G'}, {"Jpan", 'J'}, {"Hang", 'K'}, {"Hani", 'H'}, {"Deva", 'D'}, {"Thai", 'T'},
};

// Symbols, digits, then the script's own words, as its books and ICU's
// order have them; the others as upmendex's default (Latin first).
std::string script_first(std::string_view script)
{
    std::string order = "SNLGCJKHDT";
    for (const auto& [name, letter] : SCRIPT_CLASSES) {
        if (name == script) {
            order.erase(order.find(letter), 1);
            order.insert(2, 1, letter);
        }
    }
    return order;
}

// makeindex's defaults in the language's order, its own script first, with
// its headings; or in the order -g or -T names, with makeindex's headings;
// or, for a document with no language we know (none), ICU's root order with
// makeindex's headings.
engine::Style base_style(const Language* language, const std::string& order)
{
    engine::Style style;
    if (!order.empty()) {
        style.icu_locale = order;
        style.character_order = order == THAI_ORDER ? script_first("Thai") : "";
        return style;
    }
    if (language == nullptr) {
        return style;
    }
    style.icu_locale = language->icu_locale;
    style.character_order = script_first(language->script);
    style.symhead_positive = language->symbols_heading;
    style.symhead_negative = with_small_first_letter(style.symhead_positive);
    style.numhead_positive = language->numbers_heading;
    style.numhead_negative = with_small_first_letter(style.numhead_positive);
    return style;
}

// The engine reads babel's German shorthands ("a, "s); other languages'
// make other letters of the same ("a is ą in Polish), and are left as
// makeindex reads them.
bool german_shorthands(const Language* language)
{
    return language != nullptr && language->letter_shorthands &&
           (language->icu_locale == "de" || language->icu_locale.rfind("de_", 0) == 0);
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
    // "sub/../same.ind" is same.ind; taken by the letter, so that a link in
    // the way may make two names look one, which refuses, never overwrites.
    for (std::size_t at = plain.find("/../"); at != std::string::npos; at = plain.find("/../")) {
        const std::size_t start = at == 0 ? 0 : plain.rfind('/', at - 1);
        plain.erase(start == std::string::npos ? 0 : start, at + 3 - (start == std::string::npos ? 0 : start));
    }
    return plain;
}

constexpr std::size_t LINES_LISTED = 10;

// Where the rejected lines after the first are: "line 5", "lines 5, 8", or
// "doc.idx:5, other.idx:2" where they are in more than one index.
std::string also_at(const std::vector<engine::RejectedLine>& lines)
{
    bool one_index = true;
    for (const engine::RejectedLine& line : lines) {
        one_index = one_index && line.file == lines.front().file;
    }
    std::string where = one_index ? (lines.size() == 2 ? "line " : "lines ") : "";
    for (std::size_t i = 1; i < lines.size() && i <= LINES_LISTED; ++i) {
        where += (i > 1 ? ", " : "") + (one_index ? std::string() : lines[i].file + ":") + std::to_string(lines[i].line);
    }
    return lines.size() > LINES_LISTED + 1 ? where + ", …" : where;
}

// The page after last that -p any, odd or even asks for.
long start_after(long last, const std::string& kind)
{
    const long next = last + 1;
    const bool odd = next % 2 == 1;
    return (kind == "odd" && !odd) || (kind == "even" && odd) ? next + 1 : next;
}

// What a document whose Cyrillic language has no order of its own, or that
// records no language and holds Cyrillic letters, is sorted as.
constexpr char FALLBACK_LANGUAGE[] = "russian";

// One run, step by step. Files not yet in place go with the job however it
// ends.
class IndexJob {
public:
    explicit IndexJob(const IndexRequest& request);
    IndexRun run();

private:
    IndexRun steps();
    IndexRun within_memory(IndexRun (IndexJob::*step)());
    IndexRun check_outputs();
    IndexRun choose_language();
    void settle_language_without_order(const std::string& subject, const std::string& name);
    void settle_unrecorded_language(const std::vector<engine::SourceText>& indexes);
    [[nodiscard]] std::vector<std::string> style_names() const;
    IndexRun read_styles();
    IndexRun read_indexes();
    IndexRun choose_form();
    IndexRun choose_start_page();
    IndexRun notice_latex_makeindex();
    [[nodiscard]] int read_document_log();
    IndexRun sort();
    IndexRun report_rejected();
    IndexRun put_in_place();
    [[nodiscard]] std::string kept() const;
    void log_failure(const IndexRun& run);
    [[nodiscard]] std::string written(bool in_place = false) const;
    [[nodiscard]] Delivery output_delivery();
    [[nodiscard]] Delivery log_delivery(const std::string& closing) const;

    const IndexRequest& request_;
    std::vector<std::string> index_paths_;
    std::string document_;  // the document's .aux and .log, without the extension; empty for none
    std::string output_;
    std::string log_;
    bool output_to_standard_output_ = false;  // -i with neither files nor -o
    bool log_to_standard_error_ = false;      // -i with neither files nor -t
    OutputTarget output_target_{};
    OutputTarget log_target_{};
    bool output_existed_ = false;
    const Language* language_ = nullptr;  // null: none we know, or not known yet
    // No language recorded: Russian, with this note, if the entries hold a
    // Cyrillic letter; else none.
    std::string unrecorded_language_;
    std::vector<std::string> notes_;
    std::vector<SourceText> styles_;   // as the user's files hold them
    std::vector<SourceText> indexes_;  // their letters in UTF-8, as read
    IndexBytes index_bytes_;           // what their own bytes showed
    DocumentForm form_;
    std::string start_page_;
    std::string closing_;   // the transcript's last lines, once the .ind is staged
    bool log_due_ = false;  // a failure from now on is told in a new log
    std::string log_text_;  // the document's LaTeX log, once read
    int log_error_ = -1;    // -1: not read yet; else 0 or the errno of the read
    engine::EngineRun sorted_;
    Litter litter_;
};

IndexJob::IndexJob(const IndexRequest& request) : request_(request)
{
    for (const std::string& given : request.index_files) {
        index_paths_.push_back(index_path(given));
    }
    std::string base;
    if (!index_paths_.empty()) {
        base = without_extension(index_paths_.front());
        document_ = document_of(index_paths_.front());
    }
    output_ = request.output_file.empty() ? base + ".ind" : request.output_file;
    log_ = request.log_file.empty() ? base + ".ilg" : request.log_file;
    // As makeindex -i: the index to standard output, the transcript to
    // standard error.
    output_to_standard_output_ = base.empty() && request.output_file.empty();
    log_to_standard_error_ = base.empty() && request.log_file.empty();
    if (output_to_standard_output_) {
        output_ = "stdout";
    }
    if (log_to_standard_error_) {
        log_ = "stderr";
    }
    output_existed_ = !output_to_standard_output_ && path_exists(output_);
}

IndexRun IndexJob::run()
{
    IndexRun run = steps();
    if (run.failed && run.stop_signal == 0) {
        log_failure(run);
    }
    if (!request_.quiet) {
        run.notes = notes_;
        // A failure's own line ends what the user reads.
        run.transcript = sorted_.ilg + (run.failed ? std::string() : closing_);
    }
    return run;
}

// Once the indexes are read, a failure's log ends with its line, so that no
// earlier log is left to say "Output written": latexmk sends the user
// there. Where the log cannot be written either, the line on standard
// error is all there is.
void IndexJob::log_failure(const IndexRun& run)
{
    if (!log_due_ || log_to_standard_error_) {
        return;
    }
    const std::string head = sorted_.ilg.empty() ? std::string(engine::TRANSCRIPT_HEAD) : std::string();
    std::vector<Delivery> log = {log_delivery(head + (run.subject.empty() ? "" : run.subject + ": ") + run.reason + "\n")};
    // Its own litter: the job's may still hold a staged .ind, which must go.
    Litter log_litter;
    (void)deliver(log, log_litter);
}

// The transcript's last lines, as makeindex's, once both files are in place.
std::string IndexJob::written(bool in_place) const
{
    return "Output written in " + output_ + (in_place ? " (in place, not in one step: its folder is not writable)" : "") +
           ".\nTranscript written in " + log_ + ".\n";
}

std::string IndexJob::kept() const
{
    return output_existed_ ? "; " + output_ + " left as it was" : "; no .ind written";
}

// A request to stop is looked at before each step; once the files are
// being put in place the run finishes. A step that failed after the
// request, such as a read it cut short, failed because of it.
IndexRun IndexJob::steps()
{
    using Step = IndexRun (IndexJob::*)();
    for (const Step step : {&IndexJob::check_outputs, &IndexJob::choose_language, &IndexJob::read_styles,
                            &IndexJob::read_indexes, &IndexJob::choose_form, &IndexJob::choose_start_page,
                            &IndexJob::notice_latex_makeindex, &IndexJob::sort, &IndexJob::put_in_place}) {
        if (const int signal = stop_requested(); signal != 0) {
            return stopped(signal, kept());
        }
        if (IndexRun run = within_memory(step); run.failed) {
            const int signal = stop_requested();
            return signal != 0 ? stopped(signal, kept()) : run;
        }
    }
    return {};
}

// A step that runs out of memory leaves what it made to be freed as the
// stack unwinds; the run ends there, as with any failure.
IndexRun IndexJob::within_memory(IndexRun (IndexJob::*step)())
{
    try {
        return (this->*step)();
    } catch (const std::bad_alloc&) {
        return run_failure(index_paths_.empty() ? STANDARD_INPUT : index_paths_.front(), "not enough memory" + kept());
    }
}

// Nothing is written over an index, nor the index and its log into one
// file, nor into a folder; all known before anything is written.
IndexRun IndexJob::check_outputs()
{
    std::vector<std::string> files;
    if (!output_to_standard_output_) {
        files.push_back(output_);
    }
    if (!log_to_standard_error_) {
        files.push_back(log_);
    }
    for (const std::string& target : files) {
        for (const std::string& input : index_paths_) {
            if (same_file(target, input)) {
                return run_failure(target, "is an input index; refusing to write over it");
            }
        }
    }
    output_target_ = output_to_standard_output_ ? OutputTarget{0, true, output_} : resolve_output(output_);
    if (output_target_.error != 0) {
        return run_failure_errno(output_, output_target_.error);
    }
    log_target_ = log_to_standard_error_ ? OutputTarget{0, true, log_} : resolve_output(log_);
    if (log_target_.error != 0) {
        return run_failure_errno(log_, log_target_.error);
    }
    const bool files_both = (!output_target_.in_place || output_target_.over_file) &&
                            (!log_target_.in_place || log_target_.over_file);
    if (files_both && (plain_absolute(output_target_.path) == plain_absolute(log_target_.path) ||
                       same_file(output_target_.path, log_target_.path))) {
        return run_failure(log_, "named both as the index and as its log; refusing to write both to one file");
    }
    return {};
}

// The language -a names, or else the main language the document's .aux
// records, or its .log where the .aux records none. One we do not know gets
// ICU's root order and makeindex's headings; where none is recorded, the
// entries decide (see sort). -g and -T name an order of their own.
IndexRun IndexJob::choose_language()
{
    if (!request_.order.empty()) {
        language_ = find_language(FALLBACK_LANGUAGE);
        return {};
    }
    if (!request_.language.empty()) {
        language_ = find_language(request_.language);
        if (language_ == nullptr && !is_cyrillic_without_order(request_.language)) {
            return run_failure("-a " + request_.language,
                               "not a language babel or polyglossia names, nor a locale of ICU's");
        }
        settle_language_without_order("-a " + request_.language + ":", request_.language);
        return {};
    }
    if (document_.empty()) {
        unrecorded_language_ = std::string(STANDARD_INPUT) + ": no document's .aux to name the language";
        return {};
    }
    std::string source = document_ + ".aux";
    std::string text;
    const int error = read_small_file(source, text);
    std::string recorded = error == 0 ? main_language(text) : std::string();
    if (recorded.empty() && read_document_log() == 0) {
        recorded = logged_language(log_text_);
        source = recorded.empty() ? source : document_ + ".log";
    }
    language_ = find_language(recorded);
    settle_language_without_order(source + ": its main language, " + recorded + ",", recorded);
    if (recorded.empty()) {
        unrecorded_language_ = source + ": " + (error != 0 ? std::strerror(error) : "records no language");
    }
    return {};
}

// A Cyrillic language that ICU has no order for is sorted as Russian, as
// the user is told.
void IndexJob::settle_language_without_order(const std::string& subject, const std::string& name)
{
    if (language_ == nullptr && is_cyrillic_without_order(name)) {
        language_ = find_language(FALLBACK_LANGUAGE);
        notes_.push_back(subject + " has no order of its own here; sorting in Russian order");
    }
}

// A language none recorded: Russian where an entry holds a Cyrillic letter,
// as the user is told; otherwise none.
void IndexJob::settle_unrecorded_language(const std::vector<engine::SourceText>& indexes)
{
    if (unrecorded_language_.empty()) {
        return;
    }
    for (const engine::SourceText& index : indexes) {
        if (has_cyrillic_letter(index.text)) {
            language_ = find_language(FALLBACK_LANGUAGE);
            notes_.push_back(unrecorded_language_ + "; sorting in Russian order");
            return;
        }
    }
}

// makeindex's default style: doc.mst beside a lone doc.idx, unless -s names one.
std::vector<std::string> IndexJob::style_names() const
{
    if (!request_.style_files.empty() || index_paths_.size() != 1) {
        return request_.style_files;
    }
    const std::string own = without_extension(index_paths_.front()) + ".mst";
    return is_regular_file(own) ? std::vector<std::string>{own} : std::vector<std::string>{};
}

IndexRun IndexJob::read_styles()
{
    for (const std::string& given : style_names()) {
        SourceText style;
        if (IndexRun run = read_style(given, kept(), style); run.failed) {
            return run;
        }
        styles_.push_back(std::move(style));
    }
    return {};
}

// The letters are read as the bytes arrive, by the code page the
// document's log names where it names one.
IndexRun IndexJob::read_indexes()
{
    const int error = read_document_log();
    const Codepage* const page = error == 0 ? find_codepage(input_encoding(log_text_)) : nullptr;
    if (IndexRun run = tavlon::read_indexes(index_paths_, request_.from_standard_input, page, form_.written, indexes_,
                                            index_bytes_);
        run.failed) {
        return run;
    }
    log_due_ = true;
    for (const SourceText& index : indexes_) {
        if (IndexRun run = refuse_latex_source(index, kept()); run.failed) {
            return run;
        }
    }
    return {};
}

// Bytes from 80 up are UTF-8, unless the document's LaTeX log names the
// 8-bit input encoding it loaded: then they are that code page's, as the
// index package wrote the document's own bytes. Bytes that are neither are
// never passed on, to come back as replacement characters.
IndexRun IndexJob::choose_form()
{
    // The keyword as the engine reads the styles; their problems are its to tell.
    engine::Style style;
    for (const SourceText& source : styles_) {
        (void)engine::read_style(source.text, style);
    }
    IndexesScanned scanned;
    if (IndexRun run = scan_indexes(indexes_, style.keyword, index_bytes_, scanned); run.failed) {
        return run;
    }
    form_.form = index_bytes_.has_escapes ? Form::escapes : Form::utf8;
    const std::string log = document_.empty() ? std::string() : document_ + ".log";
    const int error = read_document_log();
    const std::string encoding = error == 0 ? input_encoding(log_text_) : std::string();
    if (!index_bytes_.has_8bit) {
        // Nothing in the index tells: what we add (a heading) reaches an
        // 8-bit document as escapes, which it reads in any input encoding.
        if (!encoding.empty()) {
            form_.form = Form::escapes;
        }
        return {};
    }
    form_.codepage = find_codepage(encoding);
    if (form_.codepage != nullptr) {
        form_.form = Form::codepage;
        return {};
    }
    if (scanned.first_non_utf8.empty()) {
        return {};
    }
    const std::string why = log.empty()       ? "no document's log names an 8-bit input encoding to read them by"
                            : error != 0      ? log + ", which would name the document's 8-bit input encoding, cannot be read: " +
                                                    std::strerror(error)
                                               : log + " names no 8-bit input encoding to read them by";
    return run_failure(scanned.first_non_utf8, "holds bytes that are not UTF-8, and " + why + kept());
}

// -p any, odd or even: after the last page the document's LaTeX log shows;
// none shown, none set, as in makeindex. A number is taken as it is.
IndexRun IndexJob::choose_start_page()
{
    const std::string& page = request_.start_page;
    if (page != "any" && page != "odd" && page != "even") {
        start_page_ = page;
        return {};
    }
    if (document_.empty()) {
        return run_failure("-p " + page, "needs the document's LaTeX log, and an index from standard input has none");
    }
    if (const int error = read_document_log(); error != 0) {
        return run_failure_errno(document_ + ".log", error);
    }
    if (const long last = last_page(log_text_); last >= 0) {
        start_page_ = std::to_string(start_after(last, page));
    }
    return {};
}

// The document's LaTeX log, read once for all that asks; ENOENT for an
// index on standard input alone, which has none.
int IndexJob::read_document_log()
{
    if (log_error_ < 0) {
        log_error_ = document_.empty() ? ENOENT : read_small_file(document_ + ".log", log_text_);
    }
    return log_error_;
}

// imakeidx and glossaries' automake have LaTeX run makeindex itself, and
// its next run would put makeindex's order back: the user is told how to
// stop it, since the run itself is sound.
IndexRun IndexJob::notice_latex_makeindex()
{
    if (read_document_log() == 0 && latex_ran_makeindex(log_text_)) {
        notes_.push_back(document_ + ".log: LaTeX ran makeindex itself (imakeidx, or glossaries' automake), and its next "
                         "run will write makeindex's order over this one: take makeindex out of its shell escape, as "
                         "the recipes in the manual do");
    }
    return {};
}

IndexRun IndexJob::sort()
{
    engine::EngineInput input;
    for (const SourceText& style : styles_) {
        input.styles.push_back({style.file, style_to_utf8(form_, style.text)});
    }
    for (SourceText& index : indexes_) {
        input.indexes.push_back(std::move(index));
    }
    settle_unrecorded_language(input.indexes);
    input.base = base_style(language_, request_.order);
    input.options = {request_.compress_blanks, request_.letter_ordering, request_.no_implicit_ranges, start_page_,
                     request_.quiet};
    input.options.letter_shorthands = german_shorthands(language_);
    input.output_name = output_;
    input.log_name = log_;
    input.stopped = [] { return stop_requested() != 0; };
    sorted_ = engine::run_engine(std::move(input));
    if (sorted_.stopped) {
        return run_failure({}, "stopped");  // the caller tells the user by which request
    }
    if (!sorted_.problem.empty()) {
        return run_failure({}, sorted_.problem + kept());
    }
    return sorted_.rejected.empty() ? IndexRun{} : report_rejected();
}

// "doc.idx:3: why (also lines 5, 8); 3 of 9 entries lost; see doc.ilg;
// doc.ind left as it was": the first line rejected, and where the others
// are. The new log goes in place, the .ind is left as it was.
IndexRun IndexJob::report_rejected()
{
    const std::vector<engine::RejectedLine>& rejected = sorted_.rejected;
    std::string reason = rejected.front().described();
    if (rejected.size() > 1) {
        reason += " (also " + also_at(rejected) + ")";
    }
    reason += "; " + std::to_string(rejected.size()) + " of " + std::to_string(sorted_.entries + rejected.size()) +
              " entries lost";
    const engine::RejectedLine& first = rejected.front();
    const std::string subject = first.file + ":" + std::to_string(first.line);
    if (!log_to_standard_error_) {
        // The log ends as the user's one line does, less the pointer to itself.
        std::vector<Delivery> log = {log_delivery(subject + ": " + reason + kept() + "\n")};
        Litter log_litter;
        const DeliveryFailure failure = deliver(log, log_litter);
        reason += failure.error != 0 || failure.stopped ? std::string() : "; see " + log_;
        log_due_ = false;
    }
    return run_failure(subject, reason + kept());
}

// The sorted index moves into its delivery, which writes it in the
// document's form as it goes: an index of 40 MB is never copied whole.
Delivery IndexJob::output_delivery()
{
    Delivery delivery{output_, output_target_, output_to_standard_output_, std::move(sorted_.ind)};
    std::string().swap(sorted_.ind);
    if (!stays_as_it_is(form_)) {
        delivery.encode = [this](std::string_view utf8, std::string& out) { append_from_utf8(form_, utf8, out); };
    }
    return delivery;
}

Delivery IndexJob::log_delivery(const std::string& closing) const
{
    return {log_, log_target_, false, sorted_.ilg + closing};
}

// The sorted index in the document's form, and the log.
IndexRun IndexJob::put_in_place()
{
    std::vector<Delivery> deliveries;  // not from a list, whose elements would be copied
    deliveries.reserve(2);
    deliveries.push_back(output_delivery());
    // The log says how the .ind went, so that is settled first.
    DeliveryFailure failure = stage(deliveries.front(), litter_);
    closing_ = written(deliveries.front().folder_closed);
    if (!log_to_standard_error_ && failure.error == 0) {
        deliveries.push_back(log_delivery(closing_));
    }
    if (failure.error == 0) {
        failure = deliver(deliveries, litter_);
    }
    if (failure.stopped) {
        return run_failure({}, "stopped");  // the caller tells the user by which request
    }
    if (failure.error != 0) {
        return run_failure_errno(failure.shown, failure.error);
    }
    for (const Delivery& delivery : deliveries) {
        if (delivery.folder_closed) {
            notes_.push_back(delivery.shown + ": written in place: its folder is not writable");
        }
    }
    return {};
}

}  // namespace

IndexRun make_index(const IndexRequest& request)
{
    const StopRequests stop_requests;  // outlives the job, whose end removes its files
    IndexJob job(request);
    return job.run();
}

}  // namespace tavlon
