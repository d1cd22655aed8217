#include "index_engine.h"

#include <memory>
#include <utility>

#include "collation.h"
#include "index_sort.h"
#include "index_writer.h"

namespace tavlon::engine {

namespace {

std::string located(const std::string& file, std::size_t line, const std::string& why)
{
    return file + ":" + std::to_string(line) + ": " + why;
}

// The styles laid over the base in order, each one's problems told in the
// transcript under the line that names it.
Style read_styles(const EngineInput& input, EngineRun& run)
{
    Style style = input.base;
    for (const SourceText& source : input.styles) {
        const StyleResult result = read_style(source.text, style);
        run.ilg += "Scanning style file " + source.file + "... done (" + std::to_string(result.applied) +
                   " attributes redefined, " + std::to_string(result.problems.size()) + " ignored).\n";
        for (const StyleProblem& problem : result.problems) {
            run.style_problems.push_back(located(source.file, problem.line, problem.why));
            run.ilg += run.style_problems.back() + "\n";
        }
    }
    return style;
}

// The order the style asks for, or null with run.problem saying why not.
// A sorting setting that cannot be honoured is left out, as upmendex warns
// of it and goes on; rules that ICU refuses stop the run, as they stop it.
std::unique_ptr<Collation> open_collation(const Style& style, EngineRun& run)
{
    const CollationChoice choice = collation_of(style);
    if (!choice.problem.empty()) {
        run.style_problems.push_back(choice.problem);
        run.ilg += choice.problem + "\n";
    }
    CollationOpening opening = Collation::open(choice.settings);
    if (opening.collation == nullptr) {
        run.problem = std::move(opening.problem);
    }
    return std::move(opening.collation);
}

// Every index's entries in input order, and the readings whose storages
// and levels they view.
struct Entries {
    std::vector<IndexEntry> entries;
    std::vector<IndexReading> readings;
};

Entries read_indexes(EngineInput& input, const Style& style, EngineRun& run)
{
    Entries read;
    for (SourceText& source : input.indexes) {
        IndexReading reading =
            read_index(source.text, source.file, style,
                       {input.options.compress_blanks, input.stopped, input.options.letter_shorthands});
        if (reading.stopped) {
            run.stopped = true;
            return read;
        }
        std::string().swap(source.text);  // the reading holds what it needs
        run.ilg += "Scanning input file " + source.file + "... done (" + std::to_string(reading.entries.size()) +
                   " entries accepted, " + std::to_string(reading.rejected.size()) + " rejected).\n";
        for (RejectedLine& rejected : reading.rejected) {
            run.ilg += rejected.message() + "\n";
            run.rejected.push_back(std::move(rejected));
        }
        run.entries += reading.entries.size();
        if (read.entries.empty()) {
            read.entries = std::move(reading.entries);
        } else {
            read.entries.insert(read.entries.end(), reading.entries.begin(), reading.entries.end());
        }
        std::vector<IndexEntry>().swap(reading.entries);
        read.readings.push_back(std::move(reading));
    }
    return read;
}

// The .ind's text about as long as the entries' storage again: a guess to
// lay it out once, not a bound.
std::size_t expected_size(const Entries& read)
{
    std::size_t size = 0;
    for (const IndexReading& reading : read.readings) {
        size += 2 * reading.storage.size();
    }
    return size;
}

}  // namespace

EngineRun run_engine(EngineInput input)
{
    EngineRun run;
    run.ilg = TRANSCRIPT_HEAD;
    const Style style = read_styles(input, run);
    const std::unique_ptr<Collation> collation = open_collation(style, run);
    if (collation == nullptr) {
        run.ilg += run.problem + "\n";
        return run;
    }
    Entries read = read_indexes(input, style, run);
    if (run.stopped) {
        return run;
    }
    run.ilg += "Sorting entries... done.\n";
    // Each group is written as it is sorted: the index is never held whole
    // beside its text.
    const SortOptions sorting{input.options.letter_ordering, input.options.no_implicit_ranges, input.stopped};
    IndexText text(style, input.options.start_page, expected_size(read));
    SortOutcome outcome = sort_index_into(read.entries, style, *collation, sorting, text);
    if (outcome.stopped) {
        run.stopped = true;
        return run;
    }
    std::vector<IndexEntry>().swap(read.entries);
    read.readings.clear();
    run.ind = text.finish();
    run.warnings = std::move(outcome.warnings);
    run.ilg += "Generating output file " + input.output_name + "... done (" + std::to_string(count_lines(run.ind)) +
               " lines, " + std::to_string(run.warnings.size()) + " warnings).\n";
    for (const PageWarning& warning : run.warnings) {
        run.ilg += located(warning.file, warning.line, warning.why) + "\n";
    }
    run.stopped = input.stopped != nullptr && input.stopped();
    return run;
}

}  // namespace tavlon::engine
