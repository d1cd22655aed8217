#!/usr/bin/env bash
# tavlon-makeindex beside makeindex and upmendex, on the same indexes.
#
# First the facts about the order on LaTeX's own index of the example
# document, whose words show what each way gets right (Ё words, capitals),
# and times on a generated index of ENTRIES entries with escapes, upmendex
# among them. Then the table of sizes: indexes of SIZES distinct Russian
# keys (5000 60000 200000 500000), each in UTF-8 and in LaTeX's escapes,
# sorted by tavlon-makeindex in both forms, by makeindex in Windows-1251 and
# by the floor (bench/sort_floor: read, one ICU key per level, sort, write),
# with processor time to the microsecond and peak memory (bench/run_measured,
# GNU time's figures unrounded). The targets:
# tavlon-makeindex at most half of makeindex's time and memory in either
# form, and at most 1.5 times the floor's time; the script exits 1 when a
# size misses one. Rounds alternate the contenders; the figures are medians.
#
# Usage: bench/makeindex_compare.sh [BUILD_DIR] [ENTRIES] [ROUNDS]   (BENCH_DIR: where the files go;
#        SIZES and SIZE_ROUNDS (5) for the table of sizes)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=bench_lib.sh disable=SC1091
source "$here/bench_lib.sh"
build=$(cd "${1:-$here/../build}" && pwd)
entries=${2:-20000}
rounds=${3:-7}
example=$here/../examples/russian-cp1251.idx
dictionary_order=$here/../tests/data/russian-dictionary-order.txt

tavlon=$build/tavlon
tavlon_makeindex=$build/tavlon-makeindex
to_utf8=$build/to_utf8
sort_floor=$build/bench/sort_floor
run_measured=$build/bench/run_measured
for tool in "$tavlon" "$tavlon_makeindex" "$to_utf8" "$build/bench/make_corpus" "$sort_floor" "$run_measured" upmendex makeindex localedef iconv /usr/bin/time; do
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

# An index of N distinct Russian keys, one to three pages each, with
# sub-entries two and three levels deep and sort keys given with '@', as
# LaTeX writes it in FORM: utf8, or escapes as a [cp1251] or [koi8-r]
# document writes them. Keys are syllables spelling a number; each syllable
# begins with its own letter, so no key repeats.
distinct_keys() {
  awk -v n="$1" -v form="$2" '
    function word(i,   k, w) {
      k = (i * 7919) % 1000003; w = ""
      do { w = w syllable[k % 24 + 1]; k = int(k / 24) } while (k > 0)
      return w
    }
    function level(i,   w) { w = word(i); return i % 5 == 0 ? w "@\\textbf{" w "}" : w }
    BEGIN {
      split("cyra а cyrb б cyrv в cyrg г cyrd д cyre е cyryo ё cyrzh ж cyrz з cyri и cyrk к cyrl л cyrm м " \
            "cyrn н cyro о cyrp п cyrr р cyrs с cyrt т cyru у cyrf ф cyrh х cyrc ц cyrch ч cyrsh ш " \
            "cyrshch щ cyrery ы cyrerev э cyryu ю cyrya я", pairs, " ")
      for (p = 1; p in pairs; p += 2) letter[pairs[p]] = form == "escapes" ? "\\IeC {\\" pairs[p] " }" : pairs[p + 1]
      count = split("cyrb cyra|cyrv cyre|cyrg cyrr cyri|cyrd cyro|cyrzh cyru|cyrz cyra|cyrk cyri|cyrl cyro|" \
                    "cyrm cyru|cyrn cyrery|cyrp cyro|cyrr cyre|cyrs cyri|cyrt cyru|cyrf cyra|cyrh cyre|cyrc cyro|" \
                    "cyrch cyre|cyrsh cyra|cyrshch cyru|cyrerev cyrr|cyryu cyrl|cyrya|cyryo", names, "|")
      for (s = 1; s <= count; s++) {
        split(names[s], name, " ")
        for (l = 1; l in name; l++) syllable[s] = syllable[s] letter[name[l]]
        delete name
      }
      for (i = 1; i <= n; i++) {
        # of each seven keys, three are sub-entries of the one at 2 and one of these in turn
        if (i % 7 >= 3 && i % 7 <= 5) key = level(i - i % 7 + 2) "!" level(i)
        else if (i % 7 == 6) key = level(i - 4) "!" level(i - 1) "!" level(i)
        else key = level(i)
        pages = 1 + i % 3
        for (p = 0; p < pages; p++) printf "\\indexentry{%s}{%d}\n", key, 1 + (i * 31 + p * 97) % 900
      }
    }'
}

