#!/usr/bin/env bash
# One recipe of examples/README.md run on one example document, as a user runs it,
# in a folder with a blank and Cyrillic letters in its name: pdflatex writes
# the index, it is sorted, and pdflatex typesets the document with it.
#     recipe_test.sh SOURCE_DIR BUILD_DIR RECIPE DOCUMENT
# RECIPE is plain (examples/build-with-index.sh), latexmk (examples/latexmkrc)
# or make (examples/Makefile), which use tavlon-makeindex, or low-level
# (examples/low-level-cp1251.sh: tavlon, then makeindex under a CP-1251
# locale); DOCUMENT is an examples/*.tex without .tex.
set -euo pipefail
SOURCE_DIR=$1 build=$2 recipe=$3 document=$4
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_cyrillic_latex
name=диссертация
case $recipe in
plain) recipe_file=build-with-index.sh saved_as=build-with-index.sh command=(sh build-with-index.sh "$name") ;;
latexmk) recipe_file=latexmkrc saved_as=.latexmkrc command=(latexmk "$name") ;;
make) recipe_file=Makefile saved_as=Makefile command=(make "$name.pdf") ;;
low-level) recipe_file=low-level-cp1251.sh saved_as=low-level.sh command=(sh low-level.sh "$name") ;;
*) fail "no recipe $recipe" ;;
esac
require_programs "${command[0]}"
if [[ $recipe == low-level ]]; then
    require_programs makeindex localedef
    require_russian_locale_source
fi
examples=$SOURCE_DIR/examples

# examples/README.md shows the recipe file in full, so what users copy is what runs here.
[[ $(<"$examples/README.md") == *"$(<"$examples/$recipe_file")"* ]] ||
    fail "examples/README.md does not show $recipe_file as it is"

make_work_folder
folder="$WORK/Мои документы"
mkdir "$folder"
cp "$examples/$document.tex" "$folder/$name.tex"
cp "$examples/$recipe_file" "$folder/$saved_as"
cd "$folder"
PATH=$build:$PATH
export PATH
run_logged "${command[@]}"

cmp "$name.idx" "$examples/$document.idx" ||
    fail "pdflatex no longer writes examples/$document.idx"
if [[ $recipe == low-level ]]; then
    diff -u "$EXPECTED_ORDER" <(index_entries "$name.ind") || fail "$name.ind is not in the expected order"
    expected=$EXPECTED_ORDER
else
    # The sorted index comes back in the document's own form.
    if [[ $document == *utf8 ]]; then LC_ALL=C grep -q 'IeC' "$name.ind" && fail "escapes in a UTF-8 document's index"
    else LC_ALL=C grep -q $'\xD0' "$name.ind" && fail "UTF-8 in the index of a $document document"
    fi
    diff -u "$DICTIONARY_ORDER" <(dictionary_entries "$name.ind" "$build/to_utf8") ||
        fail "$name.ind is not in Russian dictionary order"
    expected=$DICTIONARY_ORDER
fi
assert_typeset_in_order "$name.pdf" "$expected"

echo "PASSED: the $recipe recipe on $document. Index order:"
grep -v indexspace "$expected" | sed 's/^\\item //' | paste -sd '|' | sed 's/|/, /g'
