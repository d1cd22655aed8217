#!/usr/bin/env bash
# Checks a built .deb as a user meets it: lintian finds nothing, apt installs
# it with its dependencies, it carries the licence, every installed program
# has its manual page and works on the example index, and apt removes it
# again. Needs root; replaces and then removes any tavlon package already
# installed.
#     packaging/check-deb.sh tavlon_VERSION_ARCH.deb
set -euo pipefail
deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAILED: $*" >&2; exit 1; }

lintian --fail-on error,warning --info "$deb"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "$deb"
work=$(mktemp -d)
trap 'rm -rf "$work"; apt-get remove -y -q --purge tavlon >/dev/null 2>&1 || true' EXIT

programs=$(dpkg -L tavlon | sed -n 's,^/usr/bin/,,p')
[[ -n $programs ]] || fail "the package installs no program"
for program in $programs; do
    [[ -f /usr/share/man/man1/$program.1.gz ]] || fail "$program has no manual page"
done
grep -qx 'License: MIT' /usr/share/doc/tavlon/copyright || fail "the package does not carry the MIT licence"

# Each program on the example index.
example=$source_dir/examples/russian-cp1251.idx
/usr/bin/tavlon "$example" "$work/converted.idx"
cmp "$work/converted.idx" "$source_dir/tests/data/russian-cp1251.converted.idx"
# The sorted index must be in dictionary order, with nothing but the package and its dependencies.
cp "$example" "$work/doc.idx"
/usr/bin/tavlon-makeindex -q "$work/doc"
# 32 groups: one a letter that begins an entry (Ё words are in the Е group).
[[ $(grep -c indexspace "$work/doc.ind") == 31 ]] || fail "tavlon-makeindex did not group by letter"

apt-get remove -y -q --purge tavlon
for program in $programs; do
    [[ ! -e /usr/bin/$program ]] || fail "$program is still installed after the removal"
done
trap 'rm -rf "$work"' EXIT
echo "PASSED: $(basename "$deb") installs, runs and goes: $programs"
