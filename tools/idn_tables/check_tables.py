#!/usr/bin/env python3
"""Checks the host-name preparation tables of kernel/tova/libinet/tova_idn.cpp
against Python's stringprep data.

The kernel's preparation is deliberately smaller than full nameprep: it drops
a fixed set of invisible code points, folds only ASCII and full-width Latin
capitals, and removes (rather than rejects) a fixed set of prohibited code
points; private use stays. This script confirms that every code point the
tables name comes from the matching stringprep table, so that the compact
tables stay a subset of the standard data:

    kDropped     -> stringprep table B.1 (commonly mapped to nothing)
    kProhibited  -> stringprep tables C.1.2 to C.9 (private use excluded)

Usage: check_tables.py [path/to/tova_idn.cpp]; exit status 1 on a mismatch.
"""
import os
import re
import stringprep
import sys


def ranges(source, name):
    body = re.search(r"kRanges?_?%s\[\] = \{(.*?)\};" % name, source, re.S) or \
        re.search(r"%s\[\] = \{(.*?)\};" % name, source, re.S)
    if not body:
        sys.exit("table %s not found" % name)
    return [(int(a, 16), int(b, 16)) for a, b in re.findall(r"\{0x([0-9A-Fa-f]+),\s*0x([0-9A-Fa-f]+)\}", body.group(1))]


def prohibited(cp):
    c = chr(cp)
    return any(t(c) for t in (stringprep.in_table_c12, stringprep.in_table_c21, stringprep.in_table_c22,
                              stringprep.in_table_c4, stringprep.in_table_c5, stringprep.in_table_c6,
                              stringprep.in_table_c7, stringprep.in_table_c8, stringprep.in_table_c9))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "kernel", "tova", "libinet", "tova_idn.cpp")
    source = open(path, encoding="utf-8").read()
    bad = []
    for first, last in ranges(source, "kDropped"):
        bad += ["dropped U+%04X" % cp for cp in range(first, last + 1) if not stringprep.in_table_b1(chr(cp))]
    for first, last in ranges(source, "kProhibited"):
        bad += ["prohibited U+%04X" % cp for cp in range(first, last + 1)
                if not prohibited(cp) and not stringprep.in_table_b1(chr(cp))]
    for line in bad:
        print(line)
    print("%d code points outside the standard tables" % len(bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
