#!/usr/bin/env bash
# Runs CTest in BUILD_DIR, then says what the skipped tests lack: CTest's
# summary shows only that they were skipped.
#     run_ctest.sh BUILD_DIR [CTEST_ARGUMENT...]
set -uo pipefail
build=$1
shift

need=$(sed -n 's/^TAVLON_TESTS_NEED:INTERNAL=//p' "$build/CMakeCache.txt")
if [[ -n $need ]]; then
    echo "The tests are not built: install $need (Debian), then run make test again." >&2
    exit 1
fi
if [[ ! -f $build/tests/CTestTestfile.cmake ]]; then
    echo "The tests are off in $build (configured with TAVLON_TESTS=OFF)." >&2
    exit 1
fi

(cd "$build" && ctest "$@")
status=$?
# Each skipped test prints "SKIPPED: " and what it lacks.
reasons=$(LC_ALL=C grep -ahs '^SKIPPED: ' "$build/Testing/Temporary/LastTest.log" | sed 's/^SKIPPED: //' | sort -u)
if [[ -n $reasons ]]; then
    echo "Skipped tests, and why (install what they lack to run them too):"
    sed 's/^/  /' <<<"$reasons"
fi
exit "$status"
