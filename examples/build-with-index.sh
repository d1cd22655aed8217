#!/bin/sh
# Builds DOCUMENT.pdf with its index in Russian dictionary order:
#     sh build-with-index.sh DOCUMENT
set -e
doc=${1%.tex}
pdflatex -interaction=nonstopmode "$doc"
tavlon-makeindex "$doc"
pdflatex -interaction=nonstopmode "$doc"
