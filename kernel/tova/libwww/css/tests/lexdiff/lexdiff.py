#!/usr/bin/python3
"""Differential test of the style-sheet lexer against tinycss2.

Runs every ASCII style sheet of this folder through the kernel's lexer (the
css_lex_dump host) and through tinycss2, puts both token lists in one form
and compares them. Every difference must be one that expected.txt lists with
its reason, and every listed difference must still occur, so the list stays
the exact set of intended differences.

    lexdiff.py CSS_LEX_DUMP FOLDER
"""
import difflib
import os
import subprocess
import sys

import tinycss2

# Units as the kernel converts them: (result unit, multiplier, divisor).
CONVERSIONS = {
    'in': ('pt', 72, 1), 'cm': ('pt', 7200, 254), 'mm': ('pt', 720, 254), 'pc': ('pt', 12, 1),
    'pt': ('pt', 1, 1), 'em': ('em', 1, 1), 'ex': ('ex', 1, 1),
    'deg': ('deg', 1, 1), 'rad': ('deg', 573, 10), 'grad': ('deg', 9, 10),
    'ms': ('ms', 1, 1), 's': ('ms', 1000, 1), 'hz': ('hz', 1, 1), 'khz': ('hz', 1000, 1),
}


def muldiv(value, a, x):
    """a * value / x rounded half up on the magnitude, as the kernel's helper."""
    if a == x:
        return value
    q, r = divmod(abs(value) * a, x)
    if 2 * r >= x:
        q += 1
    return -q if value < 0 else q


def thousandths(representation):
    """The kernel's reading of a number: three fraction digits kept, the rest dropped."""
    if 'e' in representation.lower():
        value = float(representation)
        return int(value), int(round(value * 1000))
    text = representation
    sign = -1 if text.startswith('-') else 1
    text = text.lstrip('+-')
    whole, _, fraction = text.partition('.')
    integer = int(whole or '0')
    return sign * integer, sign * (integer * 1000 + int((fraction + '000')[:3]))


def number_line(token, unit=None):
    integer, milli = thousandths(token.representation)
    if unit is None:
        kind = 'int' if token.is_integer else 'real'
        return ['NUMBER %s %d' % (kind, milli)]
    unit = unit.lower()
    if unit == 'px':
        return ['DIMENSION px %d' % integer]
    if unit not in CONVERSIONS:
        return ['DIMENSION ?%s' % unit]
    result, a, x = CONVERSIONS[unit]
    return ['DIMENSION %s %d' % (result, muldiv(milli, a, x))]


def flatten(nodes):
    out = []
    for n in nodes:
        t = n.type
        if t == 'whitespace':
            if not out or out[-1] != 'WS':
                out.append('WS')
        elif t == 'ident':
            out.append('IDENT ' + n.value)
        elif t == 'at-keyword':
            out.append('ATKEYWORD ' + n.value)
        elif t == 'hash':
            out.append('HASH ' + n.value)
        elif t == 'string':
            out.append('STRING ' + n.value)
        elif t == 'url':
            out.append('URL ' + n.value)
        elif t == 'number':
            out += number_line(n)
        elif t == 'percentage':
            out.append('PERCENT %d' % thousandths(n.representation)[1])
        elif t == 'dimension':
            out += number_line(n, n.unit)
        elif t == 'literal':
            out += ['DELIM ' + c for c in n.value]
        elif t == 'function' and n.name.lower() == 'url' and \
                [a.type for a in n.arguments if a.type != 'whitespace'] == ['string']:
            # url("...") is a function with a string here, one URL token in the kernel.
            out.append('URL ' + [a for a in n.arguments if a.type == 'string'][0].value)
        elif t == 'function':
            out.append('FUNCTION ' + n.name)
            out += flatten(n.arguments)
            out.append('DELIM )')
        elif t in ('() block', '[] block', '{} block'):
            out.append('DELIM ' + t[0])
            out += flatten(n.content)
            out.append('DELIM ' + t[1])
        elif t == 'error':
            out.append('ERROR ' + n.kind)
        else:
            out.append('OTHER ' + t)
    return out


def kernel_tokens(host, path):
    raw = subprocess.run([host, path], check=True, capture_output=True).stdout
    lines = raw.decode('latin-1').splitlines()
    out = []
    for line in lines:
        if line == 'WS' and out and out[-1] == 'WS':
            continue
        out.append(line)
    return out


def differences(name, kernel, outside):
    found = []
    matcher = difflib.SequenceMatcher(a=kernel, b=outside, autojunk=False)
    for op, a0, a1, b0, b1 in matcher.get_opcodes():
        if op != 'equal':
            found.append('%s: %s | %s' % (name, ' ; '.join(kernel[a0:a1]), ' ; '.join(outside[b0:b1])))
    return found


def main():
    host, folder = sys.argv[1], sys.argv[2]
    expected = {}
    with open(os.path.join(folder, 'expected.txt'), encoding='utf-8') as f:
        reason = None
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('# '):
                reason = line[2:]
            elif line and not line.startswith('#'):
                expected[line] = reason
    seen = set()
    unexpected = []
    sheets = sorted(p for p in os.listdir(folder) if p.endswith('.css'))
    for sheet in sheets:
        path = os.path.join(folder, sheet)
        with open(path, 'rb') as f:
            data = f.read()
        if any(b >= 0x80 for b in data):
            print('%s: not an ASCII style sheet' % sheet)
            return 1
        outside = flatten(tinycss2.parse_component_value_list(data.decode('ascii'), skip_comments=True))
        for d in differences(sheet, kernel_tokens(host, path), outside):
            if d in expected:
                seen.add(d)
            else:
                unexpected.append(d)
    for d in unexpected:
        print('unexpected difference: ' + d)
    missing = [d for d in expected if d not in seen]
    for d in missing:
        print('listed difference no longer seen: ' + d)
    print('%d sheets, %d intended differences, %d unexpected, %d missing' %
          (len(sheets), len(seen), len(unexpected), len(missing)))
    for d in sorted(seen):
        print('  intended (%s): %s' % (expected[d], d))
    return 1 if unexpected or missing else 0


if __name__ == '__main__':
    sys.exit(main())
