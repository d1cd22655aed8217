#!/usr/bin/env bash
# tavlon-makeindex must write the .ind that upmendex writes, byte for byte,
# given the order style tavlon-makeindex gives it. For each seed, style and
# set of flags, tests/index_generator.py writes an index, which upmendex
# sorts directly and tavlon-makeindex sorts; the two .ind must be the same.
# What upmendex gets wrong is not generated: AVOIDED below.
#     differential_test.sh SOURCE_DIR BUILD_DIR [SEEDS]
# SEEDS: how many (default 8; each is run under every style and flag set);
# FIRST_SEED=N starts elsewhere, to look further without repeating.
set -euo pipefail
SOURCE_DIR=$(cd "$1" && pwd) build=$(cd "$2" && pwd) seeds=${3:-8}
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_programs upmendex kpsewhich
python=/usr/bin/python3
[[ -x $python ]] || lacking "python3 (package python3)"
generator=$SOURCE_DIR/tests/index_generator.py
first_seed=${FIRST_SEED:-1}

# Where upmendex is wrong, tavlon-makeindex writes what makeindex writes;
# such cases are left out, each by the generator's --avoid NAME:
AVOIDED=(
    # (textbf and )textbf on one page: upmendex writes the page without textbf.
    one-page-encap-range
    # 16--21 with 20--22 of one item: upmendex writes 16--21, 22, not 16--22.
    overlapping-ranges
    # ( on page ii and ) on 7: upmendex writes ii--7 across the two numberings.
    mixed-kind-range
    # One page of an item under textbf, textit or none, all at once:
    # upmendex warns of no conflict, and orders them otherwise.
    several-encaps-one-page
    # textit 41-46 then a plain 47: upmendex writes \textit{41--47}, the
    # plain page's lack of an encap lost.
    neighbours-under-other-encap
    # textit 34-40 as an explicit range, then textit 41 and 42: upmendex
    # writes \textit{34--40}, \textit{41}, \textit{42}, makeindex 34--42.
    page-after-encap-range
    # Pages that read both as roman numbers and as letters (c, C, D):
    # upmendex reads them as one or the other by the page read before,
    # so that C, D, E and A, C order apart, where makeindex reads them by
    # the same part of the page before (src/engine/index_page.h).
    roman-letter-pages
)
# Never generated at all: canonically equivalent keys (é and e with U+0301),
# which upmendex merges in silence, and characters of scripts it does not
# know (Armenian, say), one of which stops its whole run; the generator
# writes precomposed Cyrillic, Latin and ASCII only. No style below sets
# item_12 or item_x2 apart from item_2 where upmendex would show it: it
# writes item_2 in place of item_12, and of item_x2 where the parent has
# pages.
avoid=()
for name in "${AVOIDED[@]}"; do
    avoid+=(--avoid "$name")
done

make_work_folder
cd "$WORK"

# What base_style() in src/makeindex/run.cpp sets for Russian, and what
# the engine adds to every order: numbers by their value, and the comma as
# the first of the blanks (a tab), so that "a, b" comes before "a-b".
cat >order.ist <<'END'
icu_locale "ru"
icu_attributes "numeric-ordering:on"
icu_rules "&'\t'=','"
character_order "SNCLGJKHDT"
symhead_positive "Символы"
symhead_negative "символы"
numhead_positive "Числа"
numhead_negative "числа"
END
# Headings as in makeindex's demonstration, and lines broken early.
cat >headings.ist <<'END'
headings_flag 1
heading_prefix "\n  \\textbf{"
heading_suffix "}\\nopagebreak\n"
line_max 40
indent_space "\t"
indent_length 8
END
# Every delimiter, the encap's parts and the suffixes of short runs.
cat >delimiters.ist <<'END'
delim_0 "\\dotfill "
delim_1 "\\dotfill\\ "
delim_2 " :: "
delim_n "; "
delim_r "\\nobreakdash--"
delim_t "."
encap_prefix "\\ENC["
encap_infix "]{"
encap_suffix "}/"
suffix_2p "f."
suffix_3p "ff."
suffix_mp "~sqq."
group_skip "\n\n  \\bigskip\n"
setpage_prefix "\n  \\setcounter{page}{"
setpage_suffix "}%\n"
END

# name|the style, as both programs are given it|its Debian package|the generator's options
dtx_specials='--level > --actual = --quote !'
styles=(
    "none|||"
    "gind|gind.ist|texlive-latex-base|$dtx_specials"
    "gglo|gglo.ist|texlive-latex-base|$dtx_specials --keyword \\glossaryentry"
    "bbind|bbind.ist|texlive-latex-base|$dtx_specials --compositor ."
    "docindex|docindex.ist|texlive-latex-extra|$dtx_specials --keyword \\xdocindexentry --compositor \\+"
    "headings|$WORK/headings.ist||"
    "delimiters|$WORK/delimiters.ist||"
)
for style in "${styles[@]}"; do
    IFS='|' read -r _ file package _ <<<"$style"
    [[ -z $package ]] || kpsewhich "$file" >/dev/null || lacking "TeX Live's $file (package $package)"
done
flag_sets=("" "-r" "-c" "-l" "-p 5")

failures=0 cases=0
for ((seed = first_seed; seed < first_seed + seeds; seed++)); do
    for style in "${styles[@]}"; do
        IFS='|' read -r name file _ options <<<"$style"
        read -ra options <<<"$options"
        style_flag=()
        [[ -z $file ]] || style_flag=(-s "$file")
        rm -rf case && mkdir case
        "$python" "$generator" "$seed" "${options[@]}" "${avoid[@]}" >case/doc.idx
        lines=$(wc -l <case/doc.idx)
        for flags in "${flag_sets[@]}"; do
            read -ra flag_words <<<"$flags"
            cases=$((cases + 1))
            rm -f case/*.ind case/*.ilg
            what="seed $seed, style $name, flags '${flags}' (python3 tests/index_generator.py $seed ${options[*]} ${avoid[*]})"
            if ! (cd case && upmendex -q "${flag_words[@]}" -s ../order.ist "${style_flag[@]}" \
                -o upmendex.ind -t upmendex.ilg doc.idx) >case/upmendex.out 2>&1; then
                cat case/upmendex.out
                fail "upmendex failed on $what"
            fi
            # The generator's own check: every line an entry upmendex takes.
            grep -q "^$lines entries accepted, 0 rejected" case/upmendex.ilg ||
                fail "upmendex did not take all $lines lines of $what: $(grep -m1 'accepted' case/upmendex.ilg)"
            if ! (cd case && "$build/tavlon-makeindex" -q -a russian "${flag_words[@]}" "${style_flag[@]}" \
                -o tavlon.ind -t tavlon.ilg doc) >case/tavlon.out 2>&1; then
                echo "FAILED: tavlon-makeindex failed on $what:"
                cat case/tavlon.out
            elif cmp -s case/upmendex.ind case/tavlon.ind; then
                continue
            else
                echo "FAILED: tavlon-makeindex and upmendex differ on $what:"
                diff -u case/upmendex.ind case/tavlon.ind | head -n 40 || true
            fi
            failures=$((failures + 1))
            ((failures < 5)) || fail "stopped after $failures differences"
        done
    done
done
((failures == 0)) || fail "$failures of $cases cases differ"
echo "PASSED: $cases cases ($seeds seeds, ${#styles[@]} styles, ${#flag_sets[@]} flag sets) as upmendex writes them"
