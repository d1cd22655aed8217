#!/usr/bin/env bash
# src/makeindex/language_table.inc is what tools/make_languages.py makes from
# the babel, polyglossia and ICU installed here, so that a language they
# add, or one ICU learns to sort, shows.
#     language_table_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_programs kpsewhich
PYTHON=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import icu' 2>/dev/null; then
        PYTHON=$candidate
        break
    fi
done
[[ -n $PYTHON ]] || lacking "ICU for Python (package python3-icu)"
kpsewhich babel-de.ini >/dev/null || lacking "babel's locale files (package texlive-latex-base)"
make_work_folder

"$PYTHON" "$SOURCE_DIR/tools/make_languages.py" >"$WORK/table.inc" || fail "tools/make_languages.py failed"
diff -u "$SOURCE_DIR/src/makeindex/language_table.inc" "$WORK/table.inc" ||
    fail "LaTeX's files and ICU give another table than src/makeindex/language_table.inc: review the difference, then write it with tools/make_languages.py >src/makeindex/language_table.inc"
echo "PASSED"
