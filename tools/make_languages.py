#!/usr/bin/env python3
"""Writes the table of languages of src/makeindex/language_table.inc to standard output.

    /usr/bin/python3 tools/make_languages.py [TEXMF_DIST] >src/makeindex/language_table.inc

(a python3 with python3-icu, whose ICU is the one the programs sort with).

Every name babel and polyglossia take for a language, and every locale ICU
knows, with the ICU locale it sorts by and the script it is written in.
The names come from babel's locale files (locale/*/babel-*.ini: name.babel,
name.polyglossia, tag.bcp47; locale/*/babel-NAME.tex), its .ldf files
(NAME.ldf, \\ProvidesLanguage, \\adddialect, \\input) and polyglossia's
gloss files (bcp47, babelname, \\setlanguagealias); ICU's, and whether it has
an order for each, from the ICU that python3-icu runs on; whether babel makes
" and a letter a shorthand for the language (German "a), from its .ldf
files. TEXMF_DIST is the TeX tree to read, by default the one kpsewhich names.
"""

import re
import sys

import icu

from make_codepages import braced, tex_tree

# Cyrillic languages that earlier versions sorted as Russian by names that
# neither babel nor polyglossia uses; kept so that those names still work.
CYRILLIC_NAMES_BEYOND_LATEX = [
    "abkhaz", "abkhazian", "avar", "bashkir", "buryat", "church-slavonic", "chuvash", "kalmyk", "komi",
    "lezgian", "mari", "ossetian", "tajik", "tatar", "udmurt", "yakut",
]

# babel's own .ldf names that are no language.
NOT_LANGUAGES = {"nil"}


def fail(message):
    sys.exit(f"make_languages.py: {message}")


def normalized(name):
    return name.strip().lower().replace("_", "-")


def without_comments(text):
    return "\n".join(re.sub(r"(?<!\\)%.*", "", line) for line in text.splitlines())


def key_values(text):
    values = {}
    for pair in text.split(","):
        if "=" in pair:
            key, value = pair.split("=", 1)
            values[key.strip()] = value.strip()
    return values


def read_ini(path):
    fields = {}
    section = ""
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line.startswith("["):
            section = line.strip("[]")
        elif section == "identification" and "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            fields[key.strip()] = value.strip()
    return fields


class Names:
    """Name -> BCP 47 tag; the first source to name a language wins."""

    def __init__(self):
        self.tags = {}
        self.scripts = {}  # tag -> script, where babel's locale file says
        self.babel_names = {}  # babel's name -> tags, as polyglossia knows babel's .ldf files

    def add(self, name, tag):
        name = normalized(name)
        if name and tag and name not in self.tags:
            self.tags[name] = tag


def read_babel_locales(folder, names):
    inis = []
    for path in folder.glob("*/babel-*.ini"):
        fields = read_ini(path)
        tag = fields.get("tag.bcp47") or path.stem[len("babel-") :]
        inis.append((tag.count("-"), tag, str(path), fields))
    # A name in several files is the most general one's.
    for _, tag, _, fields in sorted(inis, key=lambda ini: ini[:3]):
        names.scripts[tag] = fields.get("script.tag.bcp47", "")
        for key in ("name.babel", "name.polyglossia"):
            for name in fields.get(key, "").split():
                names.add(name, tag)
        names.add(tag, tag)
    for path in sorted(folder.glob("*/babel-*.tex")):
        found = re.search(r"\\BabelBeforeIni\{([^}]*)\}", path.read_text(encoding="utf-8", errors="replace"))
        if found:
            names.add(path.stem[len("babel-") :], found.group(1))


def read_polyglossia(folder, names):
    for path in sorted(folder.glob("gloss-*.ldf")):
        text = without_comments(path.read_text(encoding="utf-8", errors="replace"))
        language = path.stem[len("gloss-") :]
        settings = {}
        for command in ("PolyglossiaSetup", "SetLanguageKeys"):
            for found in re.finditer(r"\\" + command + r"\{([^}]*)\}\s*\{", text):
                values = key_values(braced(text, found.end() - 1)[0] or "")
                if command == "PolyglossiaSetup":
                    settings = values
                    names.add(found.group(1), values.get("bcp47"))
                if "babelname" in values and values.get("bcp47"):
                    names.add(values["babelname"], values["bcp47"])
                    names.babel_names.setdefault(normalized(values["babelname"]), []).append(values["bcp47"])
        for found in re.finditer(r"\\setlanguagealias(\*?)\s*(?:\[[^]]*\])?\s*\{([^}]*)\}\s*\{([^}]*)\}", text):
            star, _, alias = found.groups()
            names.add(alias, alias if star else names.tags.get(normalized(alias), settings.get("bcp47")))
        names.add(language, settings.get("bcp47"))


class Ldf:
    def __init__(self, path):
        text = without_comments(path.read_text(encoding="latin-1"))
        self.stem = path.stem
        self.provides = re.findall(r"\\(?:ProvidesLanguage|LdfInit)\{([^}]*)\}", text)
        self.inputs = re.findall(r"\\input\s+([A-Za-z-]+)\.ldf", text)
        self.dialects = re.findall(r"\\adddialect\s*\\l@([A-Za-z]+)\s*\\l@([A-Za-z]+)", text)
        self.letter_shorthands = set(re.findall(r"\\declare@shorthand\{([A-Za-z]+)\}\{\"[A-Za-z]\}", text))


