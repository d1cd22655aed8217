#!/usr/bin/env bash
# Whole-process comparison: tavlon against copying the same file (dd, cat),
# a sed script, a Perl script and the plain reference model, on generated
# index files. Every contender's output is checked against tavlon's before
# anything is timed. Rounds alternate the contenders so that a busy machine
# slows all of them alike; the figures are medians.
#
# Usage: bench/compare.sh [BUILD_DIR] [MIB] [ROUNDS]   (BENCH_DIR: where the files go)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
mib=${2:-256}
rounds=${3:-7}
slow_mib=16  # sed, Perl and the reference model run on a prefix of this size

tavlon=$build/tavlon
for tool in "$tavlon" "$build/bench/make_corpus" "$build/bench/reference_tavlon" /usr/bin/time perl sed dd; do
  command -v "$tool" >/dev/null || { echo "compare.sh: missing $tool (build first; Debian: apt-get install time perl sed)" >&2; exit 1; }
done

work=$(bench_folder)
trap 'rm -rf "$work"' EXIT

# contender NAME INPUT OUTPUT: runs one contender
contender() {
  local name=$1 in=$2 out=$3
  case $name in
    tavlon) "$tavlon" "$in" "$out" ;;
    dd) dd if="$in" of="$out" bs=256K status=none ;;
    cat) cat "$in" > "$out" ;;
    sed) LC_ALL=C sed -f "$here/escapes.sed" "$in" > "$out" ;;
    perl) perl "$here/escapes.pl" < "$in" > "$out" ;;
    reference) "$build/bench/reference_tavlon" "$in" "$out" ;;
  esac
}

fast=(tavlon dd cat)
slow=(sed perl reference)

printf '%-7s %-10s %8s %10s %10s %9s %9s\n' corpus contender MiB 'median s' 'MB/s' 'x copy' 'x cat'
for kind in dense sparse; do
  big=$work/$kind.idx
  small=$work/$kind-small.idx
  "$build/bench/make_corpus" "$kind" $((mib << 20)) "$big"
  head -c $((slow_mib << 20)) "$big" | sed '$d' > "$small"  # whole lines only

  # Outputs must agree before anything is timed.
  "$tavlon" "$big" "$work/expected"
  "$tavlon" "$small" "$work/expected-small"
  for name in dd cat; do
    contender "$name" "$big" "$work/out"
    cmp -s "$big" "$work/out" || { echo "compare.sh: $name did not copy the file" >&2; exit 1; }
  done
  for name in "${slow[@]}"; do
    contender "$name" "$small" "$work/out"
    cmp "$work/expected-small" "$work/out" || { echo "compare.sh: $name differs from tavlon on $kind" >&2; exit 1; }
  done

  declare -A times=()
  for ((round = 0; round < rounds; round++)); do
    for name in "${fast[@]}" "${slow[@]}"; do
      in=$big
      [[ " ${slow[*]} " == *" $name "* ]] && in=$small
      rm -f "$work/out"
      start=$(now)
      contender "$name" "$in" "$work/out"
      times[$name]+="$(( $(now) - start )) "
    done
  done

  # per contender: median ns, and ns per byte for the ratios
  declare -A ns=() per_byte=()
  for name in "${fast[@]}" "${slow[@]}"; do
    in=$big
    [[ " ${slow[*]} " == *" $name "* ]] && in=$small
    ns[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
    per_byte[$name]=$(awk -v b="$(stat -c %s "$in")" -v ns="${ns[$name]}" 'BEGIN { print ns / b }')
  done
  for name in dd tavlon cat "${slow[@]}"; do
    in=$big
    [[ " ${slow[*]} " == *" $name "* ]] && in=$small
    awk -v kind="$kind" -v name="$name" -v b="$(stat -c %s "$in")" -v ns="${ns[$name]}" -v t="${per_byte[$name]}" \
        -v copy="${per_byte[dd]}" -v cat="${per_byte[cat]}" \
        'BEGIN { printf "%-7s %-10s %8.0f %10.3f %10.0f %9.2f %9.2f\n", kind, name, b / 1048576, ns / 1e9, b / ns * 1000, t / copy, t / cat }'
  done
  unset times ns per_byte
done

# A real index is a few kilobytes, where starting the process is most of the
# time: many runs of each in turn, timed in batches without forking a clock.
small_kib=7
small_rounds=$((rounds * 6))
batch=20
"$build/bench/make_corpus" dense $((small_kib << 10)) "$work/index.idx"
declare -A times=()
for ((round = 0; round < small_rounds; round++)); do
  for name in tavlon cat; do
    start=$EPOCHREALTIME
    for ((run = 0; run < batch; run++)); do
      contender "$name" "$work/index.idx" "$work/out"
    done
    times[$name]+="$(awk -v s="$start" -v e="$EPOCHREALTIME" -v n=$batch 'BEGIN { printf "%.0f", (e - s) / n * 1e9 }') "
  done
done
for name in tavlon cat; do
  ns=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | median)
  times[$name]=$ns
done
for name in cat tavlon; do
  printf '%-7s %-10s %8s %10.5f %10s %9s %9.2f\n' "${small_kib}KiB" "$name" - "$(awk -v ns="${times[$name]}" 'BEGIN { print ns / 1e9 }')" \
    - - "$(awk -v c="${times[cat]}" -v t="${times[$name]}" 'BEGIN { print t / c }')"
done

echo
echo "x copy, x cat: time per byte relative to dd bs=256K and to cat copying the same file (1.00 = as fast)."
echo "${small_kib}KiB: one dense index of that size, medians of $small_rounds rounds of $batch runs each, alternating."
machine_line "$work"
echo
printf 'peak memory of tavlon (maximum resident set, KiB):\n'
for size in 1 "$mib"; do
  "$build/bench/make_corpus" dense $((size << 20)) "$work/mem.idx"
  kib=$(/usr/bin/time -f %M "$tavlon" "$work/mem.idx" "$work/out" 2>&1 >/dev/null)
  printf '  %4s MiB dense input: %s\n' "$size" "$kib"
done
