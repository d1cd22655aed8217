#!/usr/bin/env bash
# The manual pages render without a single groff warning, explain every
# message the programs print, and show the latexmk recipe that the pipeline
# tests run.
#     man_page_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_programs groff
man=$SOURCE_DIR/man
src=$SOURCE_DIR/src

# man renders for the terminal, where a glyph the PostScript fonts have may be missing.
for page in "$man"/*.1; do
    for device in ps utf8 ascii; do
        warnings=$(groff -man -ww -z -T"$device" "$page" 2>&1)
        [[ -z $warnings ]] || fail "groff -T$device warns on $page: $warnings"
    done
done

# The page as read, unhyphenated, on long lines, with blanks folded.
rendered() {
    groff -man -rHY=0 -rLL=250n -Tutf8 -P-cbou "$1" | tr -s ' \n' '  '
}

page=$(rendered "$man/tavlon.1")
while IFS= read -r message; do
    [[ $page == *"$message"* ]] || fail "tavlon.1 lacks $message"
done < <(grep -oE '"Cannot [^"]*"|"[^"]* are the same"' "$src/tavlon_main.cpp" | tr -d '"')

# Each fixed part of tavlon-makeindex's messages, in the program and on its page.
page=$(rendered "$man/tavlon-makeindex.1")
for message in "is an input index; refusing to write over it" \
    "no such style file, here or in TeX's folders" "not found on the PATH, to find the style " \
    "; it comes with TeX Live and MiKTeX" "stopped by signal " " entries lost" "; see " "no .ind written" \
    "left as it was" "named both as the index and as its log; refusing to write both to one file" \
    "holds bytes that are not UTF-8, and " "names no 8-bit input encoding to read them by" \
    "no document's log names an 8-bit input encoding to read them by" \
    "needs the document's LaTeX log, and an index from standard input has none" \
    "not a language babel or polyglossia names, nor a locale of ICU's" \
    " has no order of its own here; sorting in Russian order" \
    "as splitidx writes them " "without its split option; sort them with: splitindex -m tavlon-makeindex " \
    "unknown option (usage: " "cannot be combined with -a: each chooses the order" "a value must follow" "its value is empty" \
    "a LaTeX source, not an index: LaTeX writes its index to " "no index named: give doc or doc.idx, or -i to read standard input" ": written in place: " \
    " (in place, not in one step: " "its folder is not writable" \
    "LaTeX ran makeindex itself (imakeidx, or glossaries' automake), and its next " \
    "run will write makeindex's order over this one: take makeindex out of its shell escape, as "; do
    grep -qF -- "$message" "$src"/makeindex/*.cpp "$src"/tavlon_makeindex_main.cpp || fail "tavlon-makeindex no longer says $message"
    [[ $page == *"$message"* ]] || fail "tavlon-makeindex.1 lacks $message"
done

# upmendex's sorting settings, each with an example, and every attribute
# and value the engine takes, as a user must find them without the sources.
for setting in icu_locale icu_rules icu_attributes character_order; do
    [[ $page == *"$setting \""*"$setting \""* ]] || fail "tavlon-makeindex.1 lacks $setting with an example"
done
attributes=$(sed -n 's/^ *{"\([a-z-]*\)", icu::[A-Z_]*, "\([a-z-]*\)".*/\1 \2/p' "$src/engine/index_sort.cpp")
[[ -n $attributes ]] || fail "the attributes are no longer where this test reads them"
while read -r name value; do
    [[ $page == *"$name"* && $page == *"$value"* ]] || fail "tavlon-makeindex.1 lacks icu_attributes' $name:$value"
done <<<"$attributes"

while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    [[ $page == *"$line"* ]] || fail "tavlon-makeindex.1's EXAMPLES differ from examples/latexmkrc at: $line"
done <"$SOURCE_DIR/examples/latexmkrc"
echo "PASSED"
