#!/bin/sh
# Builds DOCUMENT.pdf for the index package, whose
# \newindex{persons}{pdx}{pnd}{Указатель имён} writes DOCUMENT.pdx and
# reads DOCUMENT.pnd back: one tavlon-makeindex line for each \newindex,
# with its extensions, and its own log so as to keep DOCUMENT.ilg.
#     sh build-with-index-package.sh DOCUMENT
set -e
doc=${1%.tex}
# LaTeX may run each command of TeX's restricted shell escape but makeindex,
# as in build-with-index.sh.
allowed=$(kpsewhich -var-value shell_escape_commands | tr , '\n' | grep -vx makeindex | paste -sd , -)
latex() { pdflatex -interaction=nonstopmode -cnf-line="shell_escape_commands=$allowed" "$doc"; }
latex
tavlon-makeindex "$doc"
tavlon-makeindex -o "$doc.pnd" -t "$doc.plg" "$doc.pdx"
latex
