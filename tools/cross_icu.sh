#!/bin/sh
# Unpacks Debian's ICU for another architecture (libicu-dev and the library
# package it depends on) into DEST, which the cross toolchain files take as
# CROSS_ICU_ROOT to compile, link and run the tests against:
#     tools/cross_icu.sh i386|s390x DEST
# Installed as multiarch packages, they would pull in that architecture's
# libc, whose version must equal the machine's own; Debian's security
# updates reach amd64 and i386 but not s390x, so those cannot both be had.
# Unpacked, ICU needs only the cross compiler's own libc and libstdc++.
set -eu
arch=$1
dest=$2
[ -f "$dest/unpacked" ] && exit 0
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "cross_icu.sh: apt does not know the architecture $arch; run this (tools/setup.sh ci does, as root):" >&2
    echo "    sudo sh -c 'dpkg --add-architecture $arch && apt-get update'" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root apt would download as its own user, who cannot write here.
download="apt-get download -q -o APT::Sandbox::User=$(id -un)"
$download "libicu-dev:$arch" >/dev/null
# The library at exactly the version the headers are for.
library=$(dpkg-deb -f libicu-dev_*.deb Depends | tr ',' '\n' | sed -n 's/^ *\(libicu[0-9][0-9]*\) (= \(.*\))$/\1=\2/p')
[ -n "$library" ] || { echo "cross_icu.sh: libicu-dev:$arch names no libicuNN of its version" >&2; exit 1; }
$download "${library%%=*}:$arch=${library#*=}" >/dev/null
cd - >/dev/null
rm -rf "$dest"
mkdir -p "$dest"
for package in "$work"/*.deb; do
    dpkg-deb -x "$package" "$dest"
done
echo "$library" >"$dest/unpacked"
