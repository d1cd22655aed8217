#!/usr/bin/env bash
# makeindex's own test cases (tests/data/makeindex-peer, from TeX Live's
# sources, run as its makeindex.test runs them): tavlon-makeindex must write
# each expected .ind byte for byte, and no \( from nested ranges, as its
# nested-range-test.pl checks. Where the folder's README says Debian's
# makeindex is older, the expected files are what makeindex does now.
#     makeindex_peer_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR=$1 build=$2
. "$SOURCE_DIR/tests/shell_helpers.sh"

make_work_folder
cp "$SOURCE_DIR"/tests/data/makeindex-peer/* "$WORK"
cd "$WORK"
program=$build/tavlon-makeindex

# expected .ind|style|index, as makeindex.test pairs them
cases=(sample.ind\|\|sample)
for n in 1 2 3; do cases+=("range$n.ind|range$n.ist|range"); done
for n in 0 1 2; do cases+=("pprecA-$n.ind|pprec$n.ist|pprecA"); done
for n in 0 3 4; do cases+=("pprecB-$n.ind|pprec$n.ist|pprecB"); done
for n in 5 6; do cases+=("romalpA-$n.ind|pprec$n.ist|romalpA"); done
for n in 5 6 7; do cases+=("romalpB-$n.ind|pprec$n.ist|romalpB"); done
cases+=("romalpC-5.ind|pprec5.ist|romalpC")
for n in 5 6 7; do cases+=("romalpD-$n.ind|pprec$n.ist|romalpD"); done

failures=0
differs() {
    echo "FAILED: $1 differs from what makeindex writes:"
    diff -u "$2" "$3" | head -n 30 || true
    failures=$((failures + 1))
}
for case in "${cases[@]}"; do
    IFS='|' read -r expected style index <<<"$case"
    style_flag=()
    [[ -z $style ]] || style_flag=(-s "$style")
    "$program" -q "${style_flag[@]}" "$index" -o out.ind -t out.ilg || { cat out.ilg; fail "$expected: the run failed"; }
    cmp -s "$expected" out.ind || differs "$expected" "$expected" out.ind
done
# The same index from standard input.
"$program" -q -i <sample.idx >out.ind 2>/dev/null || fail "sample.idx from standard input: the run failed"
cmp -s sample.ind out.ind || differs "sample.ind from standard input" sample.ind out.ind
for index in nested-range nested-range-bb; do
    "$program" -q "$index" -o out.ind -t out.ilg || fail "$index: the run failed"
    ! grep -qF '\(' out.ind || fail "$index.idx gives a \\( in the .ind"
done
((failures == 0)) || fail "$failures of $((${#cases[@]} + 1)) cases differ"
echo "PASSED: ${#cases[@]} cases and the index from standard input as makeindex writes them, nested ranges without \\("
