"""Writes a random but reproducible UTF-8 .idx to standard output, for the
differential test: the same SEED always gives the same bytes.

    index_generator.py SEED [--entries N] [--keyword K] [--level C]
        [--actual C] [--quote C] [--encap C] [--compositor S] [--avoid NAME]...

The special characters and the keyword are the style's, so that one index
can be written for any style. What it writes: Russian, some Ukrainian and
Latin words in either case, ё beside е, keys of digits and symbols, one to
three levels, key@text, quoted specials, |textbf and |textit, |see and
|seealso, explicit ranges, arabic, roman, alphabetic and composite pages,
repeated entries and pages, and blanks that -c and -l act on. Every line
is an entry makeindex takes, and every range is closed.

--avoid leaves out one kind of case (AVOIDABLE), where upmendex and
makeindex write different pages; differential_test.sh says which it leaves
out. Never written: decomposed letters, which canonical equivalence would
merge with the precomposed ones, and scripts other than Cyrillic and Latin.
"""

import argparse
import random
import sys

RUSSIAN = """абажур автобус азбука акула алфавит анкета арбуз астра баня белка берёза
блин ботинок буква вагон ведро весна ветер вилка вода волна ворона газета гвоздь
гора гроза груша дверь дело дерево дождь дом дуб ежевика ель жаба жёлудь жук
завод заяц звезда зебра зима игла изба икра иней йогурт кабан камень кот книга
ключ лампа лёд лес лиса луна мёд мел мост мышь нос облако овца озеро орёл осень
пальто пень пёс перо печь пила поле пчела река рыба сад свёкла сено слон сова
стол сыр тётя топор трава туча утка ухо фара флаг хлеб хвост цапля цвет чай
чёрт шар шёлк щека щука эхо юбка юла яблоко язык ящик""".split()

# Words with ё beside their twins with е, which the collation tells apart last.
YO_TWINS = [("ёлка", "елка"), ("всё", "все"), ("мёд", "мед"), ("лён", "лен"), ("осёл", "осел")]

UKRAINIAN = "ґанок їжак єнот ірис пісня їжа ґудзик сім'я бджілка дієслово".split()

LATIN = """apple axis beta cache delta echo figure gamma hash index java kernel lambda
macro node omega parser query river sigma token unit vector window xenon yacht zeta""".split()

# Keys that sort before the letters, under the sorter's headings for them.
NUMBERS = ["1812", "2", "10", "3D", "42 ответа", "7up"]
SYMBOLS = ["$", "%", "&", "*", "+", "-", "=", "<", ">", "?", "#", "~", "/", ".", ",", ":", ";", "'", "(", ")",
           "[", "]", "_", "^"]

TEXT_FORMS = ["\\emph{%s}", "\\textbf{%s}", "\\textsc{%s}", "%s (сокр.)", "{\\it %s}", "%s~I"]

ROMAN = ["i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x", "xi", "xii", "xiii", "xiv", "xv"]
ALPHABET = "abcdefghijklmnopqrstuvwxyz"
# Letters that are not roman digits, which makeindex reads as roman numbers.
ALPHABETIC = "abefghjknopqrstuwyz"

# What the generator can leave out (--avoid NAME); differential_test.sh
# says which it leaves out and why.
AVOIDABLE = {
    "one-page-encap-range": "an explicit range with an encap that opens and closes on one page",
    "overlapping-ranges": "explicit ranges of one item that overlap or meet on a page",
    "mixed-kind-range": "an explicit range from one kind of page to another (roman to arabic)",
    "several-encaps-one-page": "one item's page under several encaps, or under one and none",
    "mixed-kind-pages": "one item's pages of several kinds (roman, arabic, letters)",
    "roman-letter-pages": "pages that are one of the letters c, d, i, l, m, v, x",
    "neighbours-under-other-encap": "a page under an encap next to one under another encap or none",
    "neighbours-under-one-encap": "pages next to each other under one encap",
    "page-after-encap-range": "a page under an encap right after an explicit range under it",
}


class Style:
    def __init__(self, args):
        self.keyword = args.keyword
        self.level = args.level
        self.actual = args.actual
        self.quote = args.quote
        self.encap = args.encap
        self.compositor = args.compositor
        self.specials = {args.level, args.actual, args.quote, args.encap}


def next_to(a, b):
    """Pages a and b follow each other, in either order."""
    if a[0] != b[0]:
        return False
    if a[0] == "composite":
        return a[1][0] == b[1][0] and abs(a[1][1] - b[1][1]) == 1
    return abs(a[1] - b[1]) == 1


def within(page, first, last):
    return page[0] == first[0] == last[0] and first[1] <= page[1] <= last[1]


