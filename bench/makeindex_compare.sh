#!/usr/bin/env bash
# tavlon-makeindex beside makeindex and upmendex, on the same indexes.
#
# The targets, on indexes of SIZES distinct keys (5000 60000 200000):
# tavlon-makeindex no slower than makeindex (which reads the same index in
# Windows-1251), and its peak memory at most four times the index plus
# what it takes on an index of one entry (the program and ICU's data); the
# script exits 1 when it misses the time. upmendex's time grows with the
# square of the keys, so it runs at the sizes up to UPMENDEX_UP_TO keys
# (60000) only: UPMENDEX_UP_TO=200000 runs it at every size, for minutes.
# Before that, the facts about the order on LaTeX's own index of the example
# document, whose words show what each way gets right (Ё words, capitals),
# and times on a generated index of ENTRIES entries with escapes. Rounds
# alternate the contenders; the figures are medians.
#
# Usage: bench/makeindex_compare.sh [BUILD_DIR] [ENTRIES] [ROUNDS]   (BENCH_DIR: where the files go;
#        SIZES, SIZE_ROUNDS (3) and UPMENDEX_UP_TO for the table of sizes)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
entries=${2:-20000}
rounds=${3:-7}
example=$here/../examples/russian-cp1251.idx
dictionary_order=$here/../tests/data/russian-dictionary-order.txt

tavlon=$build/tavlon
tavlon_makeindex=$build/tavlon-makeindex
to_utf8=$build/to_utf8
for tool in "$tavlon" "$tavlon_makeindex" "$to_utf8" "$build/bench/make_corpus" upmendex makeindex localedef iconv /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "makeindex_compare.sh: missing $tool (build first; Debian: apt-get install texlive-binaries locales time)" >&2; exit 1; }
done

work=$(bench_folder)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The Russian CP-1251 locale that makeindex -L sorts by, as in the low-level recipe.
mkdir locale
localedef -i ru_RU -f CP1251 locale/ru_RU.CP1251
printf 'icu_locale "ru"\n' >russian.ist
printf 'headings_flag 1\nheading_prefix "\\\\lettergroup{"\nheading_suffix "}"\n' >headings.ist

# The generated index, whole lines, and the same entries in UTF-8 for upmendex alone.
"$build/bench/make_corpus" dense $((entries * 400)) corpus.idx
head -n "$entries" corpus.idx >generated.idx
[[ $(wc -l <generated.idx) == "$entries" ]] || { echo "makeindex_compare.sh: make_corpus wrote fewer than $entries entries" >&2; exit 1; }
"$to_utf8" <generated.idx >generated-utf8.idx
cp "$example" example.idx

ways=(tavlon-makeindex locale makeindex)
way_name() {
  case $1 in
    tavlon-makeindex) echo "tavlon-makeindex" ;;
    locale) echo "tavlon, then makeindex -L (ru_RU.CP1251)" ;;
    makeindex) echo "makeindex" ;;
  esac
}

# contender NAME DOC [-s STYLE]: sorts DOC.idx into DOC-NAME.ind
contender() {
  local name=$1 doc=$2
  shift 2
  local out=(-o "$doc-$name.ind" -t "$doc-$name.ilg")
  case $name in
    upmendex) upmendex -q -s russian.ist "$@" "${out[@]}" "$doc-utf8.idx" ;;
    tavlon-makeindex) "$tavlon_makeindex" -q "$@" "${out[@]}" "$doc" ;;
    locale)
      "$tavlon" "$doc.idx" "$doc-cp1251.idx"
      LOCPATH=$work/locale LC_ALL=ru_RU.CP1251 makeindex -q -L "$@" "${out[@]}" "$doc-cp1251.idx" ;;
    makeindex) makeindex -q "$@" "${out[@]}" "$doc.idx" ;;
  esac
}

# The .ind of contender NAME for DOC in UTF-8; the locale way's is Windows-1251.
ind_utf8() {
  if [[ $1 == locale ]]; then iconv -f CP1251 -t UTF-8 "$2-$1.ind" | "$to_utf8"; else "$to_utf8" <"$2-$1.ind"; fi
}

# The entries and group ends of a .ind in UTF-8 on standard input, each
# entry cut at its first comma, where the pages begin.
entry_lines() { grep -E '^[[:space:]]*\\((sub)*item |indexspace)' | sed -E 's/^[[:space:]]+//; s/,.*//'; }

# Before anything is timed, tavlon-makeindex must give what upmendex alone gives.
contender upmendex generated
contender tavlon-makeindex generated
ind_utf8 tavlon-makeindex generated | cmp -s - generated-upmendex.ind ||
  { echo "makeindex_compare.sh: tavlon-makeindex and upmendex differ on the generated index" >&2; exit 1; }

