#!/usr/bin/env python3
"""The wings of src/ and the way their includes run: each wing includes
only itself and the wings below it, the engine only itself, and no
include goes round in a circle.
    layers_test.py SOURCE_DIR"""
import os
import re
import sys

# Each wing and what it may include besides itself, lowest first.
MAY_INCLUDE = {
    "platform": set(),
    "engine": set(),
    "encoding": {"platform", "engine"},
    "convert": {"encoding", "platform", "engine"},
    "makeindex": {"encoding", "convert", "platform", "engine"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    src = os.path.join(sys.argv[1], "src")
    includes = {}  # file, as src/ names it -> the files it includes
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp", ".inc")):
                path = os.path.join(folder, name)
                here = os.path.relpath(path, src).replace(os.sep, "/")
                wing = here.split("/")[0] if "/" in here else ""
                with open(path, encoding="utf-8", errors="replace") as text:
                    found = INCLUDE.findall(text.read())
                # The engine's files include each other by name.
                includes[here] = [wing + "/" + f if wing == "engine" and "/" not in f else f for f in found]
    problems = []
    for here, found in sorted(includes.items()):
        wing = here.split("/")[0] if "/" in here else ""
        for included in found:
            if included not in includes:
                problems.append(f"{here} includes {included}, which is not in src/")
                continue
            to = included.split("/")[0] if "/" in included else ""
            if wing and to != wing and to not in MAY_INCLUDE[wing]:
                problems.append(f"{here} ({wing}) includes {included} ({to or 'an entry point'})")
    # Circles: a depth-first walk that meets a file still open.
    state = {}

    def walk(node, trail):
        state[node] = "open"
        for nxt in includes.get(node, []):
            if state.get(nxt) == "open":
                problems.append("a circle: " + " -> ".join(trail[trail.index(nxt):] + [nxt]))
            elif nxt in includes and nxt not in state:
                walk(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(includes):
        if node not in state:
            walk(node, [node])
    for problem in problems:
        print("FAILED:", problem)
    if problems:
        sys.exit(1)
    print(f"PASSED: {len(includes)} files in {len(MAY_INCLUDE)} wings, every include running down")


main()