# sized NAME N: one run of contender NAME on the index of N keys, into
# N-NAME.ind; its user and system seconds and its peak memory (KiB) are
# added to N-NAME.times.
sized() {
  local name=$1 keys=$2
  local out=(-o "$keys-$name.ind" -t "$keys-$name.ilg")
  local clock=("$run_measured" "$keys-$name.times")
  case $name in
    utf8) "${clock[@]}" "$tavlon_makeindex" -q "${out[@]}" "$keys" ;;
    escapes) "${clock[@]}" "$tavlon_makeindex" -q "${out[@]}" "$keys-escapes" ;;
    makeindex) "${clock[@]}" makeindex -q "${out[@]}" "$keys-cp1251.idx" ;;
    floor) "${clock[@]}" "$sort_floor" "$keys.idx" "$keys-$name.ind" ;;
  esac
}
sized_cpu() { awk '{ print $1 + $2 }' "$1.times" | median | awk '{ printf "%.3f", $1 }'; }
sized_mib() { awk '{ print $3 }' "$1.times" | median | awk '{ printf "%.1f", $1 / 1024 }'; }
mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# The targets: tavlon-makeindex at most half of makeindex's processor time
# and peak memory on either form, and at most 1.5 times the floor's time.
size_rounds=${SIZE_ROUNDS:-5}
sized_contenders=(utf8 escapes makeindex floor)
echo "distinct keys: processor seconds (user + system) and peak memory (maximum resident set) of each run,"
echo "medians of $size_rounds alternating rounds; tavlon-makeindex on the index in UTF-8 and in LaTeX's escapes,"
echo "makeindex on it in Windows-1251, the floor (bench/sort_floor: read, one ICU key per level, sort, write) on UTF-8."
echo "Targets: tavlon-makeindex / makeindex at most 0.5 in time and memory, tavlon-makeindex / floor at most 1.5 in time."
echo
echo "| keys | index MiB, UTF-8 / escapes | tavlon-makeindex, UTF-8 | tavlon-makeindex, escapes | makeindex, Windows-1251 | floor, UTF-8 | UTF-8 / makeindex, time, memory | escapes / makeindex, time, memory | UTF-8 / floor, time | escapes / floor, time | targets |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
targets_met=yes
for keys in ${SIZES:-5000 60000 200000 500000}; do
  distinct_keys "$keys" utf8 >"$keys.idx"
  distinct_keys "$keys" escapes >"$keys-escapes.idx"
  "$to_utf8" <"$keys-escapes.idx" | cmp -s - "$keys.idx" ||
    { echo "makeindex_compare.sh: the index of $keys keys with escapes does not come back to the UTF-8 one" >&2; exit 1; }
  iconv -f UTF-8 -t CP1251 "$keys.idx" >"$keys-cp1251.idx"
  rm -f "$keys"-*.times
  # A first, untimed run of each, and the same sorted index from either form.
  for name in "${sized_contenders[@]}"; do sized "$name" "$keys"; done
  "$to_utf8" <"$keys-escapes.ind" | cmp -s - "$keys-utf8.ind" ||
    { echo "makeindex_compare.sh: tavlon-makeindex sorts the index of $keys keys differently with escapes" >&2; exit 1; }
  # The floor does the same sorting, if none of the rest: the same items.
  cmp -s <(grep item "$keys-floor.ind") <(grep item "$keys-utf8.ind") ||
    { echo "makeindex_compare.sh: the floor's items differ from tavlon-makeindex's at $keys keys" >&2; exit 1; }
  rm -f "$keys"-*.times
  for ((round = 0; round < size_rounds; round++)); do
    for name in "${sized_contenders[@]}"; do sized "$name" "$keys"; done
  done
  declare -A figure=()
  cells=()
  for name in "${sized_contenders[@]}"; do
    figure[$name time]=$(sized_cpu "$keys-$name")
    figure[$name memory]=$(sized_mib "$keys-$name")
    cells+=("${figure[$name time]} s, ${figure[$name memory]} MiB")
  done
  ratios=()
  misses=()
  for check in "utf8 makeindex time 0.5 UTF-8 time" "utf8 makeindex memory 0.5 UTF-8 memory" \
    "escapes makeindex time 0.5 escapes time" "escapes makeindex memory 0.5 escapes memory" \
    "utf8 floor time 1.5 UTF-8 vs floor" "escapes floor time 1.5 escapes vs floor"; do
    read -r name other kind limit label <<<"$check"
    # a figure of none is no ratio
    if awk -v b="${figure[$other $kind]}" 'BEGIN { exit !(b > 0) }'; then
      ratios+=("$(ratio "${figure[$name $kind]}" "${figure[$other $kind]}")")
      awk -v v="${ratios[-1]}" -v limit="$limit" 'BEGIN { exit !(v > limit) }' && misses+=("$label")
    else
      ratios+=("-")
    fi
  done
  verdict=met
  if ((${#misses[@]} > 0)); then
    verdict="MISSED: $(printf '%s, ' "${misses[@]}")"
    verdict=${verdict%, }
    targets_met=no
  fi
  printf '| %s | %s / %s | %s | %s | %s | %s | %s, %s | %s, %s | %s | %s | %s |\n' "$keys" "$(mib "$keys.idx")" \
    "$(mib "$keys-escapes.idx")" "${cells[@]}" "${ratios[@]}" "$verdict"
  rm -f "$keys".* "$keys"-*
done

[[ $targets_met == yes ]]
