#!/usr/bin/env python3
"""Writes the German texts of de.tsv into a Qt .ts file that lupdate made.

A message lupdate found gets its translation; a glossary text that lupdate
cannot see (the menu texts, translated through a variable) is added to its
context. Messages without a German text stay unfinished and show in English.
"""
import sys
import xml.etree.ElementTree as ET


def read_glossary(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            context, source, german = line.split("\t")
            unescape = lambda s: s.replace("\\n", "\n")
            entries[(context, unescape(source))] = unescape(german)
    return entries


def main(ts_path, glossary_path):
    glossary = read_glossary(glossary_path)
    tree = ET.parse(ts_path)
    root = tree.getroot()
    root.set("language", "de_DE")
    contexts = {c.findtext("name"): c for c in root.findall("context")}
    done = set()
    for name, context in contexts.items():
        for message in context.findall("message"):
            key = (name, message.findtext("source"))
            translation = message.find("translation")
            if key in glossary:
                translation.text = glossary[key]
                translation.attrib.pop("type", None)
                done.add(key)
    for key, german in sorted(glossary.items()):
        if key in done:
            continue
        name, source = key
        context = contexts.get(name)
        if context is None:
            context = ET.SubElement(root, "context")
            ET.SubElement(context, "name").text = name
            contexts[name] = context
        message = ET.SubElement(context, "message")
        ET.SubElement(message, "source").text = source
        ET.SubElement(message, "translation").text = german
    ET.indent(tree)
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
