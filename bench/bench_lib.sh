# Shared by the comparison scripts: where the files go, the clock, the median.

# A new folder in memory (tmpfs) where there is one, so that disk write-back,
# which throttles whichever program happens to be writing, stays out of the
# timings. BENCH_DIR chooses another place.
bench_folder() {
  local place=${BENCH_DIR:-}
  if [[ -z $place ]]; then
    place=${TMPDIR:-/tmp}
    [[ -d /dev/shm && -w /dev/shm ]] && place=/dev/shm
  fi
  mktemp -d "$place/tavlon-bench-XXXXXX"
}

now() { date +%s%N; }

# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The machine the figures come from.
machine_line() {
  echo "files in $(df --output=fstype "$1" | tail -n 1) at $(dirname "$1"); $(nproc) cores; $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
}