class Item:
    """One item's references so far, kept free of the avoided cases."""

    def __init__(self, avoid, levels):
        self.avoid = avoid
        self.levels = levels
        self.refs = []
        self.ranges = []  # (first, last, encap)

    def add(self, refs):
        ranges = list(self.ranges)
        if refs[0][2] == "(":
            ranges.append((refs[0][0], refs[1][0], refs[0][1]))
        if not self.makes_avoided(self.refs + refs, ranges):
            self.refs += refs
            self.ranges = ranges

    def makes_avoided(self, refs, ranges):
        avoid = self.avoid
        # Each reference's page and encap; a range's close counts under its open's.
        pages = [(page, encap) for page, encap, mark in refs if mark != ")"]
        pages += [(last, encap) for _, last, encap in ranges]
        for first, last, encap in ranges:
            if "one-page-encap-range" in avoid and encap and first == last:
                return True
            if "mixed-kind-range" in avoid and first[0] != last[0]:
                return True
        if "overlapping-ranges" in avoid:
            for i, (a_first, a_last, _) in enumerate(ranges):
                for b_first, b_last, _ in ranges[i + 1:]:
                    if within(b_first, a_first, a_last) or within(a_first, b_first, b_last):
                        return True
        if "several-encaps-one-page" in avoid:
            encaps = {}
            for page, encap in pages:
                if encaps.setdefault(page, encap) != encap:
                    return True
        if "mixed-kind-pages" in avoid and len({page[0] for page, _ in pages}) > 1:
            return True
        if "page-after-encap-range" in avoid:
            for _, last, encap in ranges:
                if encap and any(e == encap and next_to(page, last) and page[1] > last[1] for page, e in pages
                                 if page[0] == last[0] and page[0] != "composite"):
                    return True
        for page, encap in pages:
            for other, other_encap in pages:
                if not next_to(page, other) or not (encap or other_encap):
                    continue
                if "neighbours-under-other-encap" in avoid and encap != other_encap:
                    return True
                if "neighbours-under-one-encap" in avoid and encap == other_encap:
                    return True
        return False


