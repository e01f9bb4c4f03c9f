#!/usr/bin/env python3
"""Every text the product shows in English has its Japanese text: each string
table <name>.enu has a <name>.jpn with the same keys, and the Japanese message
catalogue has every message of the English one."""
import pathlib
import sys


def keys(path, split):
    found = set()
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        found.add(split(line))
    return found


def table_key(line):
    return line.split("\t", 1)[0]


def message_key(line):
    parts = line.split(":", 2)
    return ":".join(parts[:2])


def main():
    resources = pathlib.Path(sys.argv[1])
    problems = []
    tables = sorted((resources / "strings").glob("*.enu"))
    if not tables:
        problems.append("no string tables under " + str(resources / "strings"))
    for english in tables:
        japanese = english.with_suffix(".jpn")
        if not japanese.exists():
            problems.append(f"{english.name}: no Japanese table {japanese.name}")
            continue
        missing = keys(english, table_key) - keys(japanese, table_key)
        extra = keys(japanese, table_key) - keys(english, table_key)
        if missing:
            problems.append(f"{japanese.name} lacks {len(missing)} keys: " + " ".join(sorted(missing)[:20]))
        if extra:
            problems.append(f"{japanese.name} has keys the English table lacks: " + " ".join(sorted(extra)[:20]))
    messages = resources / "home" / "system" / "message"
    english = keys(messages / "english.zorc", message_key)
    japanese = keys(messages / "japanese.zorc", message_key)
    if english - japanese:
        problems.append("japanese.zorc lacks: " + " ".join(sorted(english - japanese)[:20]))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
