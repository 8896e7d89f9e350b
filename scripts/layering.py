#!/usr/bin/env python3
"""Checks every #include "folder/..." of the repository's C++ files against layers.txt.

    layering.py SOURCE_DIR

Prints one line per include that points where its folder's line does not allow, and one per
folder of C++ files that has no line; status 1 when there is any, else 0.
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CPP = (".cpp", ".h")


def read_table(path):
    allowed = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, rest = line.partition(":")
            if not sep or not folder.strip():
                sys.exit(f"{path}:{number}: expected 'folder: allowed ...', got {line!r}")
            allowed[folder.strip()] = set(rest.split())
    return allowed


def sources(root):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, text=True)
    if listed.returncode == 0:
        return sorted(f for f in listed.stdout.splitlines() if f.endswith(CPP))
    found = []
    for top, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        found += [os.path.relpath(os.path.join(top, f), root) for f in files if f.endswith(CPP)]
    return sorted(found)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    allowed = read_table(os.path.join(root, "layers.txt"))
    faults = []
    files = sources(root)
    for path in files:
        folder = path.split("/", 1)[0]
        if folder not in allowed:
            faults.append(f"{path}: folder {folder}/ has no line in layers.txt")
            continue
        with open(os.path.join(root, path)) as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                target = m.group(1)
                to = target.split("/", 1)[0]
                if to == folder or to in allowed[folder] or target in allowed[folder]:
                    continue
                faults.append(f"{path}:{number}: {folder} -> {target} is not an allowed arrow "
                              f"({folder}: {' '.join(sorted(allowed[folder])) or 'nothing'})")
    for fault in faults:
        print("LAYERING " + fault)
    print(f"layering: {len(files)} files, {len(faults)} faults against layers.txt")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
