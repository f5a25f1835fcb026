#!/usr/bin/python3
"""Makes the OCR word lists Resources/dictionaries/en.dic and ger.dic.

English words come from Debian's wamerican, German words from wngerman; the
syllable marks '|' are the hyphenation points that the patterns of
hyphen-en-us (applied with pyphen) and hyphen-de (applied with libhyphen)
give. One word a line, UTF-8, in
the source lists' order, each word once. The English list writes a
circumflex, a tilde and a grave accent as '^', '~' or '`' before the plain
letter, as the text recogniser's words hold them; the German list keeps its
umlauts and sharp s. Every other accent becomes the plain letter.

Usage: make_wordlists.py [output folder]
"""

import ctypes
import os
import re
import sys
import time
import unicodedata

import pyphen

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, '..', '..', 'Resources', 'dictionaries')

LISTS = [
    # output, word list, hyphenation patterns, accents written as marks
    ('en.dic', '/usr/share/dict/american-english', '/usr/share/hyphen/hyph_en_US.dic',
     {'\u0302': '^', '\u0303': '~', '\u0300': '`'}),
    ('ger.dic', '/usr/share/dict/ngerman', '/usr/share/hyphen/hyph_de_DE.dic', {}),
]

# Letters the German list keeps as they are.
KEPT_LETTERS = set('äöüÄÖÜß')

# Runs of letters are hyphenated; apostrophes, stops and dashes stay where
# they are and never take a mark beside them.
LETTER_RUN = re.compile(r"[^\W\d_]+")


class LibHyphenator:
    """Hyphenation through libhyphen, for the German patterns.

    Their file has two levels: compound boundaries before NEXTLEVEL, the
    syllable patterns after it. pyphen reads both as one level, which gives
    syllables without a vowel ("Zu|sam|me|n|a|r|beits"); libhyphen, the
    library the patterns are made for, cuts the compound first.
    """

    def __init__(self, patterns):
        self.lib = ctypes.CDLL('libhyphen.so.0')
        self.lib.hnj_hyphen_load.restype = ctypes.c_void_p
        self.lib.hnj_hyphen_load.argtypes = [ctypes.c_char_p]
        p = ctypes.c_void_p
        self.lib.hnj_hyphen_hyphenate2.argtypes = [p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                                   ctypes.c_char_p, p, p, p]
        self.dict = self.lib.hnj_hyphen_load(patterns.encode())
        if not self.dict:
            sys.exit('cannot read ' + patterns)
        with open(patterns, 'rb') as f:
            self.charset = f.readline().strip().decode('ascii')

    def inserted(self, run):
        try:
            word = run.lower().encode(self.charset)
        except UnicodeEncodeError:
            return run
        if len(word) != len(run):
            return run
        hyphens = ctypes.create_string_buffer(len(word) + 5)
        rep, pos, cut = ctypes.c_void_p(), ctypes.c_void_p(), ctypes.c_void_p()
        self.lib.hnj_hyphen_hyphenate2(self.dict, word, len(word), hyphens, None,
                                       ctypes.byref(rep), ctypes.byref(pos), ctypes.byref(cut))
        # The German patterns have no nonstandard breaks (rep stays null).
        out = ''
        for i, ch in enumerate(run):
            out += ch
            if i + 1 < len(run) and hyphens.raw[i] & 1:
                out += '|'
        return out


class PyphenHyphenator:
    """Hyphenation through pyphen, with at least two letters at each end of
    a word (the English file asks three at the end, which would leave
    "fam|ily" and "heaven" for a singer's "fam|i|ly" and "heav|en")."""

    def __init__(self, patterns):
        self.pyphen = pyphen.Pyphen(filename=patterns, left=2, right=2)

    def inserted(self, run):
        return self.pyphen.inserted(run, hyphen='|')


def hyphenated(word, hyphenator):
    return LETTER_RUN.sub(lambda m: hyphenator.inserted(m.group(0)), word)


def written(word, marks):
    """The word with its accents as marks before the letter or dropped."""
    out = []
    for ch in word:
        if ch in KEPT_LETTERS and not marks:
            out.append(ch)
            continue
        base, *accents = unicodedata.normalize('NFD', ch)
        out.extend(marks[a] for a in accents if a in marks)
        out.append(base)
    return ''.join(out)


def make_list(source, patterns, marks):
    with open(patterns, 'rb') as f:
        two_levels = b'NEXTLEVEL' in f.read()
    hyphenator = LibHyphenator(patterns) if two_levels else PyphenHyphenator(patterns)
    seen = set()
    words = []
    with open(source, encoding='utf-8') as f:
        for line in f:
            for token in line.split():
                # A word that has '|' of its own could not be told apart.
                if '|' in token:
                    continue
                word = written(hyphenated(token, hyphenator), marks)
                if word not in seen:
                    seen.add(word)
                    words.append(word)
    return words


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    os.makedirs(output, exist_ok=True)
    for name, source, patterns, marks in LISTS:
        start = time.monotonic()
        words = make_list(source, patterns, marks)
        with open(os.path.join(output, name), 'w', encoding='utf-8', newline='\n') as f:
            f.write(''.join(w + '\n' for w in words))
        marked = sum(1 for w in words if '|' in w)
        print('%s: %d words, %d (%.1f%%) with a syllable mark, %.1f s'
              % (name, len(words), marked, 100.0 * marked / max(len(words), 1), time.monotonic() - start))


if __name__ == '__main__':
    main()
