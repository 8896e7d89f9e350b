#!/usr/bin/env python3
"""What a user installs: cmake --install into a scratch prefix, or the Debian package.

    install_check.py prefix  --build DIR --source DIR --cmake CMAKE --commands C;C;...
    install_check.py package --build DIR --source DIR --cmake CMAKE --cpack CPACK --commands C;...

prefix: every command, and nothing else, in bin/; one gzipped manual page per command in
share/man/man1, which man prints without a warning, with the sections a page needs and
examples that print what they show when run with the installed commands; in
share/doc/lrabench README.md and the pages of docs/, each a copy of the page at the same
path in the source tree, every relative link of an installed page leading to an installed
file (or heading), the copyright file in Debian's machine-readable form and the gzipped
changelog; the installed lrabench answers a problem worked by hand, and every installed
companion prints its help.

package: cpack's Debian package holds exactly the files of cmake --install, under /usr; its
Depends field, derived from the binaries, names GMP, the OpenMP runtime and the C++ library,
and FLINT's library, which the commands open at run time; its Description names every command, its changelog's last entry is its version, and
Debian's lintian finds no error in it.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

from command_kit import Failures
from examples import broken_links, man_examples, run_examples
from faults import sanitized

# lrabench 1 3 5 2 4 generates (lrabench-inspect 1 3 5 2 4 prints it)
#   block 1: -a - 3c < 3, -2b + c <= 1, -a - b + 3c <= -1
#   block 2: 2a - c <= 2, -2a + 3b + c < 0
# a = 1, b = c = 0 meets all five: -1 < 3, 0 <= 1, -1 <= -1, 2 <= 2, -2 < 0.
HAND_ARGS = ["1", "3", "5", "2", "4"]
HAND_LINES = "true\ntrue\n"
STATS = (r"FLOAT SIMPLEX: pivot: \d+, pivot\+update: \d+\n"
         r"EXACT SIMPLEX: pivot: \d+, pivot\+update: \d+\n"
         r"Times: checkTimeF=[^,]+, transferTimeFtoQ=[^,]+, checkTimeQ=\S+\n")
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES",
            "SEE ALSO"]


def run(argv, **kwargs):
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=600, **kwargs)


def install(f, o, prefix):
    done = run([o.cmake, "--install", o.build, "--prefix", prefix])
    f.expect_equal(done.returncode, 0, "cmake --install", f"status ({done.stderr.strip()})")
    return done.returncode == 0


def tree(root):
    """The files below root, as paths from root."""
    found = set()
    for top, _, files in os.walk(root):
        found |= {os.path.relpath(os.path.join(top, name), root) for name in files}
    return found


DOC = os.path.join("share", "doc", "lrabench")
MAN = os.path.join("share", "man", "man1")


def documents(source):
    """The pages that must be in share/doc/lrabench: README.md and the Markdown pages of
    docs/. What they link is there too, which check_documents finds by their links."""
    pages = {"README.md"}
    docs = os.path.join(source, "docs")
    if os.path.isdir(docs):
        pages |= {os.path.join("docs", p) for p in os.listdir(docs) if p.endswith(".md")}
    return pages


def installed_files(o, found):
    """What the install puts in place: bin/ the commands, the pages; of share/doc/lrabench,
    the files found there (check_documents judges them)."""
    files = {os.path.join("bin", c) for c in o.commands}
    files |= {os.path.join(MAN, c + ".1.gz") for c in o.commands}
    return files | {p for p in found if p.startswith(DOC + os.sep)}


def is_gzip_9n(path):
    """A file of gzip -9n: the gzip magic, no file name or time in the header, and the flag
    of best compression (RFC 1952: FLG bit 3 the name, MTIME bytes 4 to 7, XFL 2)."""
    with open(path, "rb") as data:
        head = data.read(10)
    return (len(head) == 10 and head[:3] == b"\x1f\x8b\x08" and not head[3] & 0x08
            and head[4:8] == b"\0\0\0\0" and head[8] == 2)


def check_documents(f, o, prefix):
    """share/doc/lrabench: the pages of documents(), every installed file but the copyright
    file and the changelog a copy of the file at the same path in the source tree, every
    relative link of an installed page leading to an installed file or heading, the
    copyright file (lintian judges its form in the package) and the changelog of gzip -9n."""
    doc = os.path.join(prefix, DOC)
    found = tree(doc)
    for page in sorted(documents(o.source) - found):
        f.expect(False, DOC, f"{page} is not installed")
    for name in sorted(found - {"copyright", "changelog.gz"}):
        source = os.path.join(o.source, name)
        if not f.expect(os.path.isfile(source), os.path.join(DOC, name),
                        "is no file of the source tree"):
            continue
        with open(os.path.join(doc, name), "rb") as a, open(source, "rb") as b:
            f.expect(a.read() == b.read(), os.path.join(DOC, name), f"differs from {name}")
        if name.endswith(".md"):
            with open(os.path.join(doc, name)) as page:
                for target in broken_links(os.path.join(doc, name), page.read()):
                    f.expect(False, os.path.join(DOC, name),
                             f"link {target} leads to nothing installed")
    f.expect(os.path.isfile(os.path.join(doc, "copyright")), DOC, "no copyright file")
    changelog = os.path.join(doc, "changelog.gz")
    if f.expect(os.path.isfile(changelog), DOC, "no changelog.gz"):
        f.expect(is_gzip_9n(changelog), changelog, "not made by gzip -9n")
    return found


def check_page(f, o, prefix, command):
    page = os.path.join(prefix, MAN, command + ".1.gz")
    where = f"man -l {os.path.relpath(page, prefix)}"
    if not f.expect(os.path.isfile(page), where, "no such page"):
        return
    f.expect(is_gzip_9n(page), where, "not made by gzip -9n")
    env = dict(os.environ, MANWIDTH="250", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
    done = run(["man", "--warnings", "-l", page], env=env)
    f.expect_equal(done.returncode, 0, where, "status")
    f.expect_equal(done.stderr, "", where, "warnings")
    text = done.stdout
    headings = [line for line in text.split("\n") if re.fullmatch(r"[A-Z][A-Z ]+", line)]
    for section in SECTIONS:
        f.expect(section in headings, where,
                 f"no {section} section (man/{command}.h2m holds what --help leaves out)")
    name = text.split("NAME\n", 1)[-1].split("\n", 1)[0].strip()
    f.expect(name.startswith(command + " - ") and "manual page for" not in name, where,
             f"NAME line {name!r} has no summary of its own")
    see_also = text.split("SEE ALSO\n", 1)[-1]
    for other in o.commands:
        if other != command:
            f.expect(f"{other}(1)" in see_also, where, f"SEE ALSO does not name {other}")
    found = man_examples(text)
    f.expect(len(found) >= 1, where, "no example in EXAMPLES")
    with tempfile.TemporaryDirectory(prefix="lrabench-example-") as cwd:
        run_examples(f, where, found, os.path.join(prefix, "bin"), cwd,
                     skip_ulimit=sanitized(os.path.join(o.build, "lrabench")))


def check_prefix(f, o):
    with tempfile.TemporaryDirectory(prefix="lrabench-prefix-") as prefix:
        if not install(f, o, prefix):
            return
        check_documents(f, o, prefix)
        found = tree(prefix)
        f.expect_equal(found, installed_files(o, found), "cmake --install",
                       "the installed files")
        bin_dir = os.path.join(prefix, "bin")
        env = dict(os.environ, OMP_NUM_THREADS="1",
                   PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        with tempfile.TemporaryDirectory(prefix="lrabench-cwd-") as cwd:
            done = run(["lrabench"] + HAND_ARGS, env=env, cwd=cwd)
            where = "installed lrabench " + " ".join(HAND_ARGS)
            f.expect_equal(done.returncode, 0, where, "status")
            f.expect_equal(done.stdout, HAND_LINES, where, "result lines")
            f.expect(re.fullmatch(STATS, done.stderr) is not None, where,
                     f"statistics {done.stderr!r}")
            for command in o.commands:
                if command == "lrabench":
                    continue
                done = run([command, "--help"], env=env, cwd=cwd)
                built = run([os.path.join(o.build, command), "--help"])
                where = f"installed {command} --help"
                f.expect_equal(done.returncode, 0, where, "status")
                f.expect(done.stdout.startswith(f"usage: {command} "), where,
                         f"help {done.stdout[:80]!r}")
                f.expect_equal(done.stdout, built.stdout, where, "help against the build's")
        for command in o.commands:
            check_page(f, o, prefix, command)


def check_package(f, o):
    with tempfile.TemporaryDirectory(prefix="lrabench-package-") as scratch:
        done = run([o.cpack, "-G", "DEB", "--config", os.path.join(o.build, "CPackConfig.cmake"),
                    "-B", scratch])
        if not f.expect_equal(done.returncode, 0, "cpack -G DEB",
                              f"status ({done.stdout[-500:]}{done.stderr[-500:]})"):
            return
        debs = [name for name in os.listdir(scratch) if name.endswith(".deb")]
        if not f.expect_equal(len(debs), 1, "cpack -G DEB", "packages made"):
            return
        deb = os.path.join(scratch, debs[0])
        listing = run(["dpkg-deb", "-c", deb])
        f.expect_equal(listing.returncode, 0, "dpkg-deb -c", "status")
        # "-rwxr-xr-x root/root 179568 2026-12-20 18:55 ./usr/bin/lrabench"
        packed = {line.split(None, 5)[5] for line in listing.stdout.splitlines()
                  if line.startswith("-")}
        prefix = os.path.join(scratch, "prefix")
        if install(f, o, prefix):
            f.expect_equal(packed, {"./usr/" + p for p in tree(prefix)}, "dpkg-deb -c",
                           "the files of the package against cmake --install's")
        owners = {line.split()[1] for line in listing.stdout.splitlines()}
        f.expect_equal(owners, {"root/root"}, "dpkg-deb -c", "owners")
        field = run(["dpkg-deb", "-f", deb, "Depends"])
        depends = {entry.strip().split(" ")[0]: entry.strip()
                   for entry in field.stdout.strip().split(",") if entry.strip()}
        for library in ("libgmp10", "libgomp1", "libstdc++6"):
            f.expect(library in depends and "(>=" in depends[library], "dpkg-deb -f Depends",
                     f"{library} with a version derived from the binaries, in "
                     f"{field.stdout.strip()!r}")
        flint = [name for name in depends if name.startswith("libflint")]
        f.expect(len(flint) == 1 and "(>=" in depends[flint[0]], "dpkg-deb -f Depends",
                 f"FLINT's library, which the commands open at run time, with a version, in "
                 f"{field.stdout.strip()!r}")
        name = run(["dpkg-deb", "-f", deb, "Package", "Version"]).stdout
        f.expect("Package: lrabench\n" in name, "dpkg-deb -f", f"fields {name!r}")
        description = run(["dpkg-deb", "-f", deb, "Description"]).stdout
        for command in o.commands:
            f.expect(re.search(rf"\b{re.escape(command)}\b(?!-)", description) is not None,
                     "dpkg-deb -f Description", f"does not name {command}")
        version = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()
        changelog = os.path.join(prefix, DOC, "changelog.gz")
        if os.path.isfile(changelog):
            with gzip.open(changelog, "rt") as text:
                first = text.readline()
            f.expect(first.startswith(f"lrabench ({version}) "), "changelog.gz",
                     f"last entry {first.strip()!r} is not of version {version}")
        check_lintian(f, deb)


def check_lintian(f, deb):
    """Debian's package checker: no error. Its warnings are printed, not failed."""
    lintian = shutil.which("lintian")
    if not f.expect(lintian is not None, "lintian",
                    "not found (Debian package lintian; scripts/setup.sh installs it)"):
        return
    done = run([lintian, "--no-cfg", "--fail-on", "error", deb])
    tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIXPO]: ", line)]
    for line in tags:
        print(line)
    errors = [line for line in tags if line.startswith("E: ")]
    f.expect(errors == [] and done.returncode == 0,
             f"lintian {os.path.basename(deb)}",
             f"status {done.returncode}, errors {errors}, {done.stderr.strip()[-300:]!r}")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("what", choices=["prefix", "package"])
    p.add_argument("--build", required=True)
    p.add_argument("--source", required=True)
    p.add_argument("--cmake", required=True)
    p.add_argument("--cpack")
    p.add_argument("--commands", required=True, type=lambda text: text.split(";"))
    o = p.parse_args()
    o.build = os.path.abspath(o.build)
    f = Failures(f"install {o.what}")
    (check_prefix if o.what == "prefix" else check_package)(f, o)
    f.finish()


if __name__ == "__main__":
    sys.exit(main())
