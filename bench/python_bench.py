#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python package's cost over the C catalogue, on the bundled sample.

Times, in one process and interleaved round by round:

  C         DVDOpen2 + zurudovoru_catalog_open + zurudovoru_catalog_close +
            DVDClose, called straight through ctypes (four foreign calls
            on top of the C work: the baseline);
  Python    with zurudovoru.open(path) as disc: disc.titles
            (the same opens, plus every record of every title copied into
            dataclasses).

and prints the median of each and their ratio (the goal is at most 3).

    ZURUDOVORU_LIBRARY=build-bench/src/libzurudovoru.so.0 bench/python_bench.py
    bench/python_bench.py --disc tests/data/sample --rounds 5 --iterations 200
"""

from __future__ import annotations

import argparse
import ctypes
import statistics
import sys
import time
from pathlib import Path
from typing import Callable

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "bindings" / "python"))

import zurudovoru  # noqa: E402
from zurudovoru import _disc, _native  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--disc", default=str(REPO / "tests" / "data" / "sample.iso"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--iterations", type=int, default=1000)
    args = parser.parse_args()
    lib = _native.lib
    path = args.disc.encode()
    logger = ctypes.byref(_disc._LOGGER)

    def c_catalogue() -> None:
        disc = lib.DVDOpen2(None, logger, path)
        cat = ctypes.c_void_p()
        if lib.zurudovoru_catalog_open(disc, ctypes.byref(cat)) != 0:
            raise SystemExit(f"{args.disc}: the catalogue cannot be built")
        lib.zurudovoru_catalog_close(cat)
        lib.DVDClose(disc)

    def python_titles() -> None:
        with zurudovoru.open(args.disc) as disc:
            disc.titles

    def per_call(fn: Callable[[], None]) -> float:
        start = time.perf_counter()
        for _ in range(args.iterations):
            fn()
        return float(time.perf_counter() - start) / int(args.iterations)

    c_catalogue()  # caches warm
    python_titles()
    c_times: list[float] = []
    py_times: list[float] = []
    for _ in range(args.rounds):
        c_times.append(per_call(c_catalogue))
        py_times.append(per_call(python_titles))
    c, py = statistics.median(c_times), statistics.median(py_times)
    print(f"library: {_native.LIBRARY_PATH}")
    print(f"disc: {args.disc}, {args.rounds} rounds of {args.iterations} calls, medians")
    print(f"C catalogue (baseline)        {c * 1e6:9.1f} us")
    print(f"Python open(...).titles       {py * 1e6:9.1f} us")
    print(f"ratio Python / C              {py / c:9.2f}  (goal <= 3)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
