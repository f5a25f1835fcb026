#!/usr/bin/python3
"""Writes Resources/expressions.mdt, the expression glossary, from expressions.tsv.

The table holds one entry a line: language, term and definition, separated by
tabs, in file order; lines starting with '#' are comments. The output is
Latin-1 text: a header line per language ("@Italian", "@German", "@French",
"@English"), then that language's entries as "term|definition".
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "expressions.tsv"
OUTPUT = HERE.parent.parent / "Resources" / "expressions.mdt"

LANGUAGES = ["italian", "german", "french", "english"]
HEADERS = {"italian": "@Italian", "german": "@German", "french": "@French", "english": "@English"}
# The letters beyond ASCII that the glossary's words use.
ALLOWED_ACCENTS = set("äéöü")
# The reader drops lines of this length or shorter.
SHORTEST_KEPT_LINE = 4


def read_table(path):
    entries = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 3:
            sys.exit(f"{path}:{number}: expected language, term and definition")
        language, term, definition = fields
        if language not in LANGUAGES:
            sys.exit(f"{path}:{number}: unknown language {language!r}")
        for text in (term, definition):
            if text != text.strip() or "|" in text:
                sys.exit(f"{path}:{number}: {text!r} has outer blanks or a '|'")
            odd = {c for c in text if ord(c) > 127} - ALLOWED_ACCENTS
            if odd:
                sys.exit(f"{path}:{number}: letters outside the glossary's set: {sorted(odd)}")
        if not term:
            sys.exit(f"{path}:{number}: empty term")
        entries.append((language, term, definition))
    return entries


def check(entries):
    order = [LANGUAGES.index(language) for language, _, _ in entries]
    if order != sorted(order):
        sys.exit("entries must come language by language: Italian, German, French, English")
    meanings = {definition for language, _, definition in entries if language != "english"}
    for language, term, definition in entries:
        if language == "english":
            if definition:
                sys.exit(f"English entry {term!r} must have an empty definition")
            if term not in meanings:
                sys.exit(f"English entry {term!r} is no other entry's definition")
        elif not definition:
            sys.exit(f"{language} entry {term!r} needs a definition")
        if len(f"{term}|{definition}") < SHORTEST_KEPT_LINE:
            sys.exit(f"entry {term!r} is too short for the reader to keep")


def write(entries, path):
    lines = []
    for language in LANGUAGES:
        lines.append(HEADERS[language])
        lines.extend(f"{term}|{definition}" for lang, term, definition in entries if lang == language)
    path.write_bytes(("\n".join(lines) + "\n").encode("latin-1"))


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    entries = read_table(SOURCE)
    check(entries)
    write(entries, output)
    counts = ", ".join(f"{sum(1 for e in entries if e[0] == l)} {l}" for l in LANGUAGES)
    print(f"{output}: {counts}")


if __name__ == "__main__":
    main()
