#!/usr/bin/env python3
"""Writes the code page tables of src/encoding/codepage_tables.inc to standard output.

    tools/make_codepages.py [TEXMF_DIST]

Each 8-bit input encoding of LaTeX's Cyrillic bundle (cyrillic/NAME.def,
every file there that declares input text) declares a command for some
bytes from 80 up; LaTeX's Unicode maps (base/*.dfu) give most commands
their code point. TEXMF_DIST is the TeX
tree to read, by default the one kpsewhich names. Fails, naming what it
cannot resolve, rather than guess.
"""

import pathlib
import subprocess
import sys

# mls.def also declares MonTeX's signs of the Mongolian script, which no
# Unicode map names, and some letters (Ө, Ү, Й, ...) at two bytes. Such
# bytes, past a letter's first, are left undeclared in the table: they come
# back through the Private Use Area as any other.
LENIENT = {"mls"}

# The font encodings the Cyrillic input encodings are set in: where their
# Unicode maps and the others disagree (\textendash is U+2013 there, also
# U+2012 in utf8enc.dfu), theirs count.
CYRILLIC_FONT_MAPS = ["t2aenc.dfu", "t2benc.dfu", "t2cenc.dfu", "x2enc.dfu", "ot2enc.dfu", "lcyenc.dfu"]

# Commands no .dfu names, whose text form in latex.ltx is one that a .dfu
# does: \dots is \ifmmode\mathellipsis\else\textellipsis\fi, and so on.
TEXT_FORMS = {
    r"\dots": r"\textellipsis",
    r"\P": r"\textparagraph",
    r"\S": r"\textsection",
    r"\dag": r"\textdagger",
    r"\ddag": r"\textdaggerdbl",
    r"\copyright": r"\textcopyright",
    r"\pounds": r"\textsterling",
}

# Commands with no text form: the character LaTeX sets for each. The math
# symbols are those of fontmath.ltx, the glyph in the slot it names.
BY_HAND = {
    r"\lnot": 0x00AC,  # symbols "3A, as \neg
    r"\pm": 0x00B1,  # symbols "06
    r"\div": 0x00F7,  # symbols "04
    r"\mu": 0x03BC,  # letters "16: the Greek letter, not the micro sign
    r"\Delta": 0x0394,  # operators "01: the Greek letter, not the increment
    r"\partial": 0x2202,  # letters "40
    r"\infty": 0x221E,  # symbols "31
    r"\surd": 0x221A,  # the radical, symbols "70
    r"\sim": 0x223C,  # symbols "18
    r"\approx": 0x2248,  # symbols "19
    r"\neq": 0x2260,  # \not=
    r"\leq": 0x2264,  # symbols "14
    r"\geq": 0x2265,  # symbols "15
    r"\mathtwosuperior": 0x00B2,  # {^2} in koi8-r.def
    r"\mathnsuperior": 0x207F,  # {^n} in cp866mav.def and mik.def
    r"\leftarrow": 0x2190,  # symbols "20
    r"\uparrow": 0x2191,  # symbols "22
    r"\rightarrow": 0x2192,  # symbols "21
    r"\downarrow": 0x2193,  # symbols "23
    r"\alpha": 0x03B1,  # letters "0B, and the Greek letters after it
    r"\beta": 0x03B2,
    r"\ensuremath{\gamma}": 0x03B3,  # as mls.def writes it
    r"\delta": 0x03B4,
    r"\pi": 0x03C0,
    r"\sigma": 0x03C3,
    r"\tau": 0x03C4,
    r"\Gamma": 0x0393,  # operators "00, and the capitals after it
    r"\Theta": 0x0398,
    r"\Sigma": 0x03A3,
    r"\Phi": 0x03A6,
    r"\Omega": 0x03A9,
    r"\emptyset": 0x2205,  # symbols "3B
    r"\in": 0x2208,  # symbols "32
    r"\cap": 0x2229,  # symbols "5C
    r"\equiv": 0x2261,  # symbols "11
    r"\textblacksquare": 0x25A0,  # a filled square rule in the .def files
}


def fail(message):
    sys.exit(f"make_codepages.py: {message}")


def braced(text, start):
    """The group that opens at text[start] == '{', and the index past it."""
    if start >= len(text) or text[start] != "{":
        return None, start
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return text[start + 1 : i], i + 1
    return None, start


