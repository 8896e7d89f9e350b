#!/usr/bin/env python3
"""Differential test of lrabench-solve's SMT-LIB 2 front end against z3 and cvc5.

Scripts come from two places: the hand-written ones of tests/solve/scripts, and scripts
drawn at random from a fixed seed that use every construct of the fragment: push and pop at
depth, =, <, <=, >, >= (chained too), not, and, let, define-fun, named assertions,
decimals, (/ 1 3), (- x), products with the constant on either side, scaled copies of one
term (which share a slack), single-variable bounds, constant atoms, true and false,
formulas whose negation normal form is a conjunction (not over not, or, =>, xor and = of
formulas, with constants that fold), check-sat-assuming, check-sat with nothing asserted and
declarations after a check-sat. Every check-sat and check-sat-assuming of
every script must get the same answer from lrabench-solve --certify (whose certificates are
all checked), from lrabench-solve --engine exact, from z3 and from cvc5. Then every model
of lrabench-solve (get-model after each sat) goes back to z3: asserted at its check-sat,
inside a push and pop, the values must leave the script's assertions sat; and every unsat
core (get-unsat-core after each unsat) too: the script up to that check-sat without the
named assertions outside the core must stay unsat for z3.

    solve_differential.py --solve build/release/lrabench-solve [--scripts N] [--seed S]
"""

import argparse
import glob
import os
import random
import re
import shutil
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from differential import report, run

HERE = os.path.dirname(os.path.abspath(__file__))
HAND_WRITTEN = os.path.join(HERE, "..", "solve", "scripts")
PEERS = {
    "z3": lambda path: ["z3", path],
    "cvc5": lambda path: ["cvc5", "--incremental", "--lang", "smt2", path],
}
ENV = dict(os.environ, OMP_NUM_THREADS="1")


