#!/bin/sh
# Runs the tests of a Windows build under Wine, in a Wine prefix of its own
# in the build folder:  sh tests/wine_ctest.sh BUILD [ctest options]
set -eu
tests=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
export WINEPREFIX="$build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# One Wine server for the whole run, and Wine's own services started by
# wineboot, all apart from ctest's output: started by a test, they would
# hold ctest's output pipe, and ctest would wait for them to end, forever.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i >/dev/null 2>&1 </dev/null
# The stand-in ICU (tests/wine_icu) where the engine looks for Windows'
# own: system32. Its code loads only for tests given its WINEDLLPATH.
if [ -f "$build/tests/wine_icu/icu.dll" ]; then
    cp "$build/tests/wine_icu/icu.dll" "$WINEPREFIX/drive_c/windows/system32/icu.dll"
fi
# A test whose Wine process dies at start (seen once in CI: failed in 10 ms
# with no output, passing on every rerun) gets one more try; a real fault
# fails both.
"$tests/run_ctest.sh" "$build" --output-on-failure --parallel 2 --repeat until-pass:2 "$@"