# Each run's elapsed, user and system seconds; the processor time counts the
# programs a contender runs too, and varies less on a busy machine.
TIMEFORMAT='%R %U %S'
for ((round = 0; round < rounds; round++)); do
  for name in upmendex "${ways[@]}"; do
    { time contender "$name" generated 2>&3; } 3>&2 2>>"$name.times"
  done
done
seconds() { awk '{ print $1 }' "$1.times" | median | awk '{ printf "%.3f", $1 }'; }
cpu_seconds() { awk '{ print $2 + $3 }' "$1.times" | median | awk '{ printf "%.3f", $1 }'; }

# Facts about one way's .ind of the example, in the order of the table.
CAPITALS=АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ
SMALL=абвгдеёжзийклмнопрстуфхцчшщъыьэюя
order_facts() {
  local lines
  lines=$(ind_utf8 "$1" example | entry_lines)
  # groups: one more than the \indexspace between them
  echo $(( $(grep -c indexspace <<<"$lines") + 1 ))
  # Ё words whose nearest other word, before or after, begins with Е or е
  grep '^\\item ' <<<"$lines" | sed 's/^\\item //' | LC_ALL=C awk '
    function yo(w) { return index(w, "Ё") == 1 || index(w, "ё") == 1 }
    function ye(w) { return index(w, "Е") == 1 || index(w, "е") == 1 }
    { word[NR] = $0 }
    END {
      for (i = 1; i <= NR; i++) {
        if (!yo(word[i])) continue
        count++
        for (p = i - 1; p > 0 && yo(word[p]); p--) {}
        for (q = i + 1; q <= NR && yo(word[q]); q++) {}
        if (ye(word[p]) || ye(word[q])) among++
      }
      printf "%d of %d\n", among, count
    }'
  # capitals and small letters together: a word with a small first letter before one with a capital
  grep '^\\item ' <<<"$lines" | sed 's/^\\item //' | LC_ALL=C awk -v capitals="$CAPITALS" -v small="$SMALL" '
    { first = substr($0, 1, 2) }
    index(small, first) && !seen_small { seen_small = NR }
    index(capitals, first) { last_capital = NR }
    END { print (seen_small && seen_small < last_capital) ? "yes" : "no" }'
  echo "$(grep -c item <<<"$lines") / $(grep -c '^\\indexentry' example.idx)"
  cmp -s <(echo "$lines") "$dictionary_order" && echo yes || echo no
}

# The headings each way writes when the style asks for them: how many, and which.
headings() {
  contender "$1" example -s headings.ist
  ind_utf8 "$1" example | grep -o '\\lettergroup{[^}]*}' | sed 's/^\\lettergroup{//; s/}$//' |
    awk '{ h[NR] = $0 } END { printf "%d: %s", NR, h[1]; if (NR > 2) printf ", %s", h[2]; if (NR > 3) printf " …"; if (NR > 1) printf " %s", h[NR]; print "" }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
upmendex_s=$(seconds upmendex)
whole_s=$(seconds tavlon-makeindex)
echo "$entries generated entries ($(stat -c %s generated.idx) bytes with escapes, $(stat -c %s generated-utf8.idx) in UTF-8), medians of $rounds alternating rounds:"
echo "                                            elapsed   processor"
printf '  %-40s %7s s %9s s\n' "upmendex -q -s russian.ist doc-utf8.idx" "$upmendex_s" "$(cpu_seconds upmendex)" \
  "tavlon-makeindex -q doc" "$whole_s" "$(cpu_seconds tavlon-makeindex)"
printf '  %-40s %7s   %9s\n' "tavlon-makeindex / upmendex" "$(ratio "$whole_s" "$upmendex_s")" \
  "$(ratio "$(cpu_seconds tavlon-makeindex)" "$(cpu_seconds upmendex)")"
echo

echo "| way | median, $entries entries | groups | Ё words among Е words | capitals and small letters together | items in .ind / entries in .idx | dictionary order | headings (headings_flag 1) |"
echo "|---|---|---|---|---|---|---|---|"
for name in "${ways[@]}"; do
  contender "$name" example
  mapfile -t facts < <(order_facts "$name")
  echo "| $(way_name "$name") | $(seconds "$name") s | ${facts[0]} | ${facts[1]} | ${facts[2]} | ${facts[3]} | ${facts[4]} | $(headings "$name") |"
done
echo
echo "Order facts from examples/russian-cp1251.idx (LaTeX's index of the example document);"
echo "entries of one word on several pages share an item; ёлка has the sort key елка."
machine_line "$work"
echo

echo "peak memory on the $entries-entry index (maximum resident set, KiB, GNU time):"
printf '  %-30s %s\n' "upmendex:" "$(/usr/bin/time -f %M upmendex -q -s russian.ist -o m.ind -t m.ilg generated-utf8.idx 2>&1)"
printf '  %-30s %s\n' "tavlon-makeindex:" "$(/usr/bin/time -f %M "$tavlon_makeindex" -q -o m.ind -t m.ilg generated 2>&1)"
echo

# An index of N distinct Russian keys, one to three pages each, as LaTeX
# writes them in UTF-8; keys are syllables spelling a number, so none repeats.
distinct_keys() {
  awk -v n="$1" 'BEGIN {
    split("ба ве гри до жу за ки ло му ны по ре си ту фа хе цо че ша щу эр юл я ё", syllable, " ")
    for (i = 1; i <= n; i++) {
      k = (i * 7919) % 1000003; key = ""
      do { key = key syllable[k % 24 + 1]; k = int(k / 24) } while (k > 0)
      if (i % 5 == 0) key = key "@\\textbf{" key "}"
      pages = 1 + i % 3
      for (p = 0; p < pages; p++) printf "\\indexentry{%s}{%d}\n", key, 1 + (i * 31 + p * 97) % 900
    }
  }'
}

