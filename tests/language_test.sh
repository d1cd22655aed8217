#!/usr/bin/env bash
# A document in LANGUAGE (babel's name) and input ENCODING indexes the
# words of WORDS, a file that lists them in the order that language's
# dictionaries have, checked by hand and against ICU; they are indexed in
# the reverse order. pdflatex, tavlon-makeindex with no option, pdflatex:
# the .ind and the typeset index hold them in that order, Latin last.
#     language_test.sh SOURCE_DIR BUILD_DIR LANGUAGE WORDS ENCODING
set -euo pipefail
SOURCE_DIR=$1 build=$2 language=$3 words=$4 encoding=$5
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_cyrillic_latex
case $language in
ukrainian) ldf=ukraineb.ldf ;;
russian) ldf=russianb.ldf ;;
*) ldf=$language.ldf ;;
esac
kpsewhich "$ldf" >/dev/null || lacking "babel's $language (package texlive-lang-cyrillic)"
expected=$SOURCE_DIR/tests/data/languages/$words.txt

# The hand-checked order is ICU's for the language, Cyrillic first: ICU's
# own Python binding is the independent oracle.
python=$(command -v /usr/bin/python3 python3 | head -n 1)
[[ -n $python ]] && "$python" -c 'import icu' 2>/dev/null || lacking "ICU for Python (package python3-icu)"
case $language in
ukrainian) locale=uk ;; belarusian) locale=be ;; bulgarian) locale=bg ;; serbianc) locale=sr ;; *) locale=ru ;;
esac
"$python" - "$locale" "$expected" <<'END' || fail "$expected is not in ICU's $locale order"
import icu, sys
words = open(sys.argv[2], encoding='utf-8').read().split()
collator = icu.Collator.createInstance(icu.Locale(sys.argv[1]))
sys.exit(0 if sorted(words, key=collator.getSortKey) == words else 1)
END
make_work_folder
cd "$WORK"

{
    cat <<END
\\documentclass{article}
\\usepackage[T2A]{fontenc}
\\usepackage[$encoding]{inputenc}
\\usepackage[english,$language]{babel}
\\usepackage{makeidx}
\\makeindex
\\begin{document}
\\noindent .
END
    tac "$expected" | sed 's/.*/\\index{&}/'
    printf '%s\n' '\printindex' '\end{document}'
} | iconv -f UTF-8 -t "$encoding" >doc.tex

run_logged pdflatex -interaction=nonstopmode doc.tex
run_logged "$build/tavlon-makeindex" doc
run_logged pdflatex -interaction=nonstopmode doc.tex

if [[ $encoding == utf8 ]]; then
    LC_ALL=C grep -q 'IeC' doc.ind && fail "escapes in a UTF-8 document's index"
else
    LC_ALL=C grep -q 'IeC' doc.idx || fail "pdflatex wrote no escapes to doc.idx"
    LC_ALL=C grep -qP '[\x80-\xFF]' doc.ind && fail "bytes other than escapes in doc.ind: $(grep -aP '[\x80-\xFF]' doc.ind)"
fi
diff -u "$expected" <("$build/to_utf8" <doc.ind | grep -E '^[[:space:]]*\\item ' | sed -E 's/^[[:space:]]*\\item //; s/,.*//') ||
    fail "doc.ind is not in $language order"

# Set in that order: each word on a line of its own, after the one before.
# The fonts draw і, ј and ѕ with the Latin glyphs, which pdftotext reads so.
latin_look_alikes='s/і/i/g; s/І/I/g; s/ј/j/g; s/Ј/J/g; s/ѕ/s/g; s/Ѕ/S/g'
text=$(pdftotext -raw doc.pdf - | sed 's/,.*//')
previous=0
while read -r word; do
    word=$(sed "$latin_look_alikes" <<<"$word")
    line=$(awk -v from="$previous" -v word="$word" 'NR > from && $0 == word { print NR; exit }' <<<"$text")
    [[ -n $line ]] || { echo "$text" >&2; fail "the typeset index lacks $word after the words before it"; }
    previous=$line
done <"$expected"
echo "PASSED: $language in $encoding: $(paste -sd ' ' "$expected")"
