#!/bin/sh
# Sorts the index LaTeX wrote for the example document with tavlon-makeindex
# and with plain makeindex, and shows the first groups of both side by side.
#     tools/demo.sh BUILD_DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
demo=$build/demo
rm -rf "$demo" && mkdir -p "$demo"
cp "$here/examples/russian-cp1251.idx" "$demo/russian.idx"
cp "$here/examples/russian-cp1251.idx" "$demo/plain.idx"
"$build/tavlon-makeindex" -q "$demo/russian"
makeindex -q "$demo/plain"

# Entries as the reader sees them: escapes made UTF-8, pages dropped, a blank
# line between groups.
readable() {
    "$build/to_utf8" <"$1" | sed -n -e 's/^ *\\indexspace.*//p' -e 's/^ *\\\(sub\)*item \([^,]*\).*/\1\2/p' |
        sed 's/^sub/    /' | head -n 24
}
readable "$demo/russian.ind" >"$demo/russian.txt"
readable "$demo/plain.ind" >"$demo/plain.txt"

echo "The index LaTeX wrote for examples/russian-cp1251.tex (71 entries), sorted:"
echo
printf '%-36s%s\n' "tavlon-makeindex" "plain makeindex"
printf '%-36s%s\n' "----------------" "---------------"
# Padded by characters, not bytes: awk counts bytes, so pad in a UTF-8 aware way.
paste -d '|' "$demo/russian.txt" "$demo/plain.txt" | while IFS='|' read -r left right; do
    printf '%s%*s%s\n' "$left" $((36 - $(printf '%s' "$left" | wc -m))) '' "$right"
done
echo "..."
echo
echo "tavlon-makeindex: Russian dictionary order, Ё with Е, a group per letter."
echo "The same index from the koi8-r and utf8 documents sorts the same way."
echo "Files: $demo/russian.ind (tavlon-makeindex), $demo/plain.ind (makeindex)."