# sized NAME N [RUNNER...]: sorts N.idx (UTF-8) or N-cp1251.idx into N-NAME.ind.
sized() {
  local name=$1 keys=$2
  shift 2
  local out=(-o "$keys-$name.ind" -t "$keys-$name.ilg")
  case $name in
    tavlon-makeindex) "$@" "$tavlon_makeindex" -q "${out[@]}" "$keys" ;;
    makeindex) "$@" makeindex -q "${out[@]}" "$keys-cp1251.idx" ;;
    upmendex) "$@" upmendex -q -s russian.ist "${out[@]}" "$keys.idx" ;;
  esac
}

size_rounds=${SIZE_ROUNDS:-3}
upmendex_up_to=${UPMENDEX_UP_TO:-60000}
# What tavlon-makeindex takes whatever the index: the program, its libraries and ICU's data.
printf '\\indexentry{ба}{1}\n' >1.idx
base_kib=$(/usr/bin/time -f %M "$tavlon_makeindex" -q -o 1.ind -t 1.ilg 1 2>&1 | tail -n 1)
echo "distinct keys: median elapsed seconds of $size_rounds alternating rounds, and peak memory (maximum resident set, KiB, GNU time);"
echo "memory target: 4 x the index + $base_kib KiB (tavlon-makeindex on an index of one entry)"
printf '| %-8s | %-9s | %-26s | %-26s | %-26s | %-9s | %-12s |\n' keys "index KiB" "tavlon-makeindex (UTF-8)" "makeindex (Windows-1251)" "upmendex (UTF-8)" "time" "memory"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' ---------- ----------- ---------------------------- ---------------------------- ---------------------------- ----------- --------------
time_met=yes
for keys in ${SIZES:-5000 60000 200000}; do
  distinct_keys "$keys" >"$keys.idx"
  iconv -f UTF-8 -t CP1251 "$keys.idx" >"$keys-cp1251.idx"
  index_kib=$(( $(stat -c %s "$keys.idx") / 1024 ))
  contenders=(tavlon-makeindex makeindex)
  ((keys > upmendex_up_to)) || contenders+=(upmendex)
  rm -f "$keys"-*.times
  for ((round = 0; round < size_rounds; round++)); do
    for name in "${contenders[@]}"; do
      { time sized "$name" "$keys" 2>&3; } 3>&2 2>>"$keys-$name.times"
    done
  done
  cells=()
  declare -A kib=()
  for name in tavlon-makeindex makeindex upmendex; do
    if [[ -f $keys-$name.times ]]; then
      kib[$name]=$(sized "$name" "$keys" /usr/bin/time -f %M 2>&1 | tail -n 1)
      cells+=("$(seconds "$keys-$name") s, ${kib[$name]} KiB")
    else
      cells+=("not run (UPMENDEX_UP_TO=$upmendex_up_to)")
    fi
  done
  time_cell=$(awk -v a="$(seconds "$keys-tavlon-makeindex")" -v b="$(seconds "$keys-makeindex")" 'BEGIN { print (a <= b) ? "met" : "MISSED" }')
  [[ $time_cell == met ]] || time_met=no
  memory_cell=$(awk -v m="${kib[tavlon-makeindex]}" -v i="$index_kib" -v b="$base_kib" \
    'BEGIN { printf "%s (%.1f x)", (m <= 4 * i + b) ? "met" : "MISSED", (m - b) / i }')
  printf '| %-8s | %-9s | %-26s | %-26s | %-26s | %-9s | %-12s |\n' "$keys" "$index_kib" "${cells[@]}" "$time_cell" "$memory_cell"
done

[[ $time_met == yes ]]
