#!/usr/bin/env python3
"""Where the bytes of KESTRIX.COM go, from the linker map.

    tools/bench/size_report.py BUILD_DIR

Reads BUILD_DIR/KESTRIX.COM, BUILD_DIR/dos/KESTRIX.map and the DOS objects
under BUILD_DIR/dos/. Where the map names a function or data object but not
its module, it is given to the module that defines it (gcc-nm on the
objects), to the module of its class, or to the one source file that
defines a function of its name; functions of templates and inline functions
of headers, and code inlined into another function, count where they ended
up.
"""

import collections
import os
import re
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LTO_SUFFIX = re.compile(r"\.(lto_priv|constprop|isra|part|cold|str1)\b.*$")


def objects(dos_dir, mapfile_text):
    """{module: object path} for the compiled sources that the map says the
    linker loaded (objects of sources since renamed may still lie about)."""
    found = {}
    for path in re.findall(r"^LOAD (\S+\.o)$", mapfile_text, re.M):
        module = os.path.relpath(path, dos_dir)[:-2]
        if module.startswith("build/generated/"):
            module = "generated/" + module[len("build/generated/"):]
        found[module] = path
    return found


def definitions(objs):
    """(strong {symbol: module}, weak {symbol: [modules]}) from gcc-nm."""
    strong, weak = {}, collections.defaultdict(list)
    for module, path in objs.items():
        out = subprocess.run(["gcc-nm", "--defined-only", path], capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) != 3:
                continue
            kind, sym = parts[1], parts[2]
            if kind in "TDRB":
                strong[sym] = module
            else:
                weak[sym].append(module)
    return strong, weak


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True,
                         text=True).stdout.splitlines()
    return dict(zip(names, out)) if len(out) == len(names) else {n: n for n in names}


def bare(demangled):
    """'A::B::f(int) const' -> ('A::B', 'f'); templates and lambdas cut."""
    depth, cut = 0, len(demangled)
    for i, c in enumerate(demangled):
        if c in "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0 and not demangled.startswith("(anonymous", i):
            cut = i
            break
    name = re.sub(r"<[^<>]*>", "", demangled[:cut])
    name = re.sub(r"<[^<>]*>", "", name)
    if "::" in name:
        owner, _, fn = name.rpartition("::")
        return owner, fn
    return "", name


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build")
    com = os.path.join(build, "KESTRIX.COM")
    mapfile = os.path.join(build, "dos", "KESTRIX.map")
    text = open(mapfile).read()
    body = text[text.index("Linker script and memory map"):]

    # Input sections: name, size, object.
    sections = []
    for m in re.finditer(r"^ (\.[\w.$]+)[ \t]+0x[0-9a-f]+[ \t]+0x([0-9a-f]+)[ \t]+(\S+)$|"
                         r"^ \*fill\*[ \t]+0x[0-9a-f]+[ \t]+0x([0-9a-f]+)", body, re.M):
        if m.group(4):
            sections.append(("*fill*", int(m.group(4), 16), ""))
        else:
            sections.append((m.group(1), int(m.group(2), 16), m.group(3)))
    # Names too long share a line with nothing and put address and size below.
    for m in re.finditer(r"^ (\.[\w.$]+)\n[ \t]+0x[0-9a-f]+[ \t]+0x([0-9a-f]+)[ \t]+(\S+)$",
                         body, re.M):
        sections.append((m.group(1), int(m.group(2), 16), m.group(3)))

    objs = objects(os.path.join(build, "dos"), text)
    strong, weak = definitions(objs)
    symbols = []
    for name, size, obj in sections:
        m = re.match(r"\.(text|rodata|data|bss)\.(.+)$", name)
        if m:
            symbols.append(LTO_SUFFIX.sub("", m.group(2)))
    names = demangle(sorted(set(symbols)))
    owners = collections.defaultdict(set)  # class -> modules with strong members
    for sym, module in strong.items():
        owner, _ = bare(names.get(sym) or demangle([sym])[sym])
        if owner:
            owners[owner].add(module)
    sources = {}
    for module in objs:
        path = os.path.join(SOURCE, module)
        if os.path.isfile(path):
            sources[module] = open(path, errors="replace").read()

    def module_of(sym):
        if sym in strong:
            return strong[sym]
        owner, fn = bare(names.get(sym, sym))
        if owner and len(owners.get(owner, ())) == 1:
            return next(iter(owners[owner]))
        hits = [m for m, src in sources.items()
                if re.search(r"(^|[\s:*&])" + re.escape(fn) + r"\s*\(", src, re.M)]
        if len(hits) == 1:
            return hits[0]
        if sym in weak:
            return "(inline functions of headers)"
        return "(not attributed)"

    total = os.path.getsize(com)
    kinds = collections.Counter()
    code = collections.Counter()
    help_bytes = 0
    for name, size, obj in sections:
        if size == 0:
            continue
        if name == "*fill*":
            kinds["alignment fill"] += size
            continue
        m = re.match(r"\.(text|rodata|data|bss|start)(?:\.(.+))?$", name)
        if not m:
            continue
        kind, sym = m.group(1), m.group(2)
        if kind == "bss":
            continue  # not in the file
        if sym and re.search(r"kHelp(LitCode|DistCode|Bits)", sym):
            help_bytes += size
            continue
        if kind in ("text", "start"):
            module = module_of(LTO_SUFFIX.sub("", sym)) if sym else \
                os.path.relpath(obj, os.path.join(build, "dos"))[:-2]
            code[module] += size
            kinds["code"] += size
        elif kind == "rodata" and sym and sym.startswith("str1"):
            kinds["strings (merged)"] += size
        elif kind == "rodata" and sym and sym.endswith("str1.1"):
            kinds["strings of functions"] += size
        elif kind == "rodata" and sym and sym.startswith("_ZTV"):
            kinds["virtual tables"] += size
        elif kind == "rodata":
            kinds["constant tables"] += size
        else:
            kinds["initialised data"] += size

    print("KESTRIX.COM: %d bytes (limit 20,480)" % total)
    packed = os.path.join(build, "generated", "helptext_packed.cpp")
    chars = re.search(r"kHelpTextSize = (\d+)", open(packed).read()) if os.path.isfile(packed) \
        else None
    label = "help text, packed" + (" (%s characters)" % chars.group(1) if chars else "")
    rows = [(label, help_bytes)] + sorted(kinds.items(), key=lambda kv: -kv[1])
    for label, size in rows:
        print("  %-34s %6d" % (label, size))
    print("  %-34s %6d" % ("(other)", total - sum(s for _, s in rows)))
    print("code per module:")
    for module, size in sorted(code.items(), key=lambda kv: -kv[1]):
        print("  %-34s %6d" % (module, size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
