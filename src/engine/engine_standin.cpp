// TEMPORARY stand-in for run_engine until the engine's writer is merged;
// it sorts by the first level's key alone and writes plain items. Deleted
// then.
#include <algorithm>

#include "engine/collation.h"
#include "engine/index_engine.h"

namespace tavlon::engine {

// Reads each style over the base in input order, opens the collation for the style's locale, reads
// every index, sorts and writes one item per entry between preamble and postamble; if the
// collation fails to open, only problem and style_problems are set on return.
EngineRun run_engine(const EngineInput& input)
{
    EngineRun run;
    Style style = input.base;
    for (const SourceText& text : input.styles) {
        // Every read_style call is handed the same style, so each later style file works on the
        // result of the earlier ones.
        for (const StyleProblem& problem : read_style(text.text, style).problems) {
            run.style_problems.push_back(text.file + ":" + std::to_string(problem.line) + ": " + problem.why);
        }
    }
    CollationSettings settings;
    settings.locale = style.icu_locale;
    CollationOpening opening = Collation::open(settings);
    if (!opening.collation) {
        run.problem = opening.problem;
        return run;
    }
    std::vector<IndexEntry> entries;
    run.ilg = "This is a stand-in.\n";
    for (const SourceText& index : input.indexes) {
        IndexReading reading = read_index(index.text, index.file, style, {input.options.compress_blanks});
        run.ilg += "Scanning input file " + index.file + "...done (" + std::to_string(reading.entries.size()) +
                   " entries accepted, " + std::to_string(reading.rejected.size()) + " rejected).\n";
        for (RejectedLine& line : reading.rejected) {
            run.ilg += line.message() + "\n";
            run.rejected.push_back(std::move(line));
        }
        entries.insert(entries.end(), reading.entries.begin(), reading.entries.end());
    }
    run.entries = entries.size();
    // Compares only the first level's keys, and stable_sort keeps entries whose keys compare equal
    // in input order, across index files as well.
    std::stable_sort(entries.begin(), entries.end(), [&](const IndexEntry& a, const IndexEntry& b) {
        return opening.collation->compare(a.levels[0].key, b.levels[0].key) < 0;
    });
    run.ind = style.preamble;
    if (!input.options.start_page.empty()) {
        run.ind += style.setpage_prefix + input.options.start_page + style.setpage_suffix;
    }
    for (const IndexEntry& entry : entries) {
        const EntryLevel& level = entry.levels[0];
        // Uses the level's text where it has one, else its key; nothing follows entry.page, so
        // anything that separates items must come from item_0.
        run.ind += style.item_0 + (level.has_text ? level.text : level.key) + style.delim_0 + entry.page;
    }
    run.ind += style.postamble;
    return run;
}

}  // namespace tavlon::engine
