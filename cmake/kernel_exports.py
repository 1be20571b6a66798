#!/usr/bin/env python3
"""Makes a kernel's export table from its generation's list.

The list (exports.txt in a generation folder) holds one entry per line:
  -NAME      the kernel does not export NAME (a trailing * matches a prefix)
  +FILE      the kernel exports by name every engine function FILE lists
             (FILE relative to the list's folder)
  # ...      a comment

The engine's functions are C++ functions, hidden in the library and known to
the linker by their decorated names only. Each listed one gets a plain
exported entry of its own name that jumps to it, so a host that looks the
name up runs that very function with its arguments as they are. The kernel
API's exports are already plain names: the version script hides the ones
this kernel does not have.

Outputs: a C++ file of the entries (top-level assembly), the version script,
and the list of engine names this code base has no single function for.
"""
import argparse
import os
import platform
import subprocess
import sys


def read_list(path):
    hidden, engine = [], []
    folder = os.path.dirname(path)
    with open(path, encoding="ascii") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            if line[0] == "-" and len(line) > 1:
                hidden.append(line[1:])
            elif line[0] == "+" and len(line) > 1:
                engine += read_names(os.path.join(folder, line[1:]))
            else:
                sys.exit(f"{path}:{number}: expected -NAME or +FILE, found {line!r}")
    return hidden, engine


def read_names(path):
    with open(path, encoding="ascii") as f:
        return [s for s in (raw.strip() for raw in f) if s and not s.startswith("#")]


def matches(name, pattern):
    return name.startswith(pattern[:-1]) if pattern.endswith("*") else name == pattern


def defined_functions(nm, inputs):
    """Decorated name -> plain name for the global functions the inputs define."""
    out = subprocess.run([nm, "--defined-only", "-g", "-P", *inputs], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        # Archive members' headings end with a colon and have no type field.
        if len(parts) >= 2 and parts[1] in ("T", "W"):
            names.add(parts[0])
    names = sorted(names)
    plain = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True, text=True).stdout
    return dict(zip(names, plain.splitlines()))


def jump(target):
    machine = platform.machine()
    if machine in ("x86_64", "AMD64"):
        return f"jmp {target}@PLT"
    if machine in ("aarch64", "arm64"):
        return f"b {target}"
    sys.exit(f"no export entries for machine {machine}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", required=True)
    ap.add_argument("--list", required=True)
    ap.add_argument("--entries", required=True)
    ap.add_argument("--map", required=True)
    ap.add_argument("--missing", required=True)
    ap.add_argument("inputs", nargs="+")
    a = ap.parse_args()

    hidden, engine = read_list(a.list)
    functions = defined_functions(a.nm, a.inputs)
    by_plain = {}
    for decorated, plain in functions.items():
        if decorated == plain:
            by_plain.setdefault(plain, []).append(decorated)  # already a plain name
            continue
        name = plain.split("(", 1)[0]
        if "(" in plain and "::" not in name and "<" not in name:
            by_plain.setdefault(name, []).append(decorated)

    entries, missing = [], []
    for name in dict.fromkeys(engine):
        if any(matches(name, p) for p in hidden):
            continue
        found = by_plain.get(name, [])
        if name in functions:
            continue  # defined under its plain name, exported by its definition
        if len(found) == 1:
            entries.append((name, found[0]))
        elif not found:
            missing.append(f"{name}: no function of this name")
        else:
            missing.append(f"{name}: {len(found)} functions of this name")

    with open(a.entries, "w", encoding="ascii") as f:
        f.write("// Made by cmake/kernel_exports.py from " + os.path.basename(os.path.dirname(a.list)) + "/exports.txt.\n")
        f.write('asm(".text\\n"\n')
        for name, target in entries:
            f.write(f'    ".globl {name}\\n.type {name}, @function\\n.p2align 4\\n{name}:\\n{jump(target)}\\n'
                    f'.size {name}, .-{name}\\n"\n')
        f.write(");\n")
    with open(a.map, "w", encoding="ascii") as f:
        f.write("{\n  global: *;\n")
        if hidden:
            f.write("  local:\n" + "".join(f"    {p};\n" for p in hidden))
        f.write("};\n")
    with open(a.missing, "w", encoding="ascii") as f:
        f.write("".join(m + "\n" for m in missing))


if __name__ == "__main__":
    main()
