#!/usr/bin/env bash
# One workflow of the recipes in examples/README.md, run as a user runs it on a small
# document, книга.tex in a folder with a blank and Cyrillic letters in its
# name. Its entries are indexed in the reverse of the hand-checked order
# below; each sorted index file, and the index as typeset in the PDF, must
# hold them in that order.
#     workflow_test.sh SOURCE_DIR BUILD_DIR WORKFLOW ENGINE SETUP
# ENGINE is pdflatex, xelatex or lualatex; SETUP is the input encoding for
# pdflatex, the language package (polyglossia, babel) for the others, or
# russian: polyglossia with Russian as the main language.
# WORKFLOW, and the recipe it runs:
#   imakeidx-latexmk       two imakeidx indexes, examples/latexmkrc as shipped
#   imakeidx-plain         two imakeidx indexes, examples/build-with-index.sh
#   imakeidx-make          two imakeidx indexes, examples/Makefile with INDEXES
#   imakeidx-shell-escape  [noautomatic]{imakeidx}, and the latexmkrc with
#                          full -shell-escape added as examples/README.md says
#   eps-latexmk            makeidx and an .eps figure, which repstopdf
#                          converts under the latexmkrc's restricted shell escape
#   splitidx-split         splitidx's split option, examples/build-with-index.sh
#   splitidx-splitindex    splitidx without it, examples/build-with-splitindex.sh
#   index-package          the index package, examples/build-with-index-package.sh
#   hyperref               makeidx, then hyperref, a page range, examples/build-with-index.sh
#   ukrainian              a Ukrainian document, latexmk -ENGINE with the latexmkrc
#   abbreviations          a list of abbreviations by nomencl and one by glossaries
#                          with automake, examples/build-with-index.sh
#   abbreviations-latexmk  the same, examples/latexmkrc
set -euo pipefail
SOURCE_DIR=$1 build=$2 workflow=$3 engine=$4 setup=$5
. "$SOURCE_DIR/tests/shell_helpers.sh"
DEBIAN_PACKAGE_OF+=([xelatex]=texlive-xetex [lualatex]=texlive-luatex [splitindex]=texlive-latex-extra
    [repstopdf]=texlive-font-utils [gs]=ghostscript [fc-list]=fontconfig
    [pdftotext]=poppler-utils [makeglossaries]=texlive-latex-extra)
examples=$SOURCE_DIR/examples
name=книга

# The hand-checked orders. Russian: capital and small letters together
# (белка, Бобр), Ё as Е (ёлка before ель, Ёлкин after Ахматова), Cyrillic
# before Latin. Ukrainian, with no option: гора before ґанок, ізюм before їжак.
main_order=(арбуз белка Бобр ёлка ель Zebra)
persons_order=(Ахматова бабушкин Бунин Ёлкин Smith)
[[ $workflow == hyperref ]] && main_order=(арбуз белка Бобр ёлка ель Лес Zebra)
[[ $workflow == ukrainian ]] && main_order=(арбуз білка Бобр гора ґанок ізюм їжак Zebra)
persons_title='Указатель имён'
# Abbreviations: вуз before ВЦИОМ, ёмк. before ЕС, Cyrillic before Latin.
if [[ $workflow == abbreviations* ]]; then
    main_order=(АЭС вуз ВЦИОМ ёмк. ЕС HTML)
    persons_order=("${main_order[@]}")
    persons_title='Список сокращений'
fi

# Per workflow: the recipe files, the command, the packages and commands of
# the document, and the sorted files (main index, then persons'). An entry is
# its command with %s for the word.
recipes=() persons_ind= printed='\printindex'
main_entry='\index{%s}' persons_entry='\index[persons]{%s}'
case $workflow in
imakeidx-*)
    package='\usepackage{imakeidx}'
    [[ $workflow == imakeidx-shell-escape ]] && package='\usepackage[noautomatic]{imakeidx}'
    packages="$package
\\makeindex
\\makeindex[name=persons,title=$persons_title]"
    printed='\printindex \printindex[persons]'
    main_ind=$name.ind persons_ind=persons.ind
    case $workflow in
    imakeidx-plain) recipes=(build-with-index.sh) command=(sh build-with-index.sh "$name") ;;
    imakeidx-latexmk | imakeidx-shell-escape) recipes=(latexmkrc) command=(latexmk "$name") ;;
    imakeidx-make) recipes=(Makefile) command=(make "$name.pdf" "INDEXES=$name persons") ;;
    *) fail "no workflow $workflow" ;;
    esac
    ;;
splitidx-*)
    option=
    [[ $workflow == splitidx-split ]] && option='[split]'
    packages="\\usepackage$option{splitidx}
