# SPDX-License-Identifier: MIT
"""Shared paths and fixtures of the package's tests.

The tests run against the library named by ZURUDOVORU_LIBRARY (a build
tree's); scripts/ci-python.sh sets it, and ZURUDOVORU_DISC_BUILDER, the
helper program that writes the builder discs (tests/python/python_discs.cpp).
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
PACKAGE_ROOT = REPO / "bindings" / "python"
DATA = REPO / "tests" / "data"
SAMPLE_ISO = DATA / "sample.iso"
SAMPLE_TREE = DATA / "sample"

if str(PACKAGE_ROOT) not in sys.path:
    sys.path.insert(0, str(PACKAGE_ROOT))


class TempDir:
    """A temporary folder removed at the end of a test (addCleanup)."""

    def __init__(self, test: unittest.TestCase) -> None:
        self.path = Path(tempfile.mkdtemp(prefix="zuru-py-"))
        test.addCleanup(shutil.rmtree, self.path, True)

    def sample_tree(self, leave_out: tuple[str, ...] = ()) -> Path:
        """A copy of the sample's directory tree without the named files."""
        root = self.path / "disc"
        shutil.copytree(SAMPLE_TREE, root)
        for name in leave_out:
            (root / "VIDEO_TS" / name).unlink()
        return root


def damage(path: Path) -> None:
    """Overwrites an information file's identifier ("DVDVIDEO-VMG" or
    "DVDVIDEO-VTS" at byte 0), so that it is no longer recognised."""
    with open(path, "r+b") as f:
        f.write(b"NOTADVDFILE!")


_built: dict[str, Path] = {}


def builder_discs(test: unittest.TestCase) -> Path:
    """The folder of the builder discs (feature.iso, audio.iso), written once
    per run; skips the test when the helper program is not given."""
    helper = os.environ.get("ZURUDOVORU_DISC_BUILDER")
    if not helper:
        raise unittest.SkipTest("ZURUDOVORU_DISC_BUILDER is not set (scripts/ci-python.sh sets it)")
    if "dir" not in _built:
        folder = Path(tempfile.mkdtemp(prefix="zuru-py-discs-"))
        import atexit
        atexit.register(shutil.rmtree, folder, True)
        # A sanitizer runtime preloaded into Python is not the helper's own.
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        subprocess.run([helper, str(folder)], check=True, env=env)
        _built["dir"] = folder
    return _built["dir"]
