#!/usr/bin/env python3
"""Writes the code page tables of src/encoding/codepage_tables.inc, or with
--escapes the letter escapes of src/encoding/letter_escapes.inc, to standard output.

    tools/make_codepages.py [--escapes] [TEXMF_DIST]

Each 8-bit input encoding of LaTeX (base/NAME.def, cyrillic/NAME.def,
greek-inputenc/NAME.def: every file there that declares input text)
declares a command for some bytes from 80 up; LaTeX's Unicode maps
(base/*.dfu, greek-inputenc/lgrenc.dfu) give most commands their code
point. The escapes are the forms in which LaTeX writes those commands, and
those of the maps of the font encodings T1, TS1, OT1 and LGR, into an
index. TEXMF_DIST is the TeX tree to read, by default the one kpsewhich
names. Fails, naming what it cannot resolve, rather than guess.
"""

import pathlib
import re
import subprocess
import sys

# mls.def also declares MonTeX's signs of the Mongolian script, which no
# Unicode map names, and some letters (Ө, Ү, Й, ...) at two bytes. Such
# bytes, past a letter's first, are left undeclared in the table: they come
# back through the Private Use Area as any other.
LENIENT = {"mls"}

# The folders of input encodings, each with the Unicode maps of the font
# encodings its files are set in: where those and the others disagree
# (\textendash is U+2013 there, also U+2012 in utf8enc.dfu), theirs count.
LATIN_FONT_MAPS = ["t1enc.dfu", "ts1enc.dfu", "ot1enc.dfu"]
GREEK_FONT_MAPS = ["lgrenc.dfu"]
FOLDERS = [
    ("cyrillic", ["t2aenc.dfu", "t2benc.dfu", "t2cenc.dfu", "x2enc.dfu", "ot2enc.dfu", "lcyenc.dfu"]),
    ("base", LATIN_FONT_MAPS),
    ("greek-inputenc", GREEK_FONT_MAPS + LATIN_FONT_MAPS),
]

# macgreek.def sets Greek letters as the Latin letters LGR puts them at ("a"
# for alpha), which no map resolves.
LEFT_OUT = {"macgreek"}

# The maps whose every command is an escape LaTeX may write, besides those
# the input encodings declare.
ESCAPE_MAPS = LATIN_FONT_MAPS + GREEK_FONT_MAPS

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
    r"\.{E}": r"\.E",  # as the maps spell them
    r"\.{e}": r"\.e",
    r"\"{I}": r"\"I",
    r"\"{U}": r"\"U",
    r"\textplusminus": r"\textpm",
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
    # Accents over nothing, the spacing accents: the maps name them as
    # \textasciicircum and the like, which the .def files do not use.
    r"\^{}": 0x02C6,
    r"\~{}": 0x02DC,
    r"\"{}": 0x00A8,
    r"\@tabacckludge'{}": 0x00B4,
    r"\@tabacckludge={}": 0x00AF,
    r"\@tabacckludge`{}": 0x02CB,  # next.def's grave: the backquote itself is ASCII
    r"\u{}": 0x02D8,
    r"\r{}": 0x02DA,
    r"\H{}": 0x02DD,
    r"\k\ ": 0x02DB,
    r"\v{}": 0x02C7,
    r"\mathonesuperior": 0x00B9,  # {^1}
    r"\maththreesuperior": 0x00B3,  # {^3}
    r"\times": 0x00D7,  # symbols "02
    r"\gamma": 0x03B3,
    r"\theta": 0x03B8,
    r"\phi": 0x03C6,  # cp437's ED, the small phi
    r"\varepsilon": 0x03B5,  # cp437's EE, the small epsilon
    r"\Pi": 0x03A0,
    r"\int": 0x222B,  # largesymbols "52
    r"\diamond": 0x25CA,  # applemac.def's D7, the Mac's lozenge
    "/": 0x2044,  # the fraction slash of applemac.def and next.def
    r"\textapplelogo": 0xF8FF,  # Apple's own, in the Private Use Area
    r"\textpeseta": 0x20A7,
    r"\textmalteseH": 0x0126,  # Ħ of latin3.def, after its font command's name
    r"\textmalteseh": 0x0127,
    r"\textkra": 0x0138,  # latin4.def
    r"\textTstroke": 0x0166,
    r"\texttstroke": 0x0167,
    r"\ypogegrammeni": 0x037A,  # iso-8859-7.def's AA, LGR's iota subscript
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


