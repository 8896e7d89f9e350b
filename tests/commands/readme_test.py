#!/usr/bin/env python3
"""The README's examples are what the commands print.

    readme_test.py BUILD_DIR [README]

Every example in the README is a code block (fenced, or indented by four blanks) whose first
line is "$ " and a shell command; the lines after it, up to the end of the block, are its
output. Each command runs under bash from the repository root with BUILD_DIR first on PATH,
and what it prints must be those lines. Only what the machine decides may differ: the
seconds of a "Times:" line, and the amount of memory a refusal finds free.
"""
import os
import re
import subprocess
import sys

from command_kit import Failures

NUMBER = r"[0-9][0-9.]*(?:e[-+][0-9]+)?"
MACHINE = [
    (re.compile(rf"(checkTimeF|transferTimeFtoQ|checkTimeQ)={NUMBER}"), r"\1=T"),
    (re.compile(rf"but only {NUMBER} GiB is free"), "but only N GiB is free"),
]


def normalise(lines):
    out = []
    for line in lines:
        for pattern, replacement in MACHINE:
            line = pattern.sub(replacement, line)
        out.append(line)
    return out


def examples(text):
    """(line number, command, expected lines) of every example block."""
    lines = text.split("\n")
    found = []
    i = 0
    while i < len(lines):
        if lines[i].startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            block, start, i = lines[i + 1:j], i + 2, j + 1
        elif lines[i].startswith("    ") and (i == 0 or lines[i - 1] == ""):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or lines[j] == ""):
                j += 1
            block = [line[4:] for line in lines[i:j]]
            while block and block[-1] == "":
                block.pop()
            block, start, i = block, i + 1, j
        else:
            i += 1
            continue
        if block and block[0].startswith("$ "):
            found.append((start, block[0][2:], block[1:]))
    return found


def main():
    build = os.path.abspath(sys.argv[1])
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    readme = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "README.md")
    with open(readme) as f:
        found = examples(f.read())
    failures = Failures("readme")
    failures.expect(len(found) >= 3, readme, f"only {len(found)} examples found")
    env = dict(os.environ, PATH=build + os.pathsep + os.environ.get("PATH", ""))
    env.setdefault("OMP_NUM_THREADS", "1")
    for line_number, command, expected in found:
        done = subprocess.run(["bash", "-c", command], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=root, env=env, timeout=300)
        got = done.stdout.decode().split("\n")
        if got and got[-1] == "":
            got.pop()
        failures.expect_equal(normalise(got), normalise(expected),
                              f"README.md:{line_number}: $ {command}", "output")
    failures.finish()


if __name__ == "__main__":
    main()
