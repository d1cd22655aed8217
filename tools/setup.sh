#!/bin/sh
# Checks that this Debian or Ubuntu machine has the packages that PURPOSE
# needs; as root, installs the missing ones and says which, otherwise prints
# the commands to run and fails.
#     tools/setup.sh build|demo|test|deb|deb-check|windows|windows-test|windows-zip|ci
set -eu
purpose=${1:-build}

build="cmake g++ make libicu-dev"
# The demo sets plain makeindex beside tavlon-makeindex, which needs no TeX.
demo="$build texlive-binaries"
# makeindex and upmendex (texlive-binaries) as the tests' oracles, and
# kpsewhich for TeX's styles; LaTeX with Cyrillic fonts, latexmk and the PDF
# reader for the recipes;
# imakeidx, splitidx, the index package, glossaries (with tracklang from
# texlive-plain-generic) and nomencl, XeLaTeX and LuaLaTeX with DejaVu
# fonts, and repstopdf for .eps figures, for the workflows' recipes;
# locales for the low-level recipe; groff for the manual pages; setpriv and
# unshare for the permission and full-disk tests; babel's languages, whose
# .ldf names the table of languages is made from (tools/make_languages.py),
# and the fonts of the languages whose real documents are tested.
test="$demo libgtest-dev texlive-latex-base texlive-lang-cyrillic cm-super latexmk poppler-utils locales groff util-linux mount python3 python3-icu
texlive-latex-recommended texlive-latex-extra texlive-plain-generic texlive-xetex texlive-luatex fonts-dejavu-core fontconfig texlive-font-utils ghostscript
texlive-lang-english texlive-lang-european texlive-lang-french texlive-lang-german texlive-lang-greek texlive-lang-italian
texlive-lang-polish texlive-lang-portuguese texlive-lang-spanish texlive-lang-czechslovak"
# The tarball is made by git; dpkg-buildpackage wants build-essential besides
# the Build-Depends of packaging/debian/control.
deb="$build git dpkg-dev debhelper build-essential"
deb_check="$deb lintian"
windows="cmake make g++-mingw-w64-x86-64-posix"
# Under Wine the tests load a stand-in ICU, built with winegcc against
# this machine's ICU.
windows_test="$windows libgtest-dev wine wine64 wine64-tools libicu-dev"
windows_zip="$windows groff zip"
# CI also runs the hardening checks, the 32-bit and s390x cross builds under
# qemu-user (g++-multilib cannot be installed beside the s390x compiler),
# whose ICU apt fetches for their architectures, and tests the Windows
# programs under Wine.
ci="$test $deb_check $windows_test $windows_zip libbenchmark-dev time valgrind clang-tidy clang
libclang-rt-14-dev g++-i686-linux-gnu g++-s390x-linux-gnu qemu-user"
ci_architectures="i386 s390x"
case $purpose in
build) wanted=$build ;;
demo) wanted=$demo ;;
test) wanted=$test ;;
deb) wanted=$deb ;;
deb-check) wanted=$deb_check ;;
windows) wanted=$windows ;;
windows-test) wanted=$windows_test ;;
windows-zip) wanted=$windows_zip ;;
ci) wanted=$ci ;;
*) echo "usage: tools/setup.sh build|demo|test|deb|deb-check|windows|windows-test|windows-zip|ci" >&2; exit 2 ;;
esac
# Each package once, though several purposes share it.
wanted=$(printf '%s\n' $wanted | awk '!seen[$0]++ { printf "%s%s", sep, $0; sep = " " }')

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: not a Debian system; make sure these (Debian names) are installed: $wanted"
    exit 0
fi
missing=
for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $package"
done
# tools/cross_icu.sh has apt fetch ICU for the cross builds' architectures.
architectures=
if [ "$purpose" = ci ]; then
    for architecture in $ci_architectures; do
        dpkg --print-foreign-architectures | grep -qx "$architecture" || architectures="$architectures $architecture"
    done
fi
[ -z "$missing$architectures" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages or architectures; run these, then make $purpose again:" >&2
    if [ -n "$architectures" ]; then
        adding=$(printf 'dpkg --add-architecture %s && ' $architectures)
        echo "    sudo sh -c '${adding}apt-get update'" >&2
    fi
    [ -z "$missing" ] || echo "    sudo apt-get install$missing" >&2
    exit 1
fi
# Another apt, such as one a machine starts as it boots, holds its locks for
# a while: wait for it rather than fail at once, and say so.
locks=${SETUP_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock}
timeout=600
locked() {
    for lock in $locks; do
        inode=$(stat -c %i "$lock" 2>/dev/null) || continue
        grep -q ":$inode " /proc/locks && return 0
    done
    return 1
}
if locked; then
    echo "setup: waiting for another apt to finish"
    waited=0
    while locked && [ $waited -lt $timeout ]; do
        sleep 1
        waited=$((waited + 1))
    done
fi
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$timeout "$@"
}
for architecture in $architectures; do
    echo "setup: adding the architecture $architecture to apt, for the cross builds' ICU"
    dpkg --add-architecture "$architecture"
done
apt_get update -q >/dev/null
[ -z "$missing" ] && exit 0
echo "setup: installing$missing"
apt_get install -y -q --no-install-recommends $missing >/dev/null