class Script:
    """A random script of the fragment, built command by command."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = ["(set-logic QF_LRA)", "(set-option :produce-models true)"]
        self.vars = []          # visible variables
        self.defs = []          # visible define-fun names
        self.scopes = []        # per push: (vars, defs) before it
        self.counter = 0
        self.names = 0
        self.base_terms = []    # (coefficients) for shared terms

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def declare(self):
        name = self.fresh("x")
        form = self.rng.choice(["(declare-fun {} () Real)", "(declare-const {} Real)"])
        self.lines.append(form.format(name))
        self.vars.append(name)

    def constant(self):
        r = self.rng
        kind = r.randrange(6)
        n = r.randrange(0, 6)
        if kind == 0:
            return str(n)
        if kind == 1:
            return f"(- {n})"
        if kind == 2:
            return f"{n}.{r.choice(['5', '25', '0', '75'])}"
        if kind == 3:
            return f"(/ {n} {r.randrange(1, 4)})"
        if kind == 4:
            return f"(- (/ {n} 3))"
        return "(/ 1 3)"

    def coefficient_times(self, var):
        r = self.rng
        kind = r.randrange(7)
        c = r.randrange(1, 4)
        if kind == 0:
            return var
        if kind == 1:
            return f"(* {c} {var})"
        if kind == 2:
            return f"(* {var} {c})"
        if kind == 3:
            return f"(* (- {c}) {var})"
        if kind == 4:
            return f"(- {var})"
        if kind == 5:
            return f"(* (/ 1 {c}) {var})"
        return f"(* 0.5 {var})"

    def term(self, depth=0):
        r = self.rng
        if not self.vars:
            return self.constant()
        kind = r.randrange(9)
        if kind == 0 or depth > 2:
            return self.constant()
        if kind == 1 and self.defs:
            return r.choice(self.defs)
        if kind == 2 and self.base_terms:
            base = r.choice(self.base_terms)
            if all(v in self.vars for v in base):
                inner = "(+ " + " ".join(self.coefficient_times(v) for v in base) + ")" \
                    if len(base) > 1 else base[0]
                return f"(* {r.choice(['2', '(- 1)', '3', '(/ 1 2)'])} {inner})"
        if kind == 3:
            return f"(- {self.term(depth + 1)} {self.term(depth + 1)})"
        if kind == 4:
            return f"(let ((t{depth} {self.term(depth + 1)})) (+ t{depth} {self.term(depth + 1)}))"
        picks = r.sample(self.vars, min(len(self.vars), r.randrange(1, 4)))
        if len(picks) > 1 and r.random() < 0.5:
            self.base_terms.append(sorted(picks))
        parts = [self.coefficient_times(v) for v in picks]
        if r.random() < 0.3:
            parts.append(self.constant())
        return parts[0] if len(parts) == 1 else "(+ " + " ".join(parts) + ")"

    def inequality(self):
        """One inequality, or its negation: a formula whose negation is one atom."""
        text = f"({self.rng.choice(['<=', '<', '>=', '>'])} {self.term()} {self.term()})"
        return f"(not {text})" if self.rng.random() < 0.3 else text

    def normal_form(self):
        """A formula whose negation normal form is a conjunction, written with not over not,
        or, =>, xor and = of formulas, and constants that fold."""
        r = self.rng
        kind = r.randrange(10)
        if kind == 0:
            return f"(not (not {self.atom()}))"
        if kind == 1:
            return f"(not (or {self.inequality()} {self.inequality()}))"
        if kind == 2:
            return f"(=> {r.choice(['true', '(< 0 1)'])} {self.atom()})"
        if kind == 3:
            return f"(=> {r.choice(['false', '(> 0 1)'])} (or {self.atom()} {self.atom()}))"
        if kind == 4:
            return f"(not (=> {self.atom()} {self.inequality()}))"
        if kind == 5:
            return f"(xor {r.choice(['false', 'true'])} {self.inequality()})"
        if kind == 6:
            return f"(= {self.inequality()} {r.choice(['false', 'true'])})"
        if kind == 7:
            return f"(or false {self.atom()} (and {self.atom()} false))"
        if kind == 8:
            return f"(not (and true {self.inequality()}))"
        return f"(not (xor {self.inequality()} (not true)))"

    def atom(self):
        r = self.rng
        kind = r.randrange(12)
        op = r.choice(["<=", "<", ">=", ">", "=", "<=", ">="])
        if kind == 0:
            return r.choice(["true", "(not false)", "(< 1 2)", "(<= (/ 1 3) 0.33)"])
        if kind == 1:
            return f"(not ({r.choice(['<=', '<', '>=', '>'])} {self.term()} {self.term()}))"
        if kind == 2:
            return f"({r.choice(['<', '<=', '>', '>='])} {self.term()} {self.term()} " \
                   f"{self.term()})"
        if kind == 3:
            return f"(and {self.atom()} {self.atom()})"
        if kind == 4 and self.vars:
            # A bound on one variable, written either way round.
            v = r.choice(self.vars)
            return r.choice([f"({op} {v} {self.constant()})", f"({op} {self.constant()} {v})"])
        if kind == 5:
            return f"(let ((p ({op} {self.term()} {self.term()}))) (and p true))"
        if kind == 6 and r.random() < 0.1:
            return r.choice(["false", "(not true)", "(> 0 1)"])
        if kind == 7:
            return self.normal_form()
        return f"({op} {self.term()} {self.term()})"

    def step(self):
        r = self.rng
        roll = r.random()
        if roll < 0.40:
            formula = self.atom()
            if r.random() < 0.3:
                self.names += 1
                formula = f"(! {formula} :named n{self.names})"
            self.lines.append(f"(assert {formula})")
        elif roll < 0.55:
            levels = r.choice([1, 1, 1, 2])
            if len(self.scopes) + levels <= 5:
                self.lines.append("(push)" if levels == 1 and r.random() < 0.5
                                  else f"(push {levels})")
                for _ in range(levels):
                    self.scopes.append((list(self.vars), list(self.defs)))
        elif roll < 0.65:
            if self.scopes:
                levels = r.randrange(1, len(self.scopes) + 1)
                self.lines.append(f"(pop {levels})")
                for _ in range(levels):
                    self.vars, self.defs = self.scopes.pop()
        elif roll < 0.80:
            self.lines.append("(check-sat)")
        elif roll < 0.85:
            assumptions = [self.inequality() for _ in range(self.rng.randrange(1, 4))]
            self.lines.append(f"(check-sat-assuming ({' '.join(assumptions)}))")
        elif roll < 0.93:
            self.declare()
        else:
            name = self.fresh("d")
            self.lines.append(f"(define-fun {name} () Real {self.term()})")
            self.defs.append(name)

    def text(self, steps):
        # A check before anything is declared or asserted, then a few declarations.
        self.lines.append("(check-sat)")
        for _ in range(self.rng.randrange(2, 5)):
            self.declare()
        for _ in range(steps):
            self.step()
        self.lines += ["(check-sat)", "(exit)"]
        return "\n".join(self.lines) + "\n"


def answers(text):
    return [w for w in text.split() if w in ("sat", "unsat", "unknown")]


ASSUMING = "(check-sat-assuming ("


def is_check(line):
    return line.strip() == "(check-sat)" or line.startswith(ASSUMING)


def assumed(line):
    """The assertions that a check's line adds for its check: none for check-sat."""
    if not line.startswith(ASSUMING):
        return []
    return [f"(assert (and {line[len(ASSUMING):-2]}))"]


