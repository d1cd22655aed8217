#!/bin/sh
# Builds DOCUMENT.pdf for the index package, whose
# \newindex{persons}{pdx}{pnd}{Указатель имён} writes DOCUMENT.pdx and
# reads DOCUMENT.pnd back: one tavlon-makeindex line for each \newindex,
# with its extensions, and its own log so as to keep DOCUMENT.ilg.
#     sh build-with-index-package.sh DOCUMENT
set -e
doc=${1%.tex}
pdflatex -interaction=nonstopmode "$doc"
tavlon-makeindex "$doc"
tavlon-makeindex -o "$doc.pnd" -t "$doc.plg" "$doc.pdx"
pdflatex -interaction=nonstopmode "$doc"
