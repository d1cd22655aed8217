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
pdflatex -interaction=nonstopmode "$doc"
splitindex -m tavlon-makeindex "$doc"
pdflatex -interaction=nonstopmode "$doc"
