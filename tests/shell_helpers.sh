# shellcheck shell=bash
# Sourced by the shell tests that drive LaTeX, makeindex, groff and make.
# The caller sets `set -euo pipefail` and SOURCE_DIR.

# Programs run as a user runs them, not as part of the make that may be
# running the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL

# Ends the test when something it needs is not installed: skipped on a
# developer's machine, failed in CI, where .ci/run must install everything.
# One line for each missing thing, so that all of them are named at once.
lacking() {
    local thing
    for thing in "$@"; do
        if [[ ${CI:-} == true ]]; then
            echo "FAILED: not installed: $thing" >&2
        else
            echo "SKIPPED: not installed: $thing"
        fi
    done
    [[ ${CI:-} != true ]] || exit 1
    exit 77  # SKIP_RETURN_CODE of these tests
}

# The Debian package of each program the tests run, for the skip message.
declare -A DEBIAN_PACKAGE_OF=(
    [latex]=texlive-latex-base [makeindex]=texlive-binaries [dvi2tty]=texlive-binaries
    [latexmk]=latexmk [localedef]=libc-bin [iconv]=libc-bin [groff]=groff
    [make]=make [cmake]=cmake [sh]=dash [setpriv]=util-linux [python3]=python3 [kpsewhich]=texlive-binaries
)

require_programs() {
    local program missing=()
    for program in "$@"; do
        command -v "$program" >/dev/null ||
            missing+=("$program (package ${DEBIAN_PACKAGE_OF[$program]:-unknown})")
    done
    ((${#missing[@]} == 0)) || lacking "${missing[@]}"
}

# localedef needs the locale's source, which Debian ships in `locales`.
require_russian_locale_source() {
    [[ -e /usr/share/i18n/locales/ru_RU ]] || lacking "the ru_RU locale source (package locales)"
}

# pdflatex with LaTeX's Cyrillic support and Type 1 fonts, and pdftotext
# and iconv to read what it set.
require_cyrillic_latex() {
    require_programs pdflatex pdftotext iconv
    kpsewhich t2aenc.def >/dev/null || lacking "LaTeX's Cyrillic support (package texlive-lang-cyrillic)"
    kpsewhich sfrm1000.pfb >/dev/null || lacking "Type 1 Cyrillic fonts (package cm-super)"
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A private folder, removed when the test ends however it ends.
make_work_folder() {
    WORK=$(mktemp -d)
    trap 'rm -rf "$WORK"' EXIT
}

# Runs a command quietly into a log, which is shown only if it fails.
run_logged() {
    local log=$WORK/run.log
    "$@" </dev/null >"$log" 2>&1 || { cat "$log"; fail "$*"; }
}

# The entries of a .ind file in UTF-8, one a line: "\item TEXT" or
# "\subitem TEXT", TEXT cut at its first comma, where the pages begin.
index_entries() {
    LC_ALL=C grep -aE '^[[:space:]]*\\(sub)*item ' "$1" |
        LC_ALL=C sed -E 's/^[[:space:]]+//; s/,.*//' | iconv -f CP1251 -t UTF-8
}

# The order of the example documents' index, stated by hand from the
# alphabet: capitals and small letters together, Ё escapes first.
EXPECTED_ORDER=$SOURCE_DIR/tests/data/russian-index-order.txt

# The order tavlon-makeindex gives the same index: Russian dictionary order,
# Ё as Е, capitals and small letters together, a group per letter, each
# group ended by \indexspace. Checked by hand against the alphabet.
DICTIONARY_ORDER=$SOURCE_DIR/tests/data/russian-dictionary-order.txt

# The entries and group ends of a .ind, in UTF-8 made by the converter $2.
dictionary_entries() {
    "$2" <"$1" | grep -E '^[[:space:]]*\\((sub)*item |indexspace)' | sed -E 's/^[[:space:]]+//; s/,.*//'
}

# The entries of the order file $2 that are set as one line of plain text
# must appear in that order in the PDF $1's index.
assert_typeset_in_order() {
    local text previous=0 line item
    text=$(pdftotext -raw "$1" - | tr -d '\f' | sed -n '/Предметный указатель/,$p' | sed 's/,.*//')
    while read -r _ item; do
        [[ -z $item || $item == *[\\\ ]* ]] && continue  # escapes and long lines are set otherwise
        line=$(awk -v from="$previous" -v item="$item" 'NR > from && $0 == item { print NR; exit }' <<<"$text")
        [[ -n $line ]] || fail "the typeset index in $1 lacks $item after the entries before it"
        previous=$line
    done < <(grep -v indexspace "$2")
}

assert_russian_order() {
    diff -u "$EXPECTED_ORDER" <(index_entries "$1") || fail "$1 is not in Russian alphabetical order"
}
