#!/usr/bin/env bash
# tools/setup.sh, run by a user who is not root on a Debian machine that has
# none of the packages, fails and prints one apt-get line naming what each
# purpose's make target needs, each package once; ci's line names them all.
#     setup_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/shell_helpers.sh"

# A purpose, then packages its line must name.
cases=(
    "build cmake g++ make libicu-dev"
    "demo cmake texlive-binaries"
    "test libgtest-dev texlive-lang-cyrillic latexmk groff python3"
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
echo "PASSED"
