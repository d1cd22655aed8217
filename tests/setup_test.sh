#!/usr/bin/env bash
# tools/setup.sh, run by a user who is not root on a Debian machine that has
# none of the packages, fails and prints one apt-get line naming what each
# purpose's make target needs, each package once; ci's line names them all.
# Run as root, it waits for another apt. And tools/runs_here.sh tells a
# kernel that cannot run a kind of binary.
#     setup_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/shell_helpers.sh"

# A purpose, then packages its line must name.
cases=(
    "build cmake g++ make libicu-dev"
    "demo cmake texlive-binaries"
    "test libgtest-dev texlive-lang-cyrillic texlive-plain-generic latexmk groff python3"
    "deb debhelper dpkg-dev build-essential git cmake libicu-dev"
    "deb-check lintian debhelper dpkg-dev"
    "windows g++-mingw-w64-x86-64-posix cmake make"
    "windows-test g++-mingw-w64-x86-64-posix wine wine64 wine64-tools libicu-dev libgtest-dev"
    "windows-zip g++-mingw-w64-x86-64-posix groff zip"
    "ci libgtest-dev debhelper lintian zip wine valgrind"
)

make_work_folder
# All of it readable by the user the test becomes, wherever the sources are;
# the stand-in dpkg-query finds no package installed, the stand-in dpkg no
# architecture besides the machine's own.
chmod 755 "$WORK"
mkdir -m 755 "$WORK/bin"
printf '#!/bin/sh\necho "unknown ok not-installed"\n' >"$WORK/bin/dpkg-query"
printf '#!/bin/sh\n' >"$WORK/bin/dpkg"
chmod 755 "$WORK/bin/dpkg-query" "$WORK/bin/dpkg"
cp "$SOURCE_DIR/tools/setup.sh" "$WORK/setup.sh"
chmod 644 "$WORK/setup.sh"
# As root, setup.sh would install the packages.
as_user=()
if ((EUID == 0)); then
    require_programs setpriv
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_user[@]}" true || lacking "the permission to run as another user (setpriv)"
fi

declare -A named
for case in "${cases[@]}"; do
    read -r purpose packages <<<"$case"
    status=0
    "${as_user[@]}" env PATH="$WORK/bin:$PATH" sh "$WORK/setup.sh" "$purpose" >"$WORK/out" 2>&1 || status=$?
    ((status != 0)) || fail "setup.sh $purpose succeeded without its packages"
    line=$(grep -x '    sudo apt-get install .*' "$WORK/out") ||
        fail "setup.sh $purpose printed no apt-get line: $(tr '\n' ' ' <"$WORK/out")"
    named[$purpose]=" ${line#*apt-get install } "
    for package in $packages; do
        [[ ${named[$purpose]} == *" $package "* ]] || fail "setup.sh $purpose does not name $package: $line"
    done
    twice=$(tr ' ' '\n' <<<"${named[$purpose]}" | sed '/^$/d' | sort | uniq -d)
    [[ -z $twice ]] || fail "setup.sh $purpose names more than once: ${twice//$'\n'/ }"
done
# ci's cross builds fetch ICU for their architectures, which apt must know.
architectures="sudo sh -c 'dpkg --add-architecture i386 && dpkg --add-architecture s390x && apt-get update'"
"${as_user[@]}" env PATH="$WORK/bin:$PATH" sh "$WORK/setup.sh" ci >"$WORK/out" 2>&1 || true
grep -qxF "    $architectures" "$WORK/out" || fail "setup.sh ci does not say to add i386 and s390x: $(tr '\n' ' ' <"$WORK/out")"
for purpose in "${!named[@]}"; do
    for package in ${named[$purpose]}; do
        [[ ${named[ci]} == *" $package "* ]] || fail "setup.sh ci lacks $package, which $purpose needs"
    done
done

# make test-i386 asks tools/runs_here.sh whether the kernel runs the 32-bit
# programs. A program that fails still ran; an ELF binary for a machine no
# kernel runs gets "Exec format error", as any i386 program does from a
# kernel without 32-bit support.
{ printf '\177ELF\1\1\1'; head -c 9 /dev/zero; printf '\2\0\377\377'; head -c 44 /dev/zero; } >"$WORK/foreign"
printf '#!/bin/sh\nexit 126\n' >"$WORK/failing"
chmod 755 "$WORK/foreign" "$WORK/failing"
for case in "$(command -v true):runs" "$WORK/failing:runs" "$WORK/foreign:does not run"; do
    program=${case%%:*} expected=${case#*:}
    if bash "$SOURCE_DIR/tools/runs_here.sh" "$program"; then said=runs; else said="does not run"; fi
    [[ $said == "$expected" ]] || fail "tools/runs_here.sh says $program $said"
done

# As root, setup.sh waits for another apt's lock, and says so once; apt
# itself waits too, should another apt come in between. Stand-ins: id says
# root, apt-get records how it is run.
printf '#!/bin/sh\necho 0\n' >"$WORK/bin/id"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$WORK/apt-get.runs" >"$WORK/bin/apt-get"
chmod 755 "$WORK/bin/id" "$WORK/bin/apt-get"
touch "$WORK/lock"
as_root() {
    env PATH="$WORK/bin:$PATH" SETUP_APT_LOCKS="$WORK/lock" sh "$WORK/setup.sh" build >"$WORK/out" 2>&1
}
as_root || fail "setup.sh build as root failed: $(<"$WORK/out")"
grep -q waiting "$WORK/out" && fail "setup.sh waited with no lock held: $(<"$WORK/out")"
exec 9>"$WORK/lock"
flock 9
as_root 9>&- &
setup=$!
for _ in $(seq 100); do
    grep -q waiting "$WORK/out" && break
    sleep 0.1
done
[[ $(<"$WORK/out") == "setup: waiting for another apt to finish"* ]] || fail "setup.sh did not say it waits: $(<"$WORK/out")"
[[ $(wc -l <"$WORK/apt-get.runs") == 2 ]] || fail "setup.sh ran apt-get while the lock was held"
exec 9>&-
wait $setup || fail "setup.sh build failed after the lock was released: $(<"$WORK/out")"
[[ $(grep -c waiting "$WORK/out") == 1 ]] || fail "setup.sh said more than once that it waits"
[[ $(wc -l <"$WORK/apt-get.runs") == 4 ]] || fail "setup.sh did not run apt-get once the lock was released"
tail -n 2 "$WORK/apt-get.runs" | grep -vq -- '^-o DPkg::Lock::Timeout=600 ' &&
    fail "apt-get runs without a lock timeout: $(<"$WORK/apt-get.runs")"
echo "PASSED"
