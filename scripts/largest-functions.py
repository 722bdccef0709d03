#!/usr/bin/env python3
"""Lists the longest function definitions of the program (src/ and service/), longest first.

Relies on the layout every file here follows: a definition's signature line ends in "{" and its
closing "}" stands alone at the same indentation. Usage: largest-functions.py [root] [count]"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
count = int(sys.argv[2]) if len(sys.argv) > 2 else 15
signature = re.compile(r"^(\s*)[A-Za-z_~][^;=]*\)\s*(const\s*)?(noexcept\s*)?(override\s*)?(->\s*[^{]+)?\{\s*$")
control = re.compile(r"^\s*(if|for|while|switch|else|do|catch|return)\b")

found = []
for top in ("src", "service"):
    for folder, _, files in os.walk(os.path.join(root, top)):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
            i = 0
            while i < len(lines):
                m = signature.match(lines[i])
                if m and not control.match(lines[i]) and len(m.group(1)) <= 4:
                    # The signature may start on earlier lines: walk back to its first line.
                    start = i
                    while start > 0 and lines[start - 1].strip() and not lines[start - 1].rstrip().endswith((";", "}", "{", "*/")) \
                            and not lines[start - 1].lstrip().startswith(("//", "#")):
                        start -= 1
                    closing = m.group(1) + "}"
                    end = i + 1
                    while end < len(lines) and lines[end].rstrip() != closing:
                        end += 1
                    head = " ".join(l.strip() for l in lines[start:i + 1])
                    head = re.sub(r"\(.*", "", head).split()[-1]
                    found.append((end - start + 1, os.path.relpath(path, root), start + 1, head))
                    i = end
                i += 1

for length, path, line, head in sorted(found, reverse=True)[:count]:
    print(f"{length:4d}  {head}  ({path}:{line})")
