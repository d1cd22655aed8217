#!/usr/bin/env python3
"""Writes tests/data/dictionary-words/LANG.txt: some forty real words of each
language, taken from Debian's spelling dictionaries, for the document tests.

    tools/make_word_samples.py [OUTPUT_DIR]

The words are chosen to exercise what sets the language's order and letter
groups apart: for each prefix below, words that begin with it (its own
letters and digraphs, and the plain letters they sort beside), and for each
infix, a word that holds it further in. A word is kept only if the
language's 8-bit input encoding has all its letters, so that every route
of the tests can write it. The choice is stable: among the candidates, the
ones whose hash comes first. Run once; the samples are committed, so the
tests need no dictionary.
"""

import hashlib
import pathlib
import sys

HUNSPELL = pathlib.Path("/usr/share/hunspell")

# Language: dictionary, its character set, the 8-bit encoding the tests
# write the language in, prefixes (two words each) and infixes (one each).
LANGUAGES = {
    "english": ("/usr/share/dict/american-english", "utf-8", "latin1",
                "a b c d e m n o p s t w z".split(), "é ö ü ñ è".split()),
    "german": (HUNSPELL / "de_DE.dic", "utf-8", "latin1",
               "a ä ab o ö u ü s sch st z".split(), "ß ä ö ü ss".split()),
    "french": (HUNSPELL / "fr.dic", "utf-8", "latin9",
               "o œ e é c ç a à i".split(), "œ æ ç è ê ë ï ô û ù â ÿ".split()),
    "spanish": (HUNSPELL / "es_ES.dic", "utf-8", "latin1",
                "n ñ o c ch d l ll r".split(), "ñ á é í ó ú ü".split()),
    "polish": (HUNSPELL / "pl_PL.dic", "iso-8859-2", "latin2",
               "a c ć e l ł m n o ó s ś t z ź ż".split(), "ą ę ł ń ś ż".split()),
    "czech": (HUNSPELL / "cs_CZ.dic", "utf-8", "cp1250",
              "c č ch h i r ř s š t ť z ž d ď".split(), "ů ě ch ň ř".split()),
    "swedish": (HUNSPELL / "sv_SE.dic", "utf-8", "latin1",
                "a å ä o ö z y v w".split(), "å ä ö é".split()),
    "hungarian": (HUNSPELL / "hu_HU.dic", "utf-8", "latin2",
                  "c cs d dz g gy l ly n ny o ö ő s sz t ty ü ű z zs".split(),
                  "ccs ssz ggy".split()),
    "danish": (HUNSPELL / "da_DK.dic", "utf-8", "latin1",
               "a aa å æ ø o y z".split(), "æ ø å aa".split()),
    "turkish": (HUNSPELL / "tr_TR.dic", "utf-8", "latin5",
                "c ç g h ı i I İ o ö s ş u ü".split(), "ğ ı ş ç".split()),
    "greek": (HUNSPELL / "el_GR.dic", "iso-8859-7", "iso-8859-7",
              "α ά ε έ η ή ι ί ο ό υ ύ ω ώ σ ψ".split(), "ς ϊ ΐ ϋ ΰ".split()),
}

WANTED = 40


def dictionary_words(path, charset, encoding):
    """The dictionary's words, affix flags and notes stripped: letters only,
    3 to 12 of them, that the 8-bit encoding can write."""
    words = set()
    with open(path, encoding=charset, errors="strict") as lines:
        for line in lines:
            word = line.split("/")[0].split("\t")[0].split(" ")[0].strip()
            if 3 <= len(word) <= 12 and word.isalpha():
                try:
                    word.encode(encoding)
                except UnicodeEncodeError:
                    continue
                words.add(word)
    return words


def stable_order(words):
    return sorted(words, key=lambda word: hashlib.sha256(word.encode()).hexdigest())


def sample(words, prefixes, infixes):
    chosen = []

    def take(candidates, count):
        for word in stable_order(candidates - set(chosen))[:count]:
            chosen.append(word)

    for prefix in prefixes:
        # The prefix as written (I, İ are Turkish capitals), and capitalized.
        starts = {w for w in words if w.startswith(prefix)}
        capitals = {w for w in words if prefix.islower() and w.startswith(prefix.capitalize())}
        take(starts, 1)
        take(capitals or starts, 1)
    for infix in infixes:
        take({w for w in words if infix in w[1:]}, 1)
    take(words, max(0, WANTED - len(chosen)))
    return sorted(chosen)


def main():
    output = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "tests/data/dictionary-words")
    output.mkdir(parents=True, exist_ok=True)
    for language, (path, charset, encoding, prefixes, infixes) in LANGUAGES.items():
        words = sample(dictionary_words(path, charset, encoding), prefixes, infixes)
        (output / f"{language}.txt").write_text("".join(w + "\n" for w in words), encoding="utf-8")


if __name__ == "__main__":
    main()