def read_babel_ldfs(tree, names):
    """Resolves each .ldf's names through what it loads; returns the names
    whose .ldf defines shorthands of " and a letter."""
    ldfs = {}
    for path in sorted(tree.glob("babel*/*.ldf")):
        if path.stem not in NOT_LANGUAGES:
            ldfs[path.stem] = Ldf(path)

    def chain(stem, seen=()):
        ldf = ldfs.get(stem)
        if ldf is None or stem in seen:
            return []
        return [ldf] + [link for name in ldf.inputs for link in chain(name, seen + (stem,))]

    # babel loads NAME.ldf, not a locale file, for its option NAME: where
    # polyglossia gives that .ldf another language than a locale file of the
    # same name has (swissgerman is German there, Alemannic here), it counts,
    # unless polyglossia gives the name to several (greek, also Ancient Greek).
    for stem in ldfs:
        tags = names.babel_names.get(normalized(stem), [])
        languages = {tag.split("-")[0] for tag in tags}
        if len(languages) == 1 and languages != {names.tags.get(normalized(stem), tags[0]).split("-")[0]}:
            names.tags[normalized(stem)] = tags[0]
    changed = True
    while changed:
        changed = False
        for stem in ldfs:
            loaded = chain(stem)
            related = [n for ldf in loaded for n in [ldf.stem] + ldf.provides + ldf.inputs]
            related += [base for ldf in loaded for _, base in ldf.dialects]
            related += [dialect for ldf in loaded for dialect, _ in ldf.dialects]
            known = [names.tags[normalized(n)] for n in related if normalized(n) in names.tags]
            pairs = [pair for ldf in loaded for pair in ldf.dialects]
            for dialect, base in pairs:
                if normalized(base) in names.tags and normalized(dialect) not in names.tags:
                    names.add(dialect, names.tags[normalized(base)])
                    changed = True
            if normalized(stem) not in names.tags and known:
                names.add(stem, known[0])
                changed = True
    unresolved = sorted(stem for stem in ldfs if normalized(stem) not in names.tags)
    if unresolved:
        print(f"make_languages.py: no language tag for {', '.join(unresolved)}; left out", file=sys.stderr)
    with_shorthands = set()
    for stem in ldfs:
        loaded = chain(stem)
        if any(ldf.letter_shorthands for ldf in loaded):
            with_shorthands.add(normalized(stem))
            with_shorthands.update(normalized(dialect) for ldf in loaded for dialect, _ in ldf.dialects)
    return with_shorthands


ICU_LOCALES = {str(locale) for locale in icu.Locale.getAvailableLocales()}
ICU_COLLATIONS = {str(locale) for locale in icu.Collator.getAvailableLocales()}


def icu_locale(tag):
    """The locale ICU sorts tag by, and whether it has an order for it (not
    merely the root order for want of one)."""
    locale = icu.Locale.forLanguageTag(tag)
    if not locale.getLanguage():
        return "", False
    collator = icu.Collator.createInstance(locale)
    valid = collator.getLocale(icu.ULocDataLocaleType.VALID_LOCALE).getName()
    actual = collator.getLocale(icu.ULocDataLocaleType.ACTUAL_LOCALE).getName()
    if valid:
        return actual or valid, True
    base = locale.getBaseName()
    while base and base not in ICU_LOCALES:
        base = base.rpartition("_")[0]
    return base, False


def script_of(tag, names):
    script = names.scripts.get(tag, "")
    if not script:
        script = icu.Locale.addLikelySubtags(icu.Locale.forLanguageTag(tag)).getScript()
    return {"Latf": "Latn", "Latg": "Latn", "Hans": "Hani", "Hant": "Hani", "Kore": "Hang"}.get(script, script)


def main(arguments):
    tree = tex_tree(arguments)
    babel = tree / "tex/generic/babel/locale"
    if not any(babel.glob("*/babel-*.ini")):
        fail(f"no babel locale files (*/babel-*.ini) in {babel}")
    names = Names()
    read_babel_locales(babel, names)
    read_polyglossia(tree / "tex/latex/polyglossia", names)
    with_shorthands = read_babel_ldfs(tree / "tex/generic", names)
    for locale in sorted(ICU_LOCALES | ICU_COLLATIONS):
        names.add(locale, locale.replace("_", "-"))
    rows = []
    for name, tag in sorted(names.tags.items()):
        locale, ordered = icu_locale(tag)
        script = script_of(tag, names)
        if script == "Cyrl" and not ordered:
            locale = ""  # sorted as Russian
        elif not locale:
            continue
        language = icu.Locale.forLanguageTag(tag).getLanguage()
        rows.append((name, locale, language, script, name in with_shorthands))
    for name in CYRILLIC_NAMES_BEYOND_LATEX:
        if name not in names.tags:
            rows.append((name, "", "", "Cyrl", False))
    rows.sort()
    lines = [
        "// Generated by tools/make_languages.py from babel's locale and .ldf files,",
        "// polyglossia's gloss files and the ICU it runs on; run it again rather",
        "// than edit this file. Each name of a language, lower case with - for _:",
        "// the ICU locale it sorts by (empty: a Cyrillic language ICU has no order",
        "// for), its language (ISO 639) and script (ISO 15924), and whether babel",
        "// defines shorthands of \" and a letter for it. Sorted by name.",
    ]
    for name, locale, language, script, shorthands in rows:
        flag = "true" if shorthands else "false"
        lines.append(f'{{"{name}", "{locale}", "{language}", "{script}", {flag}}},')
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:])
