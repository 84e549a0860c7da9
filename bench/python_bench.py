#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python package's cost over the C catalogue, on the bundled sample and
on a disc of many records.

Times, in one process and interleaved round by round (each round measures
every disc, C then Python):

  C         DVDOpen2 + zurudovoru_catalog_open + zurudovoru_catalog_close +
            DVDClose, called straight through ctypes (four foreign calls
            on top of the C work: the baseline);
  Python    with zurudovoru.open(path) as disc: disc.titles
            (the same opens, plus every record of every title copied into
            dataclasses).

and prints, for each disc, the median of each and their ratio (the goal is
at most 3). The discs are the sample image and, when the builder program
of the package's tests is given (ZURUDOVORU_DISC_BUILDER or --builder,
tests/python/python_discs.cpp), its many.iso: 99 titles of 99 chapters,
9801 cells, where the cost per record shows.

    ZURUDOVORU_LIBRARY=build/src/libzurudovoru.so.0 \\
    ZURUDOVORU_DISC_BUILDER=build/tests/python_discs bench/python_bench.py
    bench/python_bench.py --disc tests/data/sample --rounds 5 --iterations 200
"""

from __future__ import annotations

import argparse
import ctypes
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "bindings" / "python"))

import zurudovoru  # noqa: E402
from zurudovoru import _disc, _native  # noqa: E402


def per_call(fn: Callable[[], None], iterations: int) -> float:
    start = time.perf_counter()
    for _ in range(iterations):
        fn()
    return float(time.perf_counter() - start) / iterations


class Subject:
    """One disc: the two ways of reading it and the times measured."""

    def __init__(self, path: str, label: str) -> None:
        self.label = label
        self.c_times: list[float] = []
        self.py_times: list[float] = []
        self.c_iterations = self.py_iterations = 1
        encoded = path.encode()
        logger = ctypes.byref(_disc._LOGGER)
        lib = _native.lib

        def c_catalogue() -> None:
            disc = lib.DVDOpen2(None, logger, encoded)
            cat = ctypes.c_void_p()
            if lib.zurudovoru_catalog_open(disc, ctypes.byref(cat)) != 0:
                raise SystemExit(f"{path}: the catalogue cannot be built")
            lib.zurudovoru_catalog_close(cat)
            lib.DVDClose(disc)

        def python_titles() -> None:
            with zurudovoru.open(path) as disc:
                disc.titles

        self.c_catalogue = c_catalogue
        self.python_titles = python_titles

    def round(self) -> None:
        self.c_times.append(per_call(self.c_catalogue, self.c_iterations))
        self.py_times.append(per_call(self.python_titles, self.py_iterations))


def many_cells_disc(builder: str, folder: str) -> str:
    # A sanitizer runtime preloaded into Python is not the helper's own.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    subprocess.run([builder, folder], check=True, env=env)
    return os.path.join(folder, "many.iso")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--disc", action="append",
                        help="a disc to measure (repeatable; default: the sample image and, "
                             "with the builder, many.iso)")
    parser.add_argument("--builder", default=os.environ.get("ZURUDOVORU_DISC_BUILDER"),
                        help="the program that writes the package's builder discs")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--iterations", type=int, default=1000,
                        help="calls per measurement on the first disc; the others get as many "
                             "as take about the same time (at least one)")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="zuru-py-bench-")
    try:
        if args.disc:
            subjects = [Subject(d, d) for d in args.disc]
        else:
            subjects = [Subject(str(REPO / "tests" / "data" / "sample.iso"), "sample.iso")]
            if args.builder:
                subjects.append(Subject(many_cells_disc(args.builder, folder),
                                        "many.iso (99 titles x 99 chapters)"))
        # Caches warm. The first disc's Python time sets how long a
        # measurement lasts; the other counts follow from it.
        budget = 0.0
        for s in subjects:
            c_took = time.perf_counter()
            s.c_catalogue()
            py_took = time.perf_counter()
            s.python_titles()
            py_took, c_took = time.perf_counter() - py_took, py_took - c_took
            if not budget:
                budget = py_took * args.iterations
            s.c_iterations = max(1, math.ceil(budget / c_took))
            s.py_iterations = max(1, math.ceil(budget / py_took))
        subjects[0].py_iterations = args.iterations
        for _ in range(args.rounds):
            for s in subjects:
                s.round()
    finally:
        shutil.rmtree(folder, True)
    print(f"library: {_native.LIBRARY_PATH}")
    print(f"{args.rounds} rounds, each disc in turn, medians")
    for s in subjects:
        c, py = statistics.median(s.c_times), statistics.median(s.py_times)
        print(f"disc: {s.label} ({s.c_iterations} and {s.py_iterations} calls a measurement)")
        print(f"  C catalogue (baseline)      {c * 1e6:11.1f} us")
        print(f"  Python open(...).titles     {py * 1e6:11.1f} us")
        print(f"  ratio Python / C            {py / c:11.2f}  (goal <= 3)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
