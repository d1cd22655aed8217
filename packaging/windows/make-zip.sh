#!/bin/sh
# Makes the zip for Windows users from a Windows build: both programs, the
# manual pages as HTML, the Windows guide and the licence, in one folder.
#     sh packaging/windows/make-zip.sh BUILD     writes BUILD/tavlon-VERSION-windows-x64.zip
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=tavlon-$version-windows-x64
stage=$build/zip/$name

rm -rf "$build/zip" "$build/$name.zip"
mkdir -p "$stage"
for program in tavlon tavlon-makeindex; do
  # Without symbols: a user has no use for them.
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
for page in "$source_dir"/man/*.1; do
  html=$stage/$(basename "$page" .1).html
  groff -k -man -Thtml "$page" >"$html.groff"  # -k: a page may be in UTF-8
  # Without the time of the run, so that the same sources give the same page.
  sed '/^<!-- CreationDate: /d' "$html.groff" >"$html"
  rm "$html.groff"
done
# CR LF, for any editor of Windows.
sed 's/$/\r/' "$source_dir/packaging/windows/README-windows.txt" >"$stage/README-windows.txt"
sed 's/$/\r/' "$source_dir/LICENSE" >"$stage/LICENSE.txt"

cd "$build/zip"
zip -q -r -X "$build/$name.zip" "$name"
# Each file the guide says the zip holds (its list's first column) is in it.
files=$(sed -n '/^The zip holds:/,/^[^ ]/s/^    \([^ ,]*\).*/\1/p' "$source_dir/packaging/windows/README-windows.txt")
[ -n "$files" ] || { echo "make-zip.sh: README-windows.txt no longer lists the zip's files under 'The zip holds:'" >&2; exit 1; }
listing=$(zip -sf "$build/$name.zip")
for file in $files; do
  echo "$listing" | grep -qx "  $name/$file" || { echo "make-zip.sh: $name.zip lacks $file, which README-windows.txt lists" >&2; exit 1; }
done
# The programs load Windows' own ICU: a DLL in the zip could only be the
# stand-in that the tests under Wine use.
if echo "$listing" | grep -qi '\.dll$'; then
  echo "make-zip.sh: $name.zip holds a DLL, which no user should get: $(echo "$listing" | grep -i '\.dll$')" >&2
  exit 1
fi
echo "$build/$name.zip"
