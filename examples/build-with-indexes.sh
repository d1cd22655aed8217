#!/bin/sh
# Builds DOCUMENT.pdf with DOCUMENT.idx and each further INDEX in Russian
# dictionary order: imakeidx's \makeindex[name=INDEX], or splitidx's
# \newindex{NAME} with its split option, which writes DOCUMENT-NAME.idx:
#     sh build-with-indexes.sh DOCUMENT INDEX...
# -no-shell-escape keeps imakeidx from running makeindex over the sorted
# indexes; a document that needs shell escape loads [noautomatic]{imakeidx}.
set -e
doc=${1%.tex}
shift
pdflatex -interaction=nonstopmode -no-shell-escape "$doc"
for index in "$doc" "$@"; do
    tavlon-makeindex "$index"
done
pdflatex -interaction=nonstopmode -no-shell-escape "$doc"