\\makeindex
\\newindex[Предметный указатель]{idx}
\\newindex[$persons_title]{persons}"
    main_entry='\sindex{%s}' persons_entry='\sindex[persons]{%s}'
    printed='\printindex[idx] \printindex[persons]'
    persons_ind=$name-persons.ind
    if [[ $workflow == splitidx-split ]]; then
        recipes=(build-with-index.sh) command=(sh build-with-index.sh "$name") main_ind=$name.ind
    else
        recipes=(build-with-splitindex.sh) command=(sh build-with-splitindex.sh "$name") main_ind=$name-idx.ind
    fi
    ;;
index-package)
    packages="\\usepackage{index}
\\makeindex
\\newindex{persons}{pdx}{pnd}{$persons_title}"
    printed='\printindex \printindex[persons]'
    recipes=(build-with-index-package.sh) command=(sh build-with-index-package.sh "$name")
    main_ind=$name.ind persons_ind=$name.pnd
    ;;
hyperref)
    packages='\usepackage{makeidx}
\usepackage{hyperref}
\makeindex'
    recipes=(build-with-index.sh) command=(sh build-with-index.sh "$name") main_ind=$name.ind
    ;;
eps-latexmk | ukrainian)
    packages='\usepackage{makeidx}
\makeindex'
    [[ $workflow == eps-latexmk ]] && packages+='
\usepackage{graphicx}'
    recipes=(latexmkrc) command=(latexmk "$name") main_ind=$name.ind
    [[ $workflow == ukrainian ]] && command=(latexmk "-$engine" "$name")
    ;;
abbreviations*)
    # nomencl's list is the main one; the glossary's entries are defined in
    # the preamble, labelled by their place in the order.
    definitions=$(for i in "${!persons_order[@]}"; do
        printf '\\newacronym{e%d}{%s}{расшифровка}\n' "$i" "${persons_order[i]}"
    done | tac)
    packages="\\usepackage[automake]{glossaries}
\\makeglossaries
$definitions
\\usepackage{nomencl}
\\makenomenclature"
    main_entry='\nomenclature{%s}{расшифровка}' persons_entry=
    printed="\\printnomenclature \\glsaddall \\printglossary[title=$persons_title]"
    recipes=(build-with-index.sh) command=(env "LATEX=$engine" sh build-with-index.sh "$name")
    [[ $workflow == abbreviations-latexmk ]] && recipes=(latexmkrc) command=(latexmk "$name")
    main_ind=$name.nls persons_ind=$name.gls
    ;;
*) fail "no workflow $workflow" ;;
esac

# The preamble of the language and its fonts.
case $engine:$setup in
pdflatex:*) language_setup="\\usepackage[T2A]{fontenc}
\\usepackage[$setup]{inputenc}
\\usepackage[english,russian]{babel}" ;;
*:polyglossia) language_setup='\usepackage{fontspec}
\setmainfont{DejaVu Serif}
\usepackage{polyglossia}
\setmainlanguage{ukrainian}
\setotherlanguage{english}' ;;
*:russian) language_setup='\usepackage{fontspec}
\setmainfont{DejaVu Serif}
\usepackage{polyglossia}
\setmainlanguage{russian}
\setotherlanguage{english}' ;;
*:babel) language_setup='\usepackage{fontspec}
\setmainfont{DejaVu Serif}
\usepackage[english,ukrainian]{babel}' ;;
*) fail "no setup $setup for $engine" ;;
esac

# What it needs.
if [[ $engine == pdflatex ]]; then
    require_cyrillic_latex
else
    require_programs "$engine" pdftotext fc-list
    [[ -n $(fc-list 'DejaVu Serif' file) ]] || lacking "the DejaVu fonts (package fonts-dejavu-core)"
fi
require_programs kpsewhich "${command[0]}"
[[ $workflow == splitidx-splitindex ]] && require_programs splitindex
[[ $workflow == eps-latexmk ]] && require_programs repstopdf gs
[[ $workflow == abbreviations* ]] && require_programs makeglossaries
needed=()
case $workflow in
imakeidx-*) needed+=(imakeidx.sty) ;;
splitidx-*) needed+=(splitidx.sty) ;;
index-package) needed+=(index.sty) ;;
abbreviations*) needed+=(glossaries.sty tracklang.sty nomencl.sty) ;;
esac
case $setup in
polyglossia | russian) needed+=(fontspec.sty polyglossia.sty) ;;
babel) needed+=(fontspec.sty ukraineb.ldf) ;;
esac
declare -A package_of=([imakeidx.sty]=texlive-latex-extra [splitidx.sty]=texlive-latex-extra
    [index.sty]=texlive-latex-recommended [fontspec.sty]=texlive-latex-recommended
    [polyglossia.sty]=texlive-latex-recommended [ukraineb.ldf]=texlive-lang-cyrillic
    [glossaries.sty]=texlive-latex-extra [tracklang.sty]=texlive-plain-generic [nomencl.sty]=texlive-latex-extra)
