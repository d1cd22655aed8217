"""Checks an index as pdftotext reads it from a PDF against ICU, the oracle.

    typeset_index.py LOCALE SCRIPT WORDS TEXT [HEADINGS]

WORDS holds the words indexed, one a line, besides a sign and two numbers
(SIGN, NUMBERS below). TEXT is the index as `pdftotext -raw` read it: a
heading is a line that begins with MARK, an entry a line "WORD, 1". Each
word must be set once and as written; the entries in the order of ICU's
collator for LOCALE, with numbers compared as numbers; each letter under
the heading of its bucket in ICU's alphabetic index for LOCALE; the sign
and the numbers under headings of their own in SCRIPT, or the numbers
under the sign's (makeindex's own words for English). Prints every fault
found, and ends with status 1 if there is one. The headings as set go to
the file HEADINGS, one a line, for the caller to compare among routes.
"""

import re
import sys
import unicodedata

import icu

MARK = "\N{WHITE RIGHT-POINTING TRIANGLE}"
SIGN = "+"
NUMBERS = ["42", "1984"]
LIGATURES = {"\ufb00": "ff", "\ufb01": "fi", "\ufb02": "fl", "\ufb03": "ffi", "\ufb04": "ffl"}
TONOS = "\N{GREEK TONOS}"


def as_written(line):
    """The text of a line as the document wrote it: the fonts' ligatures
    undone, and a capital after the spacing tonos, as the LGR fonts set an
    accented capital, given its accent back."""
    for ligature, letters in LIGATURES.items():
        line = line.replace(ligature, letters)
    line = re.sub(TONOS + r"\s*(\w)", lambda capital: capital[1] + "\N{COMBINING ACUTE ACCENT}", line)
    return unicodedata.normalize("NFC", line)


def read_index(text):
    """[(heading, [entry, ...]), ...]: entries before any heading come under None."""
    groups = [(None, [])]
    for line in text.splitlines():
        line = as_written(line.strip())
        if line.startswith(MARK):
            groups.append((line[len(MARK):].strip(), []))
        elif line.endswith(", 1"):
            groups[-1][1].append(line[:-len(", 1")])
    return [group for group in groups if group[0] is not None or group[1]]


def in_script(heading, script):
    return heading and all(unicodedata.name(c, "").startswith(script.upper()) for c in heading if not c.isspace())


def faults(locale, script, words, groups):
    found = []
    entries = [entry for _, members in groups for entry in members]
    expected = [SIGN] + NUMBERS + words
    missing = [w for w in expected if w not in entries]
    wrong = [e for e in entries if e not in expected]
    twice = sorted({e for e in entries if entries.count(e) > 1})
    if missing:
        found.append("words not set: " + " ".join(missing))
    if wrong:
        found.append("entries that are no word indexed: " + " ".join(wrong))
    if twice:
        found.append("entries set more than once: " + " ".join(twice))

    collator = icu.Collator.createInstance(icu.Locale(locale))
    collator.setAttribute(icu.UCollAttribute.NUMERIC_COLLATION, icu.UCollAttributeValue.ON)
    set_right = [e for e in entries if e in expected]
    in_order = sorted(set_right, key=collator.getSortKey)
    if set_right != in_order:
        first = next(i for i, (a, b) in enumerate(zip(set_right, in_order)) if a != b)
        found.append(f"not in ICU's {locale} order from entry {first + 1}:\n  set:  {' '.join(set_right[first:first + 8])}"
                     f"\n  ICU:  {' '.join(in_order[first:first + 8])}")

    buckets = icu.AlphabeticIndex(icu.Locale(locale)).buildImmutableIndex()
    letter_groups = [g for g in groups if not any(e == SIGN or e in NUMBERS for e in g[1])]
    wanted_heading = {w: buckets.getBucket(buckets.getBucketIndex(w))[0] for w in words}
    misfiled = [f"{e} under {h}, not {wanted_heading[e]}" for h, members in letter_groups
                for e in members if e in wanted_heading and h != wanted_heading[e]]
    if misfiled:
        found.append("letters under the wrong heading: " + "; ".join(misfiled))
    headings = [h for h, _ in letter_groups]
    repeated = sorted({h for h in headings if h is not None and headings.count(h) > 1})
    if repeated:
        found.append("headings given more than once: " + " ".join(repeated))

    # The numbers come under the sign's heading (tavlon-makeindex's way, as
    # upmendex's symbol_flag 1) or under one of their own (makeindex's way).
    sign_heading = next((h for h, g in groups if SIGN in g), None)
    for name, members, makeindex_word in (("sign", [SIGN], "Symbols"), ("numbers", NUMBERS, "Numbers")):
        heading = next((h for h, g in groups if set(members) & set(g)), None)
        others = [e for h, g in groups if h == heading for e in g if e != SIGN and e not in NUMBERS]
        if name == "numbers" and heading == sign_heading:
            pass
        elif locale == "en" and heading != makeindex_word:
            found.append(f"the heading of the {name} is {heading!r}, not makeindex's {makeindex_word!r}")
        elif not in_script(heading, script):
            found.append(f"the heading of the {name}, {heading!r}, is not written in {script} letters")
        if others:
            found.append(f"the heading of the {name}, {heading!r}, also holds {' '.join(others)}")
    return found


def main():
    locale, script, word_file, text_file = sys.argv[1:5]
    words = [as_written(w) for w in open(word_file, encoding="utf-8").read().split()]
    text = open(text_file, encoding="utf-8").read()
    groups = read_index(text)
    found = faults(locale, script, words, groups)
    if "\ufffd" in text:
        found.append("replacement characters in the index")
    if len(sys.argv) > 5:
        with open(sys.argv[5], "w", encoding="utf-8") as headings:
            headings.writelines(f"{h}\n" for h, _ in groups if h is not None)
    for fault in found:
        print(fault)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
