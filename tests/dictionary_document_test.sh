#!/usr/bin/env bash
# Real documents of real words: the forty-odd words of LANGUAGE in
# tests/data/dictionary-words (taken from the spelling dictionaries by
# tools/make_word_samples.py), with a sign and two numbers, indexed in
# reverse through each route LaTeX writes an index by. LaTeX, tavlon-makeindex
# with no option but a style that prints headings, LaTeX again; the index is
# read back from the PDF and checked by tests/typeset_index.py against ICU:
# every word set as written, in the language's order, under its letter's
# heading; the sign and numbers under headings of their own, the same
# headings in every route. The run must say nothing of a Russian order.
# Every route is run and each fault named.
#     dictionary_document_test.sh SOURCE_DIR BUILD_DIR LANGUAGE
# The routes, xelatex first:
#   xelatex     xelatex with polyglossia
#   utf8        pdflatex, [utf8]{inputenc}: UTF-8 bytes in the .idx
#   8bit        pdflatex, the language's 8-bit input encoding: LaTeX's accent
#               and letter escapes (\"a, \k a, \IeC {\ss }, \ensuregreek ...)
#   index       the index package, which writes the document's own 8-bit bytes
#   shorthands  German only: every ä ö ü ß written with babel's shorthands
#               ("a "o "u "s), and Müller beside Muller, Straße beside Strasse
set -euo pipefail
SOURCE_DIR=$1 build=$2 language=$3
. "$SOURCE_DIR/tests/shell_helpers.sh"
DEBIAN_PACKAGE_OF+=([pdflatex]=texlive-latex-base [xelatex]=texlive-xetex [pdftotext]=poppler-utils)

# Per language: the ICU locale, babel's name (none: English with no babel,
# as most are written; polyglossia's is the language's own), the 8-bit
# input encoding and the TeX Live package. No 8-bit encoding has Greek
# under T1: the Greek pdflatex routes set LGR.
declare -A locale_of=([english]=en [german]=de [french]=fr [spanish]=es [polish]=pl [czech]=cs
    [swedish]=sv [hungarian]=hu [danish]=da [turkish]=tr [greek]=el)
declare -A babel_of=([english]="" [german]=ngerman [french]=french [spanish]=spanish [polish]=polish
    [czech]=czech [swedish]=swedish [hungarian]=magyar [danish]=danish [turkish]=turkish [greek]=greek)
declare -A encoding_of=([english]=latin1 [german]=latin1 [french]=latin9 [spanish]=latin1 [polish]=latin2
    [czech]=cp1250 [swedish]=latin1 [hungarian]=latin2 [danish]=latin1 [turkish]=latin5 [greek]=iso-8859-7)
declare -A package_of=([english]=texlive-latex-base [german]=texlive-lang-german [french]=texlive-lang-french
    [spanish]=texlive-lang-spanish [polish]=texlive-lang-polish [czech]=texlive-lang-czechslovak
    [swedish]=texlive-lang-european [hungarian]=texlive-lang-european [danish]=texlive-lang-european
    [turkish]=texlive-lang-european [greek]=texlive-lang-greek)
declare -A iconv_name_of=([latin1]=ISO-8859-1 [latin9]=ISO-8859-15 [latin2]=ISO-8859-2 [cp1250]=CP1250
    [latin5]=ISO-8859-9 [iso-8859-7]=ISO-8859-7)
[[ -n ${locale_of[$language]:-} ]] || fail "no language $language"
locale=${locale_of[$language]} babel=${babel_of[$language]} encoding=${encoding_of[$language]}
fontenc=T1 script=Latin
[[ $language == greek ]] && fontenc=LGR,T1 script=Greek
routes=(xelatex utf8 8bit index)
[[ $language == german ]] && routes+=(shorthands)

require_programs pdflatex xelatex pdftotext kpsewhich iconv fc-list
python=$(command -v /usr/bin/python3 python3 | head -n 1)
[[ -n $python ]] && "$python" -c 'import icu' 2>/dev/null || lacking "ICU for Python (package python3-icu)"
[[ -z $babel ]] || kpsewhich "$babel.ldf" >/dev/null || lacking "babel's $babel (package ${package_of[$language]})"
kpsewhich polyglossia.sty index.sty >/dev/null || lacking "polyglossia and the index package (package texlive-latex-recommended)"
[[ -n $(fc-list 'DejaVu Serif' file) ]] || lacking "the DejaVu fonts (package fonts-dejavu-core)"
words=$SOURCE_DIR/tests/data/dictionary-words/$language.txt
make_work_folder
cd "$WORK"
cat >headings.ist <<'END'
headings_flag 1
heading_prefix "\\idxheading{"
heading_suffix "}\n"
END

