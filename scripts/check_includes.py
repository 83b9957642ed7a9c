#!/usr/bin/env python3
"""Checks every #include "<folder>/..." against the layers of the program.

Each folder of src/ may include only itself and the folders below it; the
Qt front end in src/qt may use everything, and only the front end, its
tests and its benchmark may include it. The graph here is the one the
libraries link by (src/<folder>/CMakeLists.txt). A wrong include prints
"file:line: <layer> may not include <layer>" and the exit status is 1.

    scripts/check_includes.py [repository folder]
"""
import pathlib
import re
import sys

CORE = ("base", "model", "web", "ui", "vault", "setup", "app")

# What each folder of src/ may include besides itself.
MAY_INCLUDE = {
    "base": set(),
    "model": {"base"},
    "web": {"model", "base"},
    "ui": {"model", "base"},
    "vault": {"base"},
    "setup": {"base"},
    "app": {"model", "web", "ui", "vault", "base"},
    "tools": set(CORE),
    "qt": set(CORE),
}

# Outside src/, these may include the Qt front end as well as the core;
# everything else outside src/ may include the core only.
QT_USERS = ("tests/qt/", "bench/qt_")

SCANNED = ("src", "tests", "bench")
SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def includer_layer(relative):
    """The layer a file belongs to for the check, or None to skip it."""
    parts = relative.split("/")
    if parts[0] == "src":
        return parts[1] if parts[1] in MAY_INCLUDE else None
    if relative.startswith(QT_USERS):
        return "qt"
    return "outside"


def allowed(layer, target):
    if target == layer:
        return True
    if layer == "outside":
        return target in CORE
    return target in MAY_INCLUDE[layer]


def check(root):
    problems = []
    for top in SCANNED:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            layer = includer_layer(relative)
            if layer is None:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target not in CORE + ("qt",):
                    continue  # not a folder of the program
                if not allowed(layer, target):
                    shown = "tests and benchmarks" if layer == "outside" else layer
                    problems.append(f"{relative}:{number}: {shown} may not include {target}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) cross the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
