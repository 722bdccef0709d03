#!/usr/bin/env python3
"""Writes a pseudo-translation of a translation file: every text marked with brackets,
lengthened by about 40 % and its letters accented, so a window shows at a glance which texts
bypass translation and which layouts cut a longer language. Placeholders (%1, %n, %L1),
mnemonics (&x, &&), HTML tags and entities and line breaks are kept intact.

Usage: pseudo-translate.py LANGUAGE_CODE IN.ts OUT.ts
"""
import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = dict(zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "åƀçđéƒĝĥîĵķĺɱñöþǫŕšţûṽŵẋýžÅƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))

# What must reach the window unchanged: placeholders, mnemonics, tags, entities, line breaks.
KEEP = re.compile(r"%L?\d+|%L?n|&[a-z]+;|&#\d+;|&&|&[A-Za-z0-9]|<[^>]*>|\r?\n")


def pseudo(text):
    out, visible, pos = [], 0, 0
    for m in KEEP.finditer(text):
        chunk = text[pos:m.start()]
        out.append("".join(ACCENTED.get(c, c) for c in chunk))
        visible += len(chunk)
        keep = m.group(0)
        out.append(keep)  # a mnemonic keeps its plain letter, so its Alt key still works
        visible += 1 if not keep.startswith("<") else 0
        pos = m.end()
    tail = text[pos:]
    out.append("".join(ACCENTED.get(c, c) for c in tail))
    visible += len(tail)
    # About 40 % longer in all, counting the two brackets.
    extra = max(0, math.ceil(visible * 0.4) - 2)
    filler = " ".join("~" * min(5, extra - i) for i in range(0, extra, 6)) if extra else ""
    return "[" + "".join(out) + (" " + filler if filler else "") + "]"


def text_of(element):
    """An element's text with lupdate's <byte value="xd"/> children as the characters they stand for
    ("" for no element)."""
    if element is None:
        return ""
    parts = [element.text or ""]
    for child in element:
        if child.tag == "byte":
            parts.append(chr(int(child.get("value").lstrip("x"), 16)))
        parts.append(child.tail or "")
    return "".join(parts)


def set_text(element, text):
    """Sets an element's text, writing carriage returns as lupdate does."""
    pieces = text.split("\r")
    element.text = pieces[0]
    for piece in pieces[1:]:
        byte = ET.SubElement(element, "byte", value="xd")
        byte.tail = piece


def english_forms(source):
    """The singular and plural English forms of a count text written "%n post(s)"."""
    return [source.replace("(s)", ""), source.replace("(s)", "s")]


def main():
    code, src, dst = sys.argv[1:4]
    tree = ET.parse(src)
    root = tree.getroot()
    # The pseudo texts are English in disguise: English plural rules.
    root.set("language", "en")
    root.set("sourcelanguage", "en")
    for message in root.iter("message"):
        source = text_of(message.find("source"))
        old = message.find("translation")
        if old is not None:
            message.remove(old)
        translation = ET.SubElement(message, "translation")
        if message.get("numerus") == "yes":
            for form in english_forms(source):
                set_text(ET.SubElement(translation, "numerusform"), pseudo(form))
        else:
            set_text(translation, pseudo(source))
    tree.write(dst, encoding="utf-8", xml_declaration=True)
    print(f"{code}: pseudo-translated {sum(1 for _ in root.iter('message'))} texts", file=sys.stderr)


if __name__ == "__main__":
    main()
