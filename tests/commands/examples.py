"""The examples of the documents: a line "$ command" and the lines it prints below it. They
are found in the Markdown pages of the repository and in the EXAMPLES section of the manual
pages as man prints them, and run by bash with the commands under test first on PATH, on one
thread unless the example sets the count. What the machine decides, the seconds of a Times
line (which a page may write as ...) and the memory a refusal finds free, is left out of the
comparison."""
import os
import re
import subprocess

NUMBER = r"[0-9][0-9.]*(?:e[-+][0-9]+)?"
MACHINE = [
    (re.compile(rf"(checkTimeF|transferTimeFtoQ|checkTimeQ)=(?:{NUMBER}|\.\.\.)"), r"\1=T"),
    (re.compile(rf"but only {NUMBER} GiB is free"), "but only N GiB is free"),
]


def markdown_examples(text):
    """(line number, command, expected lines) of every example of a Markdown page: a code
    block, fenced or indented by four blanks or more, whose first line is "$ " and a command;
    a later "$ " line of the block starts the next example."""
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
            # Inside a list item the block is indented further: take off what all share.
            indent = min(len(line) - len(line.lstrip(" ")) for line in lines[i:j] if line)
            block = [line[indent:] for line in lines[i:j]]
            while block and block[-1] == "":
                block.pop()
            start, i = i + 1, j
        else:
            i += 1
            continue
        if not block or not block[0].startswith("$ "):
            continue
        found += block_examples(block, start)
    return found


def block_examples(block, start):
    """Each "$ " line of a block starts an example; the lines up to the next are its output."""
    found = []
    for k, line in enumerate(block):
        if line.startswith("$ "):
            found.append((start + k, line[2:], []))
        elif found:
            found[-1][2].append(line)
    return found


def man_examples(text):
    """The examples of a manual page as man prints it: in the EXAMPLES section, a line whose
    text starts with "$ ", and below it the lines indented at least as far, up to a blank
    line. Line numbers count in the printed page."""
    lines = text.split("\n")
    found = []
    inside = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line and not line[0].isspace():
            inside = line.strip() == "EXAMPLES"
        stripped = line.lstrip()
        if inside and stripped.startswith("$ "):
            indent = len(line) - len(stripped)
            j = i + 1
            while j < len(lines) and lines[j].strip() and lines[j][:indent].isspace():
                j += 1
            found += block_examples([entry[indent:] for entry in lines[i:j]], i + 1)
            i = j
            continue
        i += 1
    return found


LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#+ +(.*)$", re.M)


def anchor(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation but - and _
    dropped, blanks made -."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def broken_links(path, text):
    """The relative links of the Markdown page at path whose file, or whose heading within a
    Markdown page, does not exist."""
    broken = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            continue
        file, _, fragment = target.partition("#")
        goal = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not os.path.exists(goal):
            broken.append(target)
        elif fragment and goal.endswith(".md"):
            with open(goal) as page:
                if fragment not in {anchor(h) for h in HEADING.findall(page.read())}:
                    broken.append(target)
    return broken


def machine_free(lines):
    for pattern, replacement in MACHINE:
        lines = [pattern.sub(replacement, line) for line in lines]
    return lines


def run_examples(f, where, found, bin_dir, cwd, skip_ulimit=False):
    """Runs every example of found (from the document named where) with bin_dir first on
    PATH, from the folder cwd, and expects the lines it shows. skip_ulimit leaves out an
    example under ulimit -v, which a sanitizer build cannot run."""
    env = dict(os.environ, OMP_NUM_THREADS="1",
               PATH=os.path.abspath(bin_dir) + os.pathsep + os.environ.get("PATH", ""))
    for line_number, shell, expected in found:
        if skip_ulimit and "ulimit -v" in shell:
            print(f"skipped: {where}:{line_number}: the sanitizer needs more address space")
            continue
        done = subprocess.run(["bash", "-c", shell], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=cwd, env=env, timeout=300)
        got = done.stdout.decode(errors="replace").split("\n")[:-1]
        f.expect_equal(machine_free(got), machine_free(expected),
                       f"{where}:{line_number}: $ {shell}", "output")
