#!/usr/bin/env bash
# A cp1251 document whose index style sets a line in cp1251, with Р and С
# before a dash and an ellipsis, and quotes: tavlon-makeindex gives the
# sorted index back in escapes, and pdflatex sets that line from it as the
# document sets it itself.
#     style_bytes_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR=$1 build=$2
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_cyrillic_latex
make_work_folder
mkdir "$WORK/book"
cd "$WORK/book"

line='Р–С «Указатель» С…'
iconv -f UTF-8 -t CP1251 >doc.tex <<END
\documentclass{article}
\usepackage[T2A]{fontenc}
\usepackage[cp1251]{inputenc}
\usepackage{makeidx}
\makeindex
\begin{document}
\noindent $line
\index{ёж}\index{арбуз}
\printindex
\end{document}
END
iconv -f UTF-8 -t CP1251 >doc.ist <<END
preamble "\\\\begin{theindex}\\n\\\\item $line\\n"
END

run_logged pdflatex -interaction=nonstopmode doc.tex
LC_ALL=C grep -q 'IeC' doc.idx || fail "pdflatex wrote no escapes to doc.idx"
run_logged "$build/tavlon-makeindex" -s doc.ist doc
run_logged pdflatex -interaction=nonstopmode doc.tex

LC_ALL=C grep -q 'IeC' doc.ind || fail "doc.ind is not in escapes"
# The document's own line comes first; pdftotext reads … as three dots.
text=$(pdftotext -raw doc.pdf -)
own=$(head -n 1 <<<"$text")
[[ $own == 'Р–С «Указатель» С'* ]] || fail "pdflatex set the document's line as: $own"
[[ $(grep -cxF "$own" <<<"$text") == 2 ]] || {
    echo "$text" >&2
    fail "the style's line is not set from doc.ind as in the document"
}
[[ $(ls) == $'doc.aux\ndoc.idx\ndoc.ilg\ndoc.ind\ndoc.ist\ndoc.log\ndoc.pdf\ndoc.tex' ]] ||
    fail "files left beside the document: $(ls | paste -sd ' ')"
echo "PASSED: a cp1251 style's line reaches the typeset index as written"
