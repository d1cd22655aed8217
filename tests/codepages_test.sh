#!/usr/bin/env bash
# src/encoding/codepage_tables.inc and letter_escapes.inc are what
# tools/make_codepages.py makes from the LaTeX installed here, so that a change
# in LaTeX's input encodings or Unicode maps shows.
#     codepages_test.sh SOURCE_DIR
set -euo pipefail
SOURCE_DIR=$1
. "$SOURCE_DIR/tests/shell_helpers.sh"

require_programs python3 kpsewhich
kpsewhich koi8-ru.def >/dev/null || lacking "LaTeX's Cyrillic input encodings (package texlive-lang-cyrillic)"
kpsewhich iso-8859-7.def >/dev/null || lacking "LaTeX's Greek input encodings (package texlive-lang-greek)"
make_work_folder

python3 "$SOURCE_DIR/tools/make_codepages.py" >"$WORK/tables.inc" || fail "tools/make_codepages.py failed"
diff -u "$SOURCE_DIR/src/encoding/codepage_tables.inc" "$WORK/tables.inc" ||
    fail "LaTeX's files give other tables than src/encoding/codepage_tables.inc: review the difference, then write it with tools/make_codepages.py >src/encoding/codepage_tables.inc"
python3 "$SOURCE_DIR/tools/make_codepages.py" --escapes >"$WORK/escapes.inc" || fail "tools/make_codepages.py --escapes failed"
diff -u "$SOURCE_DIR/src/encoding/letter_escapes.inc" "$WORK/escapes.inc" ||
    fail "LaTeX's files give other escapes than src/encoding/letter_escapes.inc: review the difference, then write it with tools/make_codepages.py --escapes >src/encoding/letter_escapes.inc"
echo "PASSED"
