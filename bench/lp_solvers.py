"""The LP solvers that answer lrabench's problems from the MPS files of lrabench-export
(--format mps): how each is run on one file and how its answer is read.

An MPS file holds the constraints of blocks 1 to K of one problem, reduced to an LP (see
lrabench-export --help): maximise t_margin, written as minimising obj = -t_margin. The
constraints are satisfiable iff the LP is feasible and its minimum of obj is below 0.

Every solver writes its result to a file of its own, named by the caller:

- esolver (QSopt_ex) -O FILE: "status = OPTIMAL" or "status = INFEASIBLE" on the first
  line, then "Value = -4/11", the objective as an exact rational. Its answer is exact.
- glpsol -w FILE: "c Status:     OPTIMAL" or "INFEASIBLE (FINAL)" and "c Objective:  obj =
  -0.3636363636 (MINimum)", the objective in ten digits of a double (with --exact or
  --xcheck converted from the exact optimum, so its sign is exact). --exact solves in rational arithmetic;
  --xcheck solves in floating point, then checks and repairs the final basis in rational
  arithmetic. The presolver is switched off: it decides some problems in floating point
  alone, and then leaves no solution in the file. glpsol-float (the same without
  --xcheck) is there for reference only: its answer is not exact.
"""

import re
from fractions import Fraction

# name: (label, answer is exact, argv for one MPS file and the solver's result file)
SOLVERS = {
    "esolver": ("esolver", True, lambda mps, out: ["esolver", "-O", out, mps]),
    "glpsol-exact": ("glpsol --exact", True,
                     lambda mps, out: ["glpsol", "--exact", mps, "-w", out]),
    "glpsol-xcheck": ("glpsol --xcheck", True,
                      lambda mps, out: ["glpsol", "--xcheck", "--nopresol", mps, "-w", out]),
    "glpsol-float": ("glpsol (float, not exact)", False,
                     lambda mps, out: ["glpsol", "--nopresol", mps, "-w", out]),
}

ESOLVER_STATUS = re.compile(r"^status = (\w+)", re.M)
ESOLVER_VALUE = re.compile(r"^\s*Value = (\S+)", re.M)
GLPSOL_STATUS = re.compile(r"^c Status:\s+(.+?)\s*$", re.M)
GLPSOL_VALUE = re.compile(r"^c Objective:\s+obj = (\S+)", re.M)


def command(solver, mps, out):
    """The command line that solves the file mps and writes the result file out."""
    return SOLVERS[solver][2](mps, out)


def read_result(solver, text):
    """(status, objective) from the text of a result file: status "optimal" or
    "infeasible" (None for anything else, with the solver's word as the objective), the
    objective a Fraction when optimal."""
    if solver == "esolver":
        status, value = ESOLVER_STATUS.search(text), ESOLVER_VALUE.search(text)
        word = status.group(1) if status else None
        kinds = {"OPTIMAL": "optimal", "INFEASIBLE": "infeasible"}
    else:
        status, value = GLPSOL_STATUS.search(text), GLPSOL_VALUE.search(text)
        word = status.group(1) if status else None
        kinds = {"OPTIMAL": "optimal", "INFEASIBLE (FINAL)": "infeasible"}
    kind = kinds.get(word)
    if kind is None:
        return None, word or "no status"
    if kind == "infeasible":
        return kind, None
    if value is None:
        return None, "no objective"
    try:
        return kind, Fraction(value.group(1))
    except (ValueError, ZeroDivisionError):
        return None, "objective %r" % value.group(1)


def answer(status, objective):
    """lrabench's answer for a solved LP: True, False, or None when the solver gave none."""
    if status == "infeasible":
        return False
    if status == "optimal":
        return objective < 0
    return None
