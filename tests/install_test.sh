#!/usr/bin/env bash
# The build under test, installed as a packager installs it (cmake --install
# with DESTDIR and a prefix), puts each program and its manual page, and
# nothing else, under DESTDIR/PREFIX; the installed tavlon converts an index
# as the built one does; and the build folder keeps its configuration.
#     install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR=$1 build_dir=$2
. "$SOURCE_DIR/tests/shell_helpers.sh"

# The installed programs, each with its manual page man/PROGRAM.1.
programs=(tavlon tavlon-makeindex)

require_programs cmake
make_work_folder
stage=$WORK/stage prefix=/opt/tavlon
cp "$build_dir/CMakeCache.txt" "$WORK/cache-before"
touch "$WORK/before"
run_logged env DESTDIR="$stage" cmake --install "$build_dir" --prefix "$prefix"

expected=$(for program in "${programs[@]}"; do
    echo ".$prefix/bin/$program"
    echo ".$prefix/share/man/man1/$program.1"
done | sort)
installed=$(cd "$stage" && find . ! -type d | sort)
[[ $installed == "$expected" ]] || fail "installed files: $installed"
for program in "${programs[@]}"; do
    cmp "$stage$prefix/share/man/man1/$program.1" "$SOURCE_DIR/man/$program.1"
done

# CTest writes its logs meanwhile; cmake --install writes its manifest.
cmp "$WORK/cache-before" "$build_dir/CMakeCache.txt" || fail "the install changed the build's configuration"
changed=$(find "$build_dir" -newer "$WORK/before" ! -type d ! -path '*/Testing/*' ! -name install_manifest.txt)
[[ -z $changed ]] || fail "the install changed the build: $changed"

# shellcheck disable=SC2086  # the wrapper is a command with its arguments
${TAVLON_WRAPPER-} "$stage$prefix/bin/tavlon" "$SOURCE_DIR/examples/russian-cp1251.idx" "$WORK/converted.idx"
cmp "$WORK/converted.idx" "$SOURCE_DIR/tests/data/russian-cp1251.converted.idx"
cp "$SOURCE_DIR/examples/russian-utf8.idx" "$WORK/doc.idx"
${TAVLON_WRAPPER-} "$stage$prefix/bin/tavlon-makeindex" -q "$WORK/doc"
grep -q 'Аист' "$WORK/doc.ind" || fail "the installed tavlon-makeindex wrote no index"
echo "PASSED"
