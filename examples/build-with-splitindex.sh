#!/bin/sh
# Builds DOCUMENT.pdf when splitidx, without its split option, writes every
# index into DOCUMENT.idx: splitindex puts each index's entries into
# DOCUMENT-NAME.idx (those with no name into DOCUMENT-idx.idx) and runs
# tavlon-makeindex on each. The document prints them with \printindex[NAME]
# and \printindex[idx], or all with \printindex*.
#     sh build-with-splitindex.sh DOCUMENT
# splitindex gives the file names to the shell unquoted: no blanks in DOCUMENT.
set -e
doc=${1%.tex}
# LaTeX may run each command of TeX's restricted shell escape but makeindex,
# as in build-with-index.sh.
allowed=$(kpsewhich -var-value shell_escape_commands | tr , '\n' | grep -vx makeindex | paste -sd , -)
latex() { pdflatex -interaction=nonstopmode -cnf-line="shell_escape_commands=$allowed" "$doc"; }
latex
splitindex -m tavlon-makeindex "$doc"
latex