MODEL_LINE = re.compile(r"^  \(define-fun (\S+) \(\) Real (.*)\)$", re.M)


def check_models(solve, path, expected, scratch):
    """Failures of lrabench-solve's models at the sat answers of one script, as z3 sees them."""
    shown = os.path.basename(path)
    with open(path) as f:
        lines = f.read().splitlines()
    with_models, k = [], 0
    for line in lines:
        with_models.append(line)
        if is_check(line):
            if k < len(expected) and expected[k] == "sat":
                with_models.append("(get-model)")
            k += 1
    asking = os.path.join(scratch, "models-" + shown)
    with open(asking, "w") as f:
        f.write("\n".join(with_models) + "\n")
    status, out, err = run([solve, asking], ENV)
    if status != 0:
        return [f"FAILURE {shown}: lrabench-solve with get-model exited with {status}: "
                f"{(out + err).strip()[:300]}"], 0
    models = [MODEL_LINE.findall(block) for block in out.split("\n(\n")[1:]]
    checking, k, m, want = [], 0, 0, []
    for line in lines:
        checking.append(line)
        if is_check(line):
            want.append(expected[k] if k < len(expected) else "?")
            if k < len(expected) and expected[k] == "sat" and m < len(models):
                checking.append("(push 1)")
                checking += assumed(line)
                checking += [f"(assert (= {name} {value}))" for name, value in models[m]]
                checking += ["(check-sat)", "(pop 1)"]
                want.append("sat")
                m += 1
            k += 1
    if m != expected.count("sat"):
        return [f"FAILURE {shown}: {m} models for {expected.count('sat')} sat answers"], m
    checked = os.path.join(scratch, "checked-" + shown)
    with open(checked, "w") as f:
        f.write("\n".join(checking) + "\n")
    status, out, err = run(PEERS["z3"](checked))
    if status != 0 or answers(out) != want:
        return [f"FAILURE {shown}: z3 does not accept the models: {(out + err).strip()[:300]}"], m
    return [], m


def core_names(line):
    """The names in a core: its elements that are symbols. A check-sat-assuming's core lists
    the assumptions it uses too, as lists, which the check keeps all of."""
    names, depth, word = set(), 0, ""
    for ch in line.strip()[1:-1] + " ":
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == " " and depth == 0:
            if word:
                names.add(word)
            word = ""
        elif depth == 0:
            word += ch
    return names


NAMED = re.compile(r"^\(assert \(! .* :named (\S+)\)\)$")