def unicode_maps(tree):
    """Each map's commands with their code points, by the map's file name, and all of them together."""
    maps, every = {}, {}
    for path in sorted((tree / "tex/latex/base").glob("*.dfu")) + sorted((tree / "tex/latex/greek-inputenc").glob("*.dfu")):
        own = maps.setdefault(path.name, {})
        for hex_code, command, _ in declarations(path, r"\DeclareUnicodeCharacter"):
            code = int(hex_code, 16)
            own.setdefault(command, set()).add(code)
            every.setdefault(command, set()).add(code)
    return maps, every


def code_point(command, preferred, every, lenient):
    """The command's code point; None, when lenient, where no map names it."""
    if command in every and (command in BY_HAND or command in TEXT_FORMS):
        fail(f"a Unicode map now names {command}: let it, rather than this script, say its code point")
    if command in BY_HAND:
        return BY_HAND[command]
    spelled = TEXT_FORMS.get(command, command)
    named = [m[spelled] for m in preferred if m.get(spelled)]
    # A map may give one command two code points: t1enc.dfu has \textendash
    # as U+2012 and U+2013, lgrenc.dfu \acctonos as modern Greek's tonos and
    # polytonic Greek's oxia. Another map that gives one settles it; else the
    # first, the one an 8-bit encoding has.
    codes = next((codes for codes in named if len(codes) == 1), None) or (named and {min(named[0])}) or every.get(spelled)
    if not codes and lenient:
        return None
    if not codes:
        fail(f"no Unicode map names {spelled}")
    if len(codes) > 1:
        fail(f"the Unicode maps give {spelled} several code points: {sorted(hex(c) for c in codes)}")
    return next(iter(codes))


def read_page(path, preferred, every, lenient):
    """The 128 entries of bytes 80-FF: (code point, command), (0, why) or None."""
    entries = [None] * 128
    for macro in (r"\DeclareInputText", r"\DeclareInputMath"):
        for number, command, line in declarations(path, macro):
            byte = int(number)
            if not 0x80 <= byte <= 0xFF:
                fail(f"{path}:{line}: byte {byte} is below 80 or past FF")
            if entries[byte - 0x80] is not None and entries[byte - 0x80][1] != command:
                fail(f"{path}:{line}: byte {byte:02X} is declared twice")
            code = code_point(command, preferred, every, lenient)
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


def every_page(tree, maps, every):
    """(name, entries, folder) of each input encoding, Cyrillic first."""
    pages = []
    for folder_name, preferred_names in FOLDERS:
        folder = tree / "tex/latex" / folder_name
        preferred = [maps.get(name, {}) for name in preferred_names]
        for name in (name for name in input_encodings(folder) if name not in LEFT_OUT):
            pages.append((name, read_page(folder / f"{name}.def", preferred, every, name in LENIENT), folder_name))
    return pages


def written(command):
    """The command as TeX writes it to a file: a blank after each control
    word, none after a control symbol; \\@tabacckludge' is the accent \\'."""
    command = command.replace("\\@tabacckludge", "\\")
    out, i = [], 0
    while i < len(command):
        c = command[i]
        if c == "\\" and i + 1 < len(command) and command[i + 1].isalpha():
            j = i + 1
            while j < len(command) and command[j].isalpha():
                j += 1
            out.append(command[i:j] + " ")
            while j < len(command) and command[j] == " ":
                j += 1
            i = j
        elif c == "\\" and i + 1 < len(command):
            out.append(command[i : i + 2])
            i += 2
        elif c == " " and out and out[-1].endswith(" "):
            i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def spellings(form):
    """The form as LaTeX writes it, and as a user types the same accent with its letter braced."""
    found = [form]
    symbol = re.fullmatch(r"(\\[^A-Za-z])([A-Za-z]|\\[ij] )", form)
    word = re.fullmatch(r"(\\[A-Za-z]+) ([A-Za-z]|\\[ij] )", form)
    for accent in (m.group(1) for m in (symbol, word) if m):
        letter = (symbol or word).group(2)
        found += [f"{accent}{{{letter.strip()}}}", f"{accent}{{{letter}}}"]
        if word:
            found.append(f"{accent} {{{letter.strip()}}}")
    return list(dict.fromkeys(found))


