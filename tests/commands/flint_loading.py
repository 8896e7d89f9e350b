#!/usr/bin/env python3
"""When the commands open FLINT's library: only at a dense LU of the exact side. A sparse
model must not load it (loading it resolves thousands of relocations, milliseconds a start),
while a dense random problem must, and still be answered.

The dynamic loader reports every object it loads under LD_DEBUG=files.

    flint_loading.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from command_kit import Failures

# A chain of rows over shared columns, every column boxed: sparse, with a basis to transfer.
CHAIN = """NAME chain
ROWS
 N obj
""" + "".join(f" G r{i}\n" for i in range(8)) + "COLUMNS\n" + "".join(
    f" x{j} r{j} 1 r{(j + 1) % 8} 1\n" for j in range(8)) + "RHS\n" + "".join(
    f" rhs r{i} {1 + i % 3}\n" for i in range(8)) + "BOUNDS\n" + "".join(
    f" UP bnd x{j} 2\n" for j in range(8)) + "ENDATA\n"

PLANARITY = "/usr/share/doc/glpk-utils/examples/planarity.mod"


def loads_flint(build, program, args):
    env = dict(os.environ, LD_DEBUG="files", OMP_NUM_THREADS="1")
    p = subprocess.run([os.path.join(build, program)] + args, capture_output=True, text=True,
                       env=env, timeout=300)
    return p.returncode, p.stdout, "file=libflint" in p.stderr


def main():
    build = sys.argv[1]
    f = Failures("flint_loading")
    with tempfile.TemporaryDirectory() as scratch:
        sparse = [os.path.join(scratch, "chain.mps")]
        with open(sparse[0], "w") as out:
            out.write(CHAIN)
        if shutil.which("glpsol") and os.path.isfile(PLANARITY):
            mps = os.path.join(scratch, "planarity.mps")
            subprocess.run(["glpsol", "--check", "-m", os.path.basename(PLANARITY),
                            "--wfreemps", mps], cwd=os.path.dirname(PLANARITY),
                           capture_output=True, timeout=120)
            if os.path.isfile(mps):
                sparse.append(mps)
        for model in sparse:
            status, out, loaded = loads_flint(build, "lrabench-solve", [model])
            name = os.path.basename(model)
            f.expect_equal(out, "feasible\n", f"lrabench-solve {name}", "answer")
            f.expect(not loaded, f"LD_DEBUG=files lrabench-solve {name}",
                     "loaded FLINT's library for a model whose factorizations are all sparse")
        args = ["--rule", "steepest", "1", "30", "60", "5", "100"]
        status, out, loaded = loads_flint(build, "lrabench-run", args)
        context = "LD_DEBUG=files lrabench-run " + " ".join(args)
        f.expect_equal(status, 0, context, "exit status")
        f.expect(loaded, context, "did not load FLINT's library for a dense random problem")
    f.finish()


if __name__ == "__main__":
    main()