def declarations(path, macro):
    """(first argument, second argument, line) of each macro{..}{..} in path."""
    found = []
    for number, line in enumerate(path.read_text(encoding="latin-1").splitlines(), 1):
        at = line.find(macro)
        if at < 0 or line.lstrip().startswith("%"):
            continue
        first, end = braced(line, at + len(macro))
        second, end = braced(line, end)
        rest = line[end:].strip()
        if first is None or second is None or (rest and not rest.startswith("%")):
            fail(f"{path}:{number}: cannot read: {line.strip()}")
        found.append((first, second, number))
    return found


def unicode_maps(folder):
    """Each command's code points: first from the Cyrillic font maps, then from all."""
    cyrillic, every = {}, {}
    for path in sorted(folder.glob("*.dfu")):
        for hex_code, command, _ in declarations(path, r"\DeclareUnicodeCharacter"):
            code = int(hex_code, 16)
            every.setdefault(command, set()).add(code)
            if path.name in CYRILLIC_FONT_MAPS:
                cyrillic.setdefault(command, set()).add(code)
    return cyrillic, every


def code_point(command, cyrillic, every, lenient):
    """The command's code point; None, when lenient, where no map names it."""
    if command in every and (command in BY_HAND or command in TEXT_FORMS):
        fail(f"a Unicode map now names {command}: let it, rather than this script, say its code point")
    if command in BY_HAND:
        return BY_HAND[command]
    spelled = TEXT_FORMS.get(command, command)
    codes = cyrillic.get(spelled) or every.get(spelled)
    if not codes and lenient:
        return None
    if not codes:
        fail(f"no Unicode map names {spelled}")
    if len(codes) > 1:
        fail(f"the Unicode maps give {spelled} several code points: {sorted(hex(c) for c in codes)}")
    return next(iter(codes))


def read_page(path, cyrillic, every, lenient):
    """The 128 entries of bytes 80-FF: (code point, command), (0, why) or None."""
    entries = [None] * 128
    for macro in (r"\DeclareInputText", r"\DeclareInputMath"):
        for number, command, line in declarations(path, macro):
            byte = int(number)
            if not 0x80 <= byte <= 0xFF:
                fail(f"{path}:{line}: byte {byte} is below 80 or past FF")
            if entries[byte - 0x80] is not None:
                fail(f"{path}:{line}: byte {byte:02X} is declared twice")
            code = code_point(command, cyrillic, every, lenient)
            entries[byte - 0x80] = (code, command) if code else (0, f"{command}, which has no code point")
    if not any(entries):
        fail(f"{path} declares no byte")
    # Two bytes for one character could not both come back from UTF-8.
    first = {}
    for offset, entry in enumerate(entries):
        if entry and entry[0] and first.setdefault(entry[0], offset) != offset:
            if not lenient:
                fail(f"{path}: bytes {0x80 + first[entry[0]]:02X} and {0x80 + offset:02X} are both U+{entry[0]:04X}")
            entries[offset] = (0, f"{entry[1]}, as at {0x80 + first[entry[0]]:02X}")
    return entries


def input_encodings(folder):
    """The names of the files in folder that declare input text, in order."""
    names = [path.stem for path in sorted(folder.glob("*.def")) if declarations(path, r"\DeclareInputText")]
    if not names:
        fail(f"no input encodings (*.def) in {folder}")
    return names


def tex_tree(arguments):
    if arguments:
        return pathlib.Path(arguments[0])
    try:
        found = subprocess.run(["kpsewhich", "-var-value", "TEXMFDIST"], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        fail("kpsewhich cannot name the TeX tree; give it as the argument")
    return pathlib.Path(found.stdout.strip())


def main(arguments):
    tree = tex_tree(arguments)
    cyrillic, every = unicode_maps(tree / "tex/latex/base")
    if not every:
        fail(f"no Unicode maps (*.dfu) in {tree / 'tex/latex/base'}")
    lines = [
        "// Generated by tools/make_codepages.py from LaTeX's Cyrillic input",
        "// encodings (tex/latex/cyrillic/NAME.def) and Unicode maps",
        "// (tex/latex/base/*.dfu); run it again rather than edit this file.",
        "// For each encoding, bytes 80-FF: the code point of the character its",
        "// file declares, or 0 where it declares none.",
    ]
    folder = tree / "tex/latex/cyrillic"
    for name in input_encodings(folder):
        lines.append(f'{{"{name}",')
        lines.append(" {{")
        for offset, entry in enumerate(read_page(folder / f"{name}.def", cyrillic, every, name in LENIENT)):
            code, command = entry if entry else (0, "undeclared")
            lines.append(f"     0x{code:04X},  // {0x80 + offset:02X} {command}")
        lines.append(" }}},")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