def cyrillic_table_names(tree_root):
    """The escapes src/encoding/escaped_characters.h keeps by hand, written as TeX writes them."""
    header = (tree_root / "src/encoding/escaped_characters.h").read_text(encoding="utf-8")
    return {written("\\" + name.replace("\\\\", "\\")): int(code, 16)
            for name, code in re.findall(r'\{"([^"]+)", 0x([0-9A-Fa-f]+)\}', header)}


def escape_rows(pages, maps):
    """(form, code point, where) of each escape, the forms LaTeX writes for a
    byte of an input encoding first, then the maps' own."""
    handed = cyrillic_table_names(pathlib.Path(__file__).resolve().parent.parent)
    rows, taken = [], {}

    def add(form, code, where):
        if not 0xA0 <= code <= 0xFFFF or form.strip() in ("", "\\-") or not form.startswith("\\"):
            return
        if form in handed:
            if handed[form] != code:
                fail(f"{where}: {form} is U+{code:04X}, U+{handed[form]:04X} in escaped_characters.h")
            return
        if taken.setdefault(form, code) == code and all(row[0] != form for row in rows):
            rows.append((form, code, where))

    for name, entries, folder in pages:
        if folder == "cyrillic":
            continue
        for offset, entry in enumerate(entries):
            if entry and entry[0] and entry[1] not in TEXT_FORMS and entry[1] not in BY_HAND:
                for form in spellings(written(entry[1])):
                    add(form, entry[0], f"{name}.def")
    for map_name in ESCAPE_MAPS:
        for command, codes in sorted(maps.get(map_name, {}).items(), key=lambda item: min(item[1])):
            if len(codes) == 1:
                for form in spellings(written(command)):
                    add(form, next(iter(codes)), map_name)
    return rows


def tex_tree(arguments):
    if arguments:
        return pathlib.Path(arguments[0])
    try:
        found = subprocess.run(["kpsewhich", "-var-value", "TEXMFDIST"], capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        fail("kpsewhich cannot name the TeX tree; give it as the argument")
    return pathlib.Path(found.stdout.strip())


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def page_lines(pages):
    lines = [
        "// Generated by tools/make_codepages.py from LaTeX's input encodings",
        "// (tex/latex/{cyrillic,base,greek-inputenc}/NAME.def) and Unicode maps",
        "// (tex/latex/base/*.dfu, greek-inputenc/lgrenc.dfu); run it again rather",
        "// than edit this file. For each encoding, bytes 80-FF: the code point of",
        "// the character its file declares, or 0 where it declares none.",
    ]
    for name, entries, _ in pages:
        lines.append(f'{{"{name}",')
        lines.append(" {{")
        for offset, entry in enumerate(entries):
            code, command = entry if entry else (0, "undeclared")
            # A comment's last backslash would join the next line to it.
            command = f"({command})" if command.rstrip().endswith("\\") else command
            lines.append(f"     0x{code:04X},  // {0x80 + offset:02X} {command}")
        lines.append(" }}},")
    return lines


def escape_lines(rows):
    lines = [
        "// Generated by tools/make_codepages.py --escapes from LaTeX's input",
        "// encodings and the Unicode maps of T1, TS1, OT1 and LGR; run it again",
        "// rather than edit this file. Each escape as TeX writes it into an index,",
        "// with the character it stands for; a character's first row is the form",
        "// written back where the document wrote none.",
    ]
    for form, code, where in rows:
        lines.append(f"{{{c_string(form)}, 0x{code:04X}}},  // {where}")
    return lines


def main(arguments):
    escapes = arguments[:1] == ["--escapes"]
    tree = tex_tree(arguments[1:] if escapes else arguments)
    maps, every = unicode_maps(tree)
    if not every:
        fail(f"no Unicode maps (*.dfu) in {tree / 'tex/latex/base'}")
    pages = every_page(tree, maps, every)
    lines = escape_lines(escape_rows(pages, maps)) if escapes else page_lines(pages)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
