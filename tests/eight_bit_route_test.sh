#!/usr/bin/env bash
# One route by which pdflatex writes an 8-bit document's index: the words
# indexed in reverse order come back from tavlon-makeindex in their order,
# every entry byte for byte as LaTeX wrote it, and pdflatex reads the
# sorted index back.
#     eight_bit_route_test.sh SOURCE_DIR BUILD_DIR ROUTE
# ROUTE: latin1 (T1, makeidx: accents bare, letters that are commands in
# \IeC), latin2-index (the index package: the document's own bytes), or
# greek (LGR and iso-8859-7: \IeC {\textalpha }, \ensuregreek).
set -euo pipefail
SOURCE_DIR=$1 build=$2 route=$3
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_programs pdflatex iconv
case $route in
latin1)
    encoding=latin1 charset=ISO-8859-1 fonts=T1 language=ngerman package=makeidx
    words='Apfel Äpfel år ítem Muller Müller naïve senor señor Strasse Straße Zahl zebra' ;;
latin2-index)
    encoding=latin2 charset=ISO-8859-2 fonts=T1 language=polish package=index
    words='ać ąę lody Łódź swat świt zebra żółw' ;;
greek)
    kpsewhich iso-8859-7.def >/dev/null || lacking "LaTeX's Greek support (package texlive-lang-greek)"
    encoding=iso-8859-7 charset=ISO-8859-7 fonts=LGR,T1 language=greek package=makeidx
    words='Αθήνα άλσος Άλσος αλφα βήτα ωμέγα' ;;
*) fail "no route $route" ;;
esac
make_work_folder
cd "$WORK"

read -ra ordered <<<"$words"
entries=""
for ((k = ${#ordered[@]} - 1; k >= 0; --k)); do
    entries+="\\index{${ordered[k]}}"
done
iconv -f UTF-8 -t "$charset" >doc.tex <<END
\documentclass{article}
\usepackage[$fonts]{fontenc}
\usepackage[$encoding]{inputenc}
\usepackage[$language]{babel}
\usepackage{$package}
\makeindex
\begin{document}
x$entries
\printindex
\end{document}
END

run_logged pdflatex -interaction=nonstopmode doc.tex
[[ $(wc -l <doc.idx) == "${#ordered[@]}" ]] || fail "pdflatex wrote no entry a word: $(cat doc.idx)"
run_logged "$build/tavlon-makeindex" doc
# The entries as LaTeX wrote them, last written first, are the .ind's.
LC_ALL=C sed -E 's/^\\indexentry ?\{(.*)\}\{1\}$/\1/' doc.idx | tac >written.txt
LC_ALL=C grep -aE '^[[:space:]]*\\item ' doc.ind | LC_ALL=C sed -E 's/^[[:space:]]+\\item //; s/, 1$//' >sorted.txt
cmp -s written.txt sorted.txt || {
    diff written.txt sorted.txt >&2 || true
    fail "doc.ind does not give the entries back in order as written"
}
run_logged pdflatex -interaction=nonstopmode -halt-on-error doc.tex
echo "PASSED: the $route route sorted and given back as written"
