#!/usr/bin/env python3
"""Doxygen's input filter: lets it read the headers' plain // comments as documentation.

The headers are written for people: each opens with a // block on its subsystem, and each
declaration has the // lines above it (or after it on the same line). This filter hands Doxygen
the same text with the comments turned into documentation comments, and changes nothing else:
  - the opening block, before the first line of code, documents the file (a \\file block);
  - a block of // lines documents what follows it; a // comment after code on the same line
    documents that line's member (///<);
  - the comment text is plain text, not markup: the characters Doxygen reads as commands or
    tags (\\ @ < > & # % $, and a dash opening a line) are escaped, and runs of indented lines (tables, grammars, examples)
    are kept as preformatted text.
Every line stays on its line, so Doxygen's line numbers are the header's.
Usage: doc-filter.py FILE (Doxygen's INPUT_FILTER calls it with one file and reads stdout).
"""
import re
import sys

FULL = re.compile(r"^(\s*)//(?!/)(.*)$")
TRAILING = re.compile(r"^(.*?[;,])(\s+)//(?!/)(.*)$")
SPECIAL = re.compile(r"([\\@<>&#%$])")


LIST_MARK = re.compile(r"^(\s*)-")


def escape(text):
    # A dash that opens a line would start one of Doxygen's own lists.
    return LIST_MARK.sub(r"\1\\-", SPECIAL.sub(r"\\\1", text))


def is_code(line):
    stripped = line.strip()
    return stripped != "" and not stripped.startswith("//")


def filter_block(indent, texts, opening):
    """The lines of one // block as a documentation block, one output line per input line."""
    out = []
    in_pre = False
    for i, text in enumerate(texts):
        body = text[1:] if text.startswith(" ") else text
        indented = body.startswith("  ") and body.strip() != ""
        line = escape(body)
        if indented and not in_pre:
            line = "<pre>" + line
            in_pre = True
        # A run of indented lines ends before the first line that is not (or a blank one).
        last = i + 1 == len(texts)
        if in_pre:
            nxt = texts[i + 1] if not last else ""
            nxt_body = nxt[1:] if nxt.startswith(" ") else nxt
            if last or not (nxt_body.startswith("  ") and nxt_body.strip() != ""):
                line += "</pre>"
                in_pre = False
        prefix = "/// \\file " + opening + " " if opening and i == 0 else "/// "
        out.append(indent + prefix + line)
    return out


def filter_source(lines, name):
    out = []
    seen_code = False
    i = 0
    while i < len(lines):
        m = FULL.match(lines[i])
        if m:
            indent = m.group(1)
            texts = []
            while i < len(lines) and FULL.match(lines[i]) and FULL.match(lines[i]).group(1) == indent:
                texts.append(FULL.match(lines[i]).group(2))
                i += 1
            out.extend(filter_block(indent, texts, opening=None if seen_code else name))
            continue
        line = lines[i]
        t = TRAILING.match(line)
        if t and line.count('"') % 2 == 0 and "//" not in t.group(1):
            line = t.group(1) + t.group(2) + "///< " + escape(t.group(3).lstrip())
        if is_code(line):
            seen_code = True
        out.append(line)
        i += 1
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    # The file's name as the reference names it: its path below src/ (or include/corvana/).
    path = "/" + sys.argv[1].replace("\\", "/")
    for root in ("/include/corvana/", "/src/"):
        if root in path:
            path = path.rsplit(root, 1)[1]
            break
    else:
        path = path.rsplit("/", 1)[1]
    sys.stdout.write("\n".join(filter_source(lines, path)))


if __name__ == "__main__":
    main()