def check_cores(solve, path, expected, scratch):
    """Failures of lrabench-solve's unsat cores in one script, as z3 sees them; count."""
    shown = os.path.basename(path)
    with open(path) as f:
        lines = f.read().splitlines()
    asking, k = [], 0
    for line in lines:
        asking.append(line)
        if is_check(line):
            if k < len(expected) and expected[k] == "unsat":
                asking.append("(get-unsat-core)")
            k += 1
    ask_path = os.path.join(scratch, "cores-" + shown)
    with open(ask_path, "w") as f:
        f.write("\n".join(asking) + "\n")
    status, out, err = run([solve, ask_path], ENV)
    if status != 0:
        return [f"FAILURE {shown}: lrabench-solve with get-unsat-core exited with {status}: "
                f"{(out + err).strip()[:300]}"], 0
    out_lines = out.splitlines()
    cores = [core_names(out_lines[i + 1]) for i, line in enumerate(out_lines)
             if line == "unsat" and i + 1 < len(out_lines)]
    failures, k, c = [], 0, 0
    for end, line in enumerate(lines):
        if not is_check(line):
            continue
        if k < len(expected) and expected[k] == "unsat":
            if c >= len(cores):
                return [f"FAILURE {shown}: fewer cores than unsat answers"], c
            core = cores[c]
            c += 1
            kept = [l for l in lines[:end] if not (NAMED.match(l) and NAMED.match(l).group(1)
                                                   not in core)]
            kept = [l for l in kept if not is_check(l) and not l.startswith("(get-")]
            kept += assumed(line) + ["(check-sat)"]
            check_path = os.path.join(scratch, f"core-{c}-" + shown)
            with open(check_path, "w") as f:
                f.write("\n".join(kept) + "\n")
            status, got, err = run(PEERS["z3"](check_path))
            if answers(got) != ["unsat"]:
                failures.append(f"FAILURE {shown}: the core {sorted(core)} of check-sat {k + 1}"
                                f" is not unsat for z3: {(got + err).strip()[:200]}")
        k += 1
    return failures, c


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solve", required=True)
    parser.add_argument("--scripts", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()
    for program in PEERS:
        if shutil.which(program) is None:
            print(f"solve_differential: {program} is not installed (bash scripts/setup.sh)")
            return 1

    start = time.time()
    failures = []
    checks = sat = 0
    with tempfile.TemporaryDirectory(prefix="lrabench-solve-differential-") as scratch, \
            ThreadPoolExecutor(max_workers=options.jobs) as pool:
        paths = sorted(glob.glob(os.path.join(HAND_WRITTEN, "*.smt2")))
        rng = random.Random(options.seed)
        for k in range(options.scripts):
            path = os.path.join(scratch, f"random-{k:04d}.smt2")
            with open(path, "w") as f:
                f.write(Script(rng).text(rng.randrange(5, 40)))
            paths.append(path)
        commands = {
            "lrabench-solve --certify": lambda p: [options.solve, "--certify", p],
            "lrabench-solve --engine exact": lambda p: [options.solve, "--engine", "exact", p],
        }
        commands.update(PEERS)
        jobs = [(path, name, pool.submit(run, command(path), ENV))
                for path in paths for name, command in commands.items()]
        results = {}
        for path, name, job in jobs:
            status, out, err = job.result()
            shown = os.path.basename(path)
            if status != 0:
                failures.append(f"FAILURE {shown}: {name} exited with {status}: "
                                f"{(out + err).strip()[:300]}")
                continue
            results.setdefault(path, {})[name] = answers(out)
        for path, by_name in results.items():
            shown = os.path.basename(path)
            reference = by_name.get("z3")
            if reference is None:
                continue
            checks += len(reference)
            sat += reference.count("sat")
            for name, got in by_name.items():
                if got != reference:
                    first = next((i for i, (a, b) in enumerate(zip(got, reference)) if a != b),
                                 min(len(got), len(reference)))
                    failures.append(f"DISAGREEMENT {shown}: check-sat {first + 1}: {name} "
                                    f"{got[first:first + 1]}, z3 {reference[first:first + 1]} "
                                    f"({len(got)} and {len(reference)} answers)")
        model_jobs = [pool.submit(check_models, options.solve, path, by_name["z3"], scratch)
                      for path, by_name in results.items() if "z3" in by_name]
        core_jobs = [pool.submit(check_cores, options.solve, path, by_name["z3"], scratch)
                     for path, by_name in results.items() if "z3" in by_name]
        models = cores = 0
        for job in model_jobs:
            found, count = job.result()
            failures += found
            models += count
        for job in core_jobs:
            found, count = job.result()
            failures += found
            cores += count
    return report(failures, f"solve differential: {len(paths)} scripts "
                            f"({len(paths) - options.scripts} hand-written), {checks} "
                            f"check-sats ({sat} sat, {checks - sat} unsat) against z3 and cvc5, "
                            f"{models} models and {cores} unsat cores checked by z3, in "
                            f"{time.time() - start:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