for file in "${needed[@]}"; do
    kpsewhich "$file" >/dev/null || lacking "LaTeX's $file (package ${package_of[$file]})"
done

# examples/README.md shows each recipe file in full, so what users copy is what runs here.
for recipe in "${recipes[@]}"; do
    [[ $(<"$examples/README.md") == *"$(<"$examples/$recipe")"* ]] ||
        fail "examples/README.md does not show $recipe as it is"
done

make_work_folder
folder="$WORK/Мои документы"
mkdir "$folder"
cd "$folder"
for recipe in "${recipes[@]}"; do
    case $recipe in
    latexmkrc) cp "$examples/latexmkrc" .latexmkrc ;;
    *) cp "$examples/$recipe" . ;;
    esac
done
if [[ $workflow == imakeidx-shell-escape ]]; then
    # As examples/README.md tells a document that needs full shell escape.
    line="set_tex_cmds('-shell-escape %O %S');"
    [[ $(<"$examples/README.md") == *"$line"* ]] || fail "examples/README.md does not show $line"
    echo "$line" >>.latexmkrc
fi
[[ $workflow == eps-latexmk ]] && cat >square.eps <<'END'
%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 20 20
0 0 moveto 20 0 lineto 20 20 lineto 0 20 lineto closepath fill
%%EOF
END

# The document. The entries, each the command $1 with the word for its %s,
# in the reverse of their order; hyperref's have a range and pages 2 and 3.
entries() {
    local command=$1 word
    shift
    for word in "$@"; do printf '%s\n' "${command//'%s'/"$word"}"; done | tac
}
{
    printf '%s\n' '\documentclass{article}' "$language_setup" "$packages" '\begin{document}' 'Текст.'
    [[ $workflow == eps-latexmk ]] && echo '\includegraphics{square.eps}'
    if [[ $workflow == hyperref ]]; then
        entries "$main_entry" "${main_order[@]/Лес/Лес|(}"
        printf '%s\n' '\newpage Два.\index{белка}' '\newpage Три.\index{белка}\index{Лес|)}'
    else
        entries "$main_entry" "${main_order[@]}"
    fi
    [[ -n $persons_ind && -n $persons_entry ]] && entries "$persons_entry" "${persons_order[@]}"
    printf '%s\n' "$printed" '\end{document}'
} >"$name.utf8.tex"
case $setup in
utf8 | polyglossia | babel | russian) mv "$name.utf8.tex" "$name.tex" ;;
*) iconv -f UTF-8 -t "$setup" "$name.utf8.tex" >"$name.tex" ;;
esac

PATH=$build:$PATH
export PATH
run_logged "${command[@]}"
cp "$WORK/run.log" "$WORK/recipe.log"

# Each sorted file in the hand-checked order, in the document's own form.
in_utf8() {
    case $engine:$workflow in
    pdflatex:index-package | pdflatex:abbreviations*) iconv -f "$setup" -t UTF-8 "$1" ;;
    *:abbreviations*) cat "$1" ;;
    *) "$build/to_utf8" <"$1" ;;
    esac
}
# The entries of a sorted file, in UTF-8, in their order.
listed() {
    case $1 in
    *.gls) in_utf8 "$1" | grep -o '\\glossentry{e[0-9]*}' | tr -dc '0-9\n' |
        while read -r i; do echo "${persons_order[i]}"; done ;;
    *.nls) in_utf8 "$1" | sed -nE 's/^[[:space:]]*\\item \[\{([^}]*)\}\].*/\1/p' ;;
    *) in_utf8 "$1" | sed -nE 's/^[[:space:]]*\\item ([^,]*),.*/\1/p' ;;
    esac
}
check_sorted() {
    local ind=$1
    shift
    [[ -f $ind ]] || fail "no $ind"
    diff -u <(printf '%s\n' "$@") <(listed "$ind") ||
        fail "$ind is not in the expected order"
    case $engine:$setup:$workflow in
    *:*:index-package)
        # The document's own 8-bit bytes come back as they were.
        LC_ALL=C grep -q 'IeC' "$ind" && fail "escapes in $ind"
        iconv -f UTF-8 -t UTF-8 "$ind" >/dev/null 2>&1 && fail "$ind is UTF-8, not $setup"
        local text
        while IFS= read -r text; do
            LC_ALL=C grep -qF "{$text}" "$name.idx" "$name.pdx" || fail "$ind holds bytes the index did not: $text"
        done < <(LC_ALL=C sed -nE 's/^[[:space:]]*\\item ([^,]*),.*/\1/p' "$ind")
        ;;
    *:*:abbreviations*)
        # glossaries and nomencl write the document's own bytes, which come back so.
        LC_ALL=C grep -q 'IeC' "$ind" && fail "escapes in $ind"
        [[ $setup == cp1251 ]] && iconv -f UTF-8 -t UTF-8 "$ind" >/dev/null 2>&1 && fail "$ind is UTF-8, not $setup"
        ;;
    pdflatex:utf8:* | *:polyglossia:* | *:babel:*)
        LC_ALL=C grep -q 'IeC' "$ind" && fail "escapes in $ind, of a UTF-8 index"
        ;;
    *)
        LC_ALL=C grep -q 'IeC' "$ind" || fail "no escapes in $ind"
        LC_ALL=C grep -qP '[\x80-\xFF]' "$ind" && fail "bytes other than escapes in $ind"
        ;;
    esac
    return 0
}
check_sorted "$main_ind" "${main_order[@]}"
[[ -z $persons_ind ]] || check_sorted "$persons_ind" "${persons_order[@]}"

