// What tavlon-makeindex reads: the indexes (files, or standard input) and
// the styles, whole, as the document wrote them; and where the document
// that wrote an index lies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "encoding/written_forms.h"
#include "engine/index_engine.h"
#include "makeindex/run_result.h"

namespace tavlon {

using engine::SourceText;

// Standard input's name in messages and the transcript, as makeindex's.
inline constexpr char STANDARD_INPUT[] = "stdin";
// Finds TeX's own style files.
inline constexpr char STYLE_FINDER[] = "kpsewhich";

// As makeindex: the name as given if it is a file, else with .idx added;
// a name with a dot of its own (thesis.v2) too, where that file is there.
[[nodiscard]] std::string index_path(const std::string& given);

[[nodiscard]] std::string without_extension(const std::string& path);

// The document that wrote index, without the extension: the index's own
// base name (doc.idx, doc.pdx), or else that of the LaTeX log beside it
// that says it wrote the index (imakeidx's persons.idx, splitidx's
// doc-persons.idx), or else the name before a dash (the parts splitindex
// makes of doc.idx).
[[nodiscard]] std::string document_of(const std::string& index);

// What the indexes' own bytes showed before their letters were read.
struct IndexBytes {
    bool has_escapes = false;  // "\IeC {\", the head of LaTeX's letter escapes
    bool has_8bit = false;     // a byte from 80 up
    bool has_strays = false;   // a byte that is not UTF-8, where UTF-8 was read
};

// Each index file, then standard input where asked for, read whole, its
// letters to UTF-8 as they arrive (see append_letters): page's bytes where
// the document's log names its 8-bit input encoding, else UTF-8; each
// letter's form noted in forms for the way back.
[[nodiscard]] IndexRun read_indexes(const std::vector<std::string>& paths, bool standard_input, const Codepage* page,
                                    WrittenForms& forms, std::vector<SourceText>& indexes, IndexBytes& bytes);

// A LaTeX source given for its index (thesis.tex for thesis.idx) is
// refused in one line, rather than with a rejected line for each \index in
// it; kept ends the message.
[[nodiscard]] IndexRun refuse_latex_source(const SourceText& index, const std::string& kept);

struct IndexesScanned {
    std::string first_non_utf8;  // "doc.idx:3", the first line that is not UTF-8
};

// Refuses splitidx's entries of several indexes in one file, which would be
// merged into one index in silence.
// Their lines that are not UTF-8 are looked for where bytes has strays.
[[nodiscard]] IndexRun scan_indexes(const std::vector<SourceText>& indexes, std::string_view keyword,
                                    const IndexBytes& bytes, IndexesScanned& scanned);

// The style given: a file here (with or without .ist), else one of TeX's
// found by kpsewhich. kept ends the message of a style that is nowhere.
[[nodiscard]] IndexRun read_style(const std::string& given, const std::string& kept, SourceText& style);

}  // namespace tavlon