class Generator:
    def __init__(self, seed, style, avoid):
        self.rng = random.Random(seed)
        self.style = style
        self.avoid = avoid

    def chance(self, p):
        return self.rng.random() < p

    def cased(self, word):
        roll = self.rng.random()
        if roll < 0.25:
            return word[:1].upper() + word[1:]
        if roll < 0.30:
            return word.upper()
        return word

    def word(self):
        roll = self.rng.random()
        if roll < 0.55:
            return self.cased(self.rng.choice(RUSSIAN))
        if roll < 0.63:
            return self.cased(self.rng.choice(self.rng.choice(YO_TWINS)))
        if roll < 0.71:
            return self.cased(self.rng.choice(UKRAINIAN))
        if roll < 0.88:
            return self.cased(self.rng.choice(LATIN))
        if roll < 0.95:
            return self.rng.choice(NUMBERS)
        return self.rng.choice([s for s in SYMBOLS if s not in self.style.specials]) + self.rng.choice(["", "a", "б"])

    def phrase(self):
        words = [self.word() for _ in range(self.rng.choice([1, 1, 1, 1, 2, 2, 3]))]
        return " ".join(words)

    def quoted(self):
        """A special character written literally, by the quote before it."""
        s = self.style
        return s.quote + self.rng.choice([s.level, s.actual, s.encap, s.quote])

    def key(self):
        key = self.phrase()
        if self.chance(0.06):
            at = self.rng.randrange(len(key) + 1)
            key = key[:at] + self.quoted() + key[at:]
        return key

    def level(self):
        key = self.key()
        if not self.chance(0.2):
            return key
        roll = self.rng.random()
        if roll < 0.3 and "ё" in key:
            return key.replace("ё", "е") + self.style.actual + key  # sorted as if е
        text = self.rng.choice(TEXT_FORMS) % key
        if self.chance(0.1):
            text += self.quoted()
        return key + self.style.actual + text

    def item(self):
        """An item: one to three levels."""
        depth = self.rng.choice([1, 1, 1, 2, 2, 3])
        return [self.level() for _ in range(depth)]

    def page(self, kind=None):
        kinds = ["arabic"] * 14 + ["roman"] * 2 + ["Roman", "alpha", "Alpha", "composite"]
        kind = kind or self.rng.choice(kinds)
        if kind == "arabic":
            return (kind, self.rng.randint(1, 60))
        if kind in ("roman", "Roman"):
            return (kind, self.rng.randrange(len(ROMAN)))
        if kind in ("alpha", "Alpha"):
            letters = ALPHABETIC if "roman-letter-pages" in self.avoid else ALPHABET
            return (kind, ALPHABET.index(self.rng.choice(letters)))
        return (kind, (self.rng.randint(1, 4), self.rng.randint(1, 12)))

    def written(self, page):
        kind, value = page
        if kind == "arabic":
            return str(value)
        if kind == "roman":
            return ROMAN[value]
        if kind == "Roman":
            return ROMAN[value].upper()
        if kind == "alpha":
            return ALPHABET[value]
        if kind == "Alpha":
            return ALPHABET[value].upper()
        return "%d%s%d" % (value[0], self.style.compositor, value[1])

    @staticmethod
    def order(page):
        """Where LaTeX would write the page: front matter, body, appendix."""
        kind, value = page
        rank = {"roman": 0, "Roman": 1, "arabic": 2, "alpha": 3, "Alpha": 4, "composite": 5}[kind]
        return (rank, value if kind != "composite" else value[0] * 100 + value[1])

    def references(self, item):
        """(page, encap, range mark) of one item: pages alone, again, in
        runs, and explicit ranges, each kept only where it makes none of
        the avoided cases."""
        kind = self.rng.choice(["arabic"] * 3 + ["roman", "alpha"]) if "mixed-kind-pages" in self.avoid else None
        for _ in range(self.rng.choice([1, 1, 2, 3, 4])):
            roll = self.rng.random()
            page = self.page(kind)
            encap = ""
            if roll < 0.12:
                encap = self.rng.choice(["textbf", "textit"])
            elif roll < 0.16:
                encap = "see{%s}" % self.phrase()
            elif roll < 0.19:
                encap = "seealso{%s}" % self.phrase()
            item.add([(page, encap, "")])
            if self.chance(0.15):
                item.add([(page, encap, "")])
            if self.chance(0.04):
                item.add([(page, self.rng.choice(["", "textbf", "textit"]), "")])
            if self.chance(0.15) and page[0] == "arabic":
                for step in range(1, self.rng.randint(2, 4)):  # a run
                    item.add([(("arabic", page[1] + step), encap, "")])
        for _ in range(self.rng.choice([0, 0, 0, 1, 1, 2])):
            first = self.page(kind or self.rng.choice(["arabic"] * 6 + ["roman"]))
            if first[0] == "roman" and kind is None and self.chance(0.3):
                last = self.page("arabic")  # from the front matter into the body
            elif first[0] in ("arabic", "roman"):
                last = (first[0], min(first[1] + self.rng.randint(0, 6), len(ROMAN) - 1 if first[0] == "roman" else 99))
            else:
                last = first
            encap = self.rng.choice(["", "", "textbf", "textit"])
            close = encap if self.chance(0.5) else ""
            item.add([(first, encap, "("), (last, close, ")")])

    def entry(self, item, page, encap, mark):
        s = self.style
        levels = list(item)
        if not mark and self.chance(0.05):  # blanks for -c and -l, never to unmatch a range
            at = self.rng.randrange(len(levels))
            levels[at] = " " + levels[at].replace(" ", "  ") + " "
        text = s.level.join(levels)
        if mark or encap:
            text += s.encap + mark + encap
        return "%s{%s}{%s}" % (s.keyword, text, self.written(page))

    def index(self, entries):
        items = []
        for _ in range(entries):
            if items and self.chance(0.2):
                base = self.rng.choice(items)  # a sibling or child of an item already there
                if len(base) < 3 and self.chance(0.6):
                    items.append(base + [self.level()])
                else:
                    items.append(base[:-1] + [self.level()])
            else:
                items.append(self.item())
        # An item written again is the same item, also where only blanks differ.
        known = {}
        for levels in items:
            self.references(known.setdefault(tuple(" ".join(level.split()) for level in levels),
                                             Item(self.avoid, levels)))
        lines = []
        for item in known.values():
            for page, encap, mark in item.refs:
                lines.append((self.order(page), mark == ")", self.rng.random(),
                              self.entry(item.levels, page, encap, mark)))
        lines.sort()
        return [line for *_, line in lines]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seed", type=int)
    parser.add_argument("--entries", type=int, default=60, help="items, each referenced once or more")
    parser.add_argument("--keyword", default="\\indexentry")
    parser.add_argument("--level", default="!")
    parser.add_argument("--actual", default="@")
    parser.add_argument("--quote", default='"')
    parser.add_argument("--encap", default="|")
    parser.add_argument("--compositor", default="-")
    parser.add_argument("--avoid", action="append", default=[], choices=sorted(AVOIDABLE),
                        help="leave out one kind of case: %s" % "; ".join("%s, %s" % kv for kv in sorted(AVOIDABLE.items())))
    args = parser.parse_args()
    generator = Generator(args.seed, Style(args), set(args.avoid))
    out = sys.stdout.buffer
    for line in generator.index(args.entries):
        out.write((line + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
