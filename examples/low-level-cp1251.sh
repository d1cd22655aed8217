#!/bin/sh
# The low-level way, with tavlon alone: makeindex sorts the Windows-1251
# bytes under a Russian CP-1251 locale. Builds DOCUMENT.pdf:
#     sh low-level-cp1251.sh DOCUMENT
set -e
doc=${1%.tex}
# makeindex -L sorts by the locale: make a Russian CP-1251 one, once, here.
[ -d .locale/ru_RU.CP1251 ] || { mkdir -p .locale && localedef -i ru_RU -f CP1251 .locale/ru_RU.CP1251; }
pdflatex -interaction=nonstopmode "$doc"
tavlon "$doc.idx" "$doc-cp1251.idx"
LOCPATH="$PWD/.locale" LC_ALL=ru_RU.CP1251 makeindex -L "$doc-cp1251.idx" -o "$doc.ind"
pdflatex -interaction=nonstopmode "$doc"
