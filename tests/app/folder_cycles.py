#!/usr/bin/env python3
"""Checks that the source folders include each other without a circle: no
folder includes, directly or through others, a folder that includes it.

    python3 tests/app/folder_cycles.py SRC_FOLDER

Prints the folder dependencies; exits 1 naming a circle and the files that
make it."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def folder_dependencies(src):
    deps = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            top = os.path.relpath(path, src).split(os.sep)[0]
            with open(path, encoding="utf-8", errors="replace") as f:
                for used in INCLUDE.findall(f.read()):
                    if used != top and os.path.isdir(os.path.join(src, used)):
                        deps.setdefault(top, {}).setdefault(used, path)
    return deps


def find_circle(deps):
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for used in sorted(deps.get(folder, {})):
            if state.get(used) == "open":
                return path[path.index(used):] + [used] if used in path else path + [used]
            if used not in state:
                found = visit(used, path + [used])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(deps):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def main():
    src = sys.argv[1]
    deps = folder_dependencies(src)
    for folder in sorted(deps):
        print("%s -> %s" % (folder, " ".join(sorted(deps[folder]))))
    circle = find_circle(deps)
    if circle:
        print("circle: " + " -> ".join(circle))
        for a, b in zip(circle, circle[1:]):
            print("  %s includes %s/" % (os.path.relpath(deps[a][b], src), b))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