# ROUTE.tex, in UTF-8: the preamble of ROUTE, and each word of standard
# input indexed, in reverse.
document() {
    local route=$1 preamble
    case $route in
    utf8 | shorthands) preamble="\\usepackage[$fontenc]{fontenc}
\\usepackage[utf8]{inputenc}" ;;
    8bit | index) preamble="\\usepackage[$fontenc]{fontenc}
\\usepackage[$encoding]{inputenc}" ;;
    xelatex) preamble="\\usepackage{polyglossia}
\\setmainlanguage{$language}
\\setmainfont{DejaVu Serif}" ;;
    esac
    [[ $route != xelatex && -n $babel ]] && preamble+="
\\usepackage[$babel]{babel}"
    if [[ $route == index ]]; then preamble+="
\\usepackage{index}"; else preamble+="
\\usepackage{makeidx}"; fi
    {
        printf '%s\n' '\documentclass{article}' "$preamble" '\makeindex' \
            '\newcommand\idxheading[1]{\par\textbf{$\triangleright$#1}\par\nopagebreak}' \
            '\begin{document}' '\noindent .' '\index{+}\index{42}\index{1984}'
        tac | sed 's/.*/\\index{&}/'
        printf '%s\n' '\printindex' '\end{document}'
    } >"$route.tex"
}

# The words of the shorthands' document: the sample and three pairs that
# makeindex's quote would make one, written with babel's German shorthands;
# and a "! that keeps the quote's meaning.
shorthand_words() {
    { cat "$words"; printf '%s\n' Müller Muller Straße Strasse Äpfel Apfel Ausruf!; } >shorthands.words
    sed 's/ä/"a/g; s/ö/"o/g; s/ü/"u/g; s/ß/"s/g; s/Ä/"A/g; s/Ö/"O/g; s/Ü/"U/g; s/!/"!/' shorthands.words
}

# Runs ROUTE through; prints what is wrong and returns 1, or returns 0.
route() {
    local route=$1 latex=pdflatex
    [[ $route == xelatex ]] && latex=xelatex
    if [[ $route == shorthands ]]; then shorthand_words | document "$route"; else
        cp "$words" "$route.words"
        document "$route" <"$words"
    fi
    if [[ $route == 8bit || $route == index ]]; then
        iconv -f UTF-8 -t "${iconv_name_of[$encoding]}" "$route.tex" >"$route.8bit" && mv "$route.8bit" "$route.tex"
    fi
    $latex -interaction=nonstopmode "$route.tex" >/dev/null 2>&1 </dev/null || {
        echo "$latex failed on the document: $(grep -a -m 3 -A 2 '^!' "$route.log")"
        return 1
    }
    # What each route is for: escapes from the 8-bit input encoding, the
    # document's own bytes from the index package.
    case $route in
    8bit) ! LC_ALL=C grep -aqP '[\x80-\xFF]' "$route.idx" && grep -q '[\]' "$route.idx" ;;
    index) LC_ALL=C grep -aqP '[\x80-\xFF]' "$route.idx" ;;
    esac || { echo "$latex wrote other than this route's form to $route.idx"; return 1; }
    "$build/tavlon-makeindex" -s headings.ist "$route" >"$route.out" 2>&1 </dev/null || {
        echo "tavlon-makeindex failed: $(<"$route.out")"
        return 1
    }
    local said=0
    if grep -i 'russian' "$route.out"; then said=1; fi
    $latex -interaction=nonstopmode "$route.tex" >/dev/null 2>&1 </dev/null || {
        echo "$latex failed on the sorted index: $(grep -a -m 3 -A 2 '^!' "$route.log")"
        return 1
    }
    if LC_ALL=C grep -aE 'Missing character|Unicode character' "$route.log"; then said=1; fi
    if LC_ALL=C grep -a $'\xEF\xBF\xBD' "$route.ind"; then said=1; fi
    pdftotext -raw -f 2 "$route.pdf" "$route.txt"
    "$python" "$SOURCE_DIR/tests/typeset_index.py" "$locale" "$script" "$route.words" "$route.txt" \
        "$route.headings" || said=1
    # Every route sets the headings xelatex does, which sets each letter as
    # written: a heading that LGR's fonts read as other letters shows here.
    if [[ $route != shorthands && -e ${routes[0]}.headings ]] &&
        ! cmp -s "${routes[0]}.headings" "$route.headings"; then
        echo "headings $(paste -sd ' ' "$route.headings"), not the ${routes[0]} route's $(paste -sd ' ' "${routes[0]}.headings")"
        said=1
    fi
    return $said
}

failed=()
for route in "${routes[@]}"; do
    if ! said=$(route "$route" 2>&1); then
        printf '%s: %s\n%s\n' "$language" "$route" "$said" >&2
        failed+=("$route")
    fi
done
((${#failed[@]} == 0)) || fail "$language: ${failed[*]}"
echo "PASSED: $language: ${routes[*]}"
