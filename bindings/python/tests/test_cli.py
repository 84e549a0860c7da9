# SPDX-License-Identifier: MIT
"""python3 -m zurudovoru info, and the example of docs/python.md run as the
page shows it."""

from __future__ import annotations

import json
import os
import re
import subprocess
import sys
import unittest

from support import PACKAGE_ROOT, REPO, SAMPLE_ISO, SAMPLE_TREE, TempDir, builder_discs

SAMPLE_OVERVIEW = """\
disc: {path}
opened as: {mode}, DVD-Video
ISO 9660 volume: {iso}
UDF volume: {udf}
disc id: 3747869b4ab56124b14044430e6af1b6
title sets: 1
titles: 1, main title: 1 (the title the disc plays first)
  title 1: 0:00:05.000, 3 chapters, 1 angle, title set 1, 1.4 MB, PAL 720x576 4:3  [main title]
    audio: en AC-3 1ch 48 kHz
    subpictures: en [unavailable]
menus:
  manager: en: title 0:00:01.000
"""


def run(*args: str) -> subprocess.CompletedProcess:
    env = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    return subprocess.run([sys.executable, *args], env=env, capture_output=True, text=True,
                          cwd=REPO)


class InfoCommand(unittest.TestCase):
    def test_overview(self):
        cases = {
            "image": (SAMPLE_ISO, "image", '"ZURU_SAMPLE", volume set: "ZURU SET sample"',
                      '"ZURU_SAMPLE", volume set: "6B2A755100001A2F"'),
            "tree": (SAMPLE_TREE, "directory tree", "-, volume set: -", "-, volume set: -"),
        }
        for name, (path, mode, iso, udf) in cases.items():
            with self.subTest(name):
                r = run("-m", "zurudovoru", "info", str(path))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, SAMPLE_OVERVIEW.format(path=path, mode=mode, iso=iso,
                                                                  udf=udf))
                self.assertEqual(r.stderr, "")

    def test_json(self):
        r = run("-m", "zurudovoru", "info", str(SAMPLE_ISO), "--json")
        self.assertEqual(r.returncode, 0, r.stderr)
        doc = json.loads(r.stdout)
        self.assertEqual(list(doc)[:6], ["schema", "path", "mode", "iso9660", "udf", "disc_id"])
        self.assertEqual(list(doc)[-1], "file_system")
        self.assertEqual(doc["file_system"], "udf")
        self.assertEqual(doc["schema"], "zurudovoru-info/2")
        self.assertEqual((doc["path"], doc["mode"]), (str(SAMPLE_ISO), "image"))
        self.assertEqual(doc["iso9660"], {"volume_id": "ZURU_SAMPLE",
                                          "volume_set_id": "ZURU SET sample"})
        self.assertEqual(doc["udf"]["volume_set_id"], "6B2A755100001A2F")
        self.assertEqual([t["duration_ms"] for t in doc["titles"]], [5000])
        self.assertTrue(r.stdout.isascii())

    def test_failures(self):
        missing = str(TempDir(self).path / "gone.iso")
        r = run("-m", "zurudovoru", "info", missing)
        self.assertEqual((r.returncode, r.stdout), (1, ""))
        self.assertEqual(r.stderr, f"zurudovoru: {missing}: No such file or directory\n")
        r = run("-m", "zurudovoru", "info", __file__)
        self.assertEqual(r.returncode, 1)
        self.assertIn("no DVD-Video or DVD-Audio information files", r.stderr)
        r = run("-m", "zurudovoru", "info")
        self.assertEqual(r.returncode, 2)  # usage

    def test_damage_is_a_warning(self):
        root = TempDir(self).sample_tree()
        with open(root / "VIDEO_TS" / "VTS_01_0.IFO", "r+b") as f:
            f.write(b"\x01" * 12)
        r = run("-m", "zurudovoru", "info", str(root))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "zurudovoru: warning: VTS_01_0.IFO: damaged, read from "
                                   "VTS_01_0.BUP\n")


class SameAsTheInspector(unittest.TestCase):
    """The command mirrors the inspector's info: text, warnings and JSON alike."""

    def test_discs(self):
        inspector = os.environ.get("ZURUDOVORU_INSPECTOR")
        if not inspector:
            self.skipTest("ZURUDOVORU_INSPECTOR is not set (scripts/ci-python.sh sets it)")
        damaged = TempDir(self).sample_tree()
        with open(damaged / "VIDEO_TS" / "VTS_01_0.IFO", "r+b") as f:
            f.write(b"\x01" * 12)
        discs = [SAMPLE_ISO, SAMPLE_TREE, damaged]
        if os.environ.get("ZURUDOVORU_DISC_BUILDER"):
            built = builder_discs(self)
            discs += [built / "feature.iso", built / "audio.iso", built / "hybrid.iso",
                      built / "series.iso", built / "names.iso"]
        for disc in discs:
            for extra in ([], ["--json"]):
                with self.subTest(disc=disc.name, args=extra):
                    ours = run("-m", "zurudovoru", "info", str(disc), *extra)
                    theirs = subprocess.run([inspector, "info", str(disc), *extra],
                                            capture_output=True, text=True, cwd=REPO)
                    self.assertEqual(ours.returncode, 0, ours.stderr)
                    self.assertEqual((ours.stdout, ours.stderr), (theirs.stdout, theirs.stderr))


class DocumentedExample(unittest.TestCase):
    def test_example_prints_what_the_page_shows(self):
        page = (REPO / "docs" / "python.md").read_text()
        code = re.search(r"```python\n(.*?)```", page, re.S).group(1)
        self.assertLessEqual(len(code.splitlines()), 10)
        shown = re.search(r"On the bundled sample.*?:\n\n((?:    .*\n)+)", page).group(1)
        expected = "".join(line[4:] + "\n" for line in shown.splitlines())
        r = run("-c", code, str(SAMPLE_ISO.relative_to(REPO)))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, expected)


if __name__ == "__main__":
    unittest.main()
