#!/usr/bin/env bash
# What tavlon-makeindex gives and tells a document, through real pdflatex runs.
#     latex_document_test.sh SOURCE_DIR BUILD_DIR CASE
# CASE:
#   latex-makeindex  an imakeidx document built with plain pdflatex, whose
#                    restricted shell escape lets imakeidx run makeindex:
#                    the run succeeds and says so in one note, not under -q;
#                    built with examples/build-with-index.sh, no note
#   cp1251-latin     a Russian cp1251 document whose index holds only Latin
#                    words, numbers and a sign, sorted with headings: the
#                    heading «Символы» reaches LaTeX as escapes and is set
#   english          two English documents, with babel and without, sorted
#                    with headings: makeindex's English headings, set as
#                    they are, and no word of a Russian order
set -euo pipefail
SOURCE_DIR=$1 build=$2 case=$3
. "$SOURCE_DIR/tests/shell_helpers.sh"
DEBIAN_PACKAGE_OF+=([pdflatex]=texlive-latex-base [pdftotext]=poppler-utils)

require_programs pdflatex pdftotext kpsewhich
case $case in
latex-makeindex) kpsewhich imakeidx.sty >/dev/null || lacking "LaTeX's imakeidx.sty (package texlive-latex-extra)" ;;
cp1251-latin) require_cyrillic_latex ;;
english) ;;
*) fail "no case $case" ;;
esac
make_work_folder
cd "$WORK"
note='LaTeX ran makeindex itself'

# NAME.tex: PREAMBLE, and an index of Latin words, a number and a sign.
document() {
    printf '%s\n' '\documentclass{article}' "$2" '\begin{document}' 'Text.' \
        '\index{Zebra}\index{apple}\index{1984}\index{+}' '\printindex' '\end{document}' >"$1.tex"
}
cat >headings.ist <<'END'
headings_flag 1
heading_prefix "{\\bfseries "
heading_suffix "}\\par\\nopagebreak\n"
END

# pdflatex, the sorting with headings, pdflatex: the second run ends well.
# The headings as typeset, one a line, go to $headings.
sorted_with_headings() {
    run_logged pdflatex -interaction=nonstopmode "$1.tex"
    "$build/tavlon-makeindex" -s headings.ist "$1" 2>"$1.err" || { cat "$1.err"; fail "tavlon-makeindex $1"; }
    run_logged pdflatex -interaction=nonstopmode "$1.tex"
    ! LC_ALL=C grep -aE 'Unicode character|Error' "$1.log" || fail "pdflatex complains of $1.ind"
    LC_ALL=C grep -qP '[\x80-\xFF]' "$1.ind" && fail "bytes that are not ASCII in $1.ind: $(LC_ALL=C grep -aP '[\x80-\xFF]' "$1.ind")"
    headings=$(pdftotext -raw "$1.pdf" - | grep -xE 'Symbols|Numbers|Символы|Числа' || true)
}

case $case in
latex-makeindex)
    document doc '\usepackage{imakeidx}
\makeindex'
    run_logged pdflatex -interaction=nonstopmode doc.tex
    tr -d '\n' <doc.log | grep -q 'runsystem(makeindex[^)]*)\.\.\.executed' ||
        fail "pdflatex did not let imakeidx run makeindex: $(grep -a runsystem doc.log)"
    for quiet in '' -q; do
        status=0
        rm -f doc.ind
        "$build/tavlon-makeindex" $quiet doc 2>err || status=$?
        [[ $status == 0 && -s doc.ind ]] || { cat err; fail "tavlon-makeindex $quiet doc failed: status $status"; }
        said=$(grep -c "^tavlon-makeindex: doc\.log: $note" err || true)
        if [[ -z $quiet ]]; then
            [[ $said == 1 ]] || { cat err; fail "the note that LaTeX ran makeindex is given $said times"; }
            grep -q "take makeindex out of its shell escape" err || fail "the note gives no remedy: $(<err)"
        else
            [[ ! -s err ]] || fail "tavlon-makeindex -q doc says: $(<err)"
        fi
    done
    # The recipe takes makeindex out of LaTeX's shell escape: nothing to say.
    cp "$SOURCE_DIR/examples/build-with-index.sh" .
    PATH=$build:$PATH run_logged sh build-with-index.sh doc
    ! grep "$note" "$WORK/run.log" || fail "the note, after the recipe's LaTeX run: $(grep -a runsystem doc.log)"
    ;;
cp1251-latin)
    document doc '\usepackage[T2A]{fontenc}
\usepackage[cp1251]{inputenc}
\usepackage[english,russian]{babel}
\usepackage{makeidx}
\makeindex'
    sorted_with_headings doc
    LC_ALL=C grep -q 'IeC' doc.ind || fail "the headings are not escapes in doc.ind"
    [[ $headings == Символы ]] || fail "the headings are set as: $headings"
    ;;
english)
    document babel '\usepackage[english]{babel}
\usepackage{makeidx}
\makeindex'
    document plain '\usepackage{makeidx}
\makeindex'
    for doc in babel plain; do
        sorted_with_headings "$doc"
        [[ $headings == Symbols ]] || fail "$doc.pdf's headings are set as: $headings"
        ! grep -i 'russian' "$doc.err" || fail "tavlon-makeindex speaks of a Russian order for $doc"
    done
    ;;
esac
echo "PASSED: $case"