# Set in that order: each entry on a line of its own after the one before,
# the index of persons after its title. The font may draw і with the Latin
# glyph, which pdftotext reads so. An abbreviation is followed by its meaning.
latin_look_alikes='s/і/i/g; s/І/I/g'
text=$(pdftotext -raw "$name.pdf" - | tr -d '\f' | sed 's/,.*//; s/ расшифровка.*//' | sed "$latin_look_alikes")
typeset=("${main_order[@]}")
[[ -z $persons_ind ]] || typeset+=("$persons_title" "${persons_order[@]}")
previous=0
for item in "${typeset[@]}"; do
    item=$(sed "$latin_look_alikes" <<<"$item")
    line=$(awk -v from="$previous" -v item="$item" 'NR > from && $0 == item { print NR; exit }' <<<"$text")
    [[ -n $line ]] || { echo "$text" >&2; fail "the typeset index lacks $item after the entries before it"; }
    previous=$line
done

# What each workflow is about. No recipe lets LaTeX run makeindex over what
# tavlon-makeindex sorted.
# TeX breaks the log's lines at 79 characters: read its messages whole.
log=$name.log
ran=$(tr -d '\n' <"$log" | LC_ALL=C grep -ao 'runsystem(makeindex[^)]*)\.\.\.[a-z]*' || true)
[[ $ran != *executed* ]] || fail "LaTeX ran makeindex: $ran"
refused() {
    [[ $(grep -c 'disabled$' <<<"$ran") == "$1" ]] || fail "LaTeX's own makeindex was not refused $1 times: $ran"
}
case $workflow in
imakeidx-latexmk | imakeidx-make | imakeidx-plain)
    # imakeidx's own makeindex was refused; the recipe sorted both indexes.
    refused 2
    if [[ $workflow == imakeidx-latexmk ]]; then
        grep -q "^Running 'tavlon-makeindex .*\"persons.idx\"'" "$WORK/recipe.log" || fail "latexmk did not sort persons.idx"
        grep -q "^Running 'tavlon-makeindex .*\"$name.idx\"'" "$WORK/recipe.log" || fail "latexmk did not sort $name.idx"
    fi
    ;;
imakeidx-shell-escape)
    [[ -z $ran ]] || fail "imakeidx ran makeindex: $ran"
    grep -q "Remember to run (pdf)latex again after calling" "$log" || fail "imakeidx did not leave the indexes to us"
    grep -qx ' \\write18 enabled.' "$log" || fail "LaTeX ran without full shell escape"
    ;;
abbreviations*)
    refused 1  # glossaries' automake
    ;;
splitidx-splitindex)
    # The file of all the indexes is refused, with the command that splits it.
    status=0
    tavlon-makeindex "$name" 2>"$WORK/refusal" || status=$?
    [[ $status == 1 && $(<"$WORK/refusal") == *splitindex* && ! -e $name.ind ]] ||
        fail "tavlon-makeindex $name took the unsplit index: status $status, $(<"$WORK/refusal")"
    ;;
eps-latexmk)
    grep -q '^<use square-eps-converted-to.pdf>' "$log" || fail "repstopdf did not convert the figure"
    ;;
hyperref)
    sorted=$(in_utf8 "$main_ind")
    grep -qxF '  \item Лес, \hyperpage{1--3}' <<<"$sorted" || fail "no page range for Лес in $main_ind"
    grep -qxF '  \item белка, \hyperpage{1--3}' <<<"$sorted" || fail "no page range for белка in $main_ind"
    [[ $(grep -c '\\item' "$main_ind") == $(grep -c '\\item .*\\hyperpage{' "$main_ind") ]] ||
        fail "a page without \\hyperpage in $main_ind"
    grep -qx 'Лес, 1–3' <<<"$(pdftotext -raw "$name.pdf" -)" || fail "the range is not typeset"
    ;;
esac
echo "PASSED: $workflow with $engine ($setup): ${typeset[*]}"
