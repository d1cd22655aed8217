#!/bin/sh
# Builds DOCUMENT.pdf with every index that LaTeX writes in Russian dictionary
# order (imakeidx's \makeindex[name=INDEX], splitidx's split option), and the
# lists of abbreviations and symbols of glossaries and nomencl:
#     sh build-with-index.sh DOCUMENT
# LATEX=xelatex or LATEX=lualatex builds it with that engine.
set -e
doc=${1%.tex}
# LaTeX may run each command of TeX's restricted shell escape (repstopdf for
# .eps figures, ...) but makeindex, which imakeidx and glossaries' automake
# would run over the sorted files.
allowed=$(kpsewhich -var-value shell_escape_commands | tr , '\n' | grep -vx makeindex | paste -sd , -)
latex() {
    "${LATEX:-pdflatex}" -interaction=nonstopmode -recorder -cnf-line="shell_escape_commands=$allowed" "$doc"
}
latex
# The files the run wrote, which its .fls records.
sed -n 's/^OUTPUT //p' "$doc.fls" | sort -u | while IFS= read -r file; do
    case $file in
    *.idx) tavlon-makeindex "$file" ;;
    *.nlo) tavlon-makeindex -s nomencl.ist -o "${file%.nlo}.nls" -t "${file%.nlo}.nlg" "$file" ;;
    esac
done
# glossaries names its style file in the .aux; makeglossaries sorts each glossary.
if grep -q '^\\@istfilename' "$doc.aux"; then makeglossaries -m tavlon-makeindex "$doc"; fi
latex
