# SPDX-License-Identifier: MIT
"""zurudovoru.scan: the discs of a collection, found and read as the
inspector's scan does, record for record, on one thread or several."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import unittest

from support import SAMPLE_TREE, TempDir, builder_discs

import zurudovoru


def collection(test: unittest.TestCase) -> str:
    """a/film.bin (an image under a neutral name), a/b/audio.iso, a/short.iso
    (an image cut short: it fails), a/notes.txt (no disc), tree/ (a folder
    disc, not entered) and copy.iso (the film again)."""
    discs = builder_discs(test)
    root = TempDir(test).path
    (root / "a" / "b").mkdir(parents=True)
    shutil.copy(discs / "feature.iso", root / "a" / "film.bin")
    shutil.copy(discs / "audio.iso", root / "a" / "b" / "audio.iso")
    shutil.copy(discs / "feature.iso", root / "copy.iso")
    (root / "a" / "short.iso").write_bytes((discs / "hybrid.iso").read_bytes()[:40000])
    (root / "a" / "notes.txt").write_text("not a disc\n")
    shutil.copytree(SAMPLE_TREE, root / "tree")
    return str(root)


def comparable(records: list[dict]) -> list[dict]:
    """Records with the error reduced to whether there is one: each side
    words its own."""
    return [dict(r, error=r["error"] is not None) for r in records]


class Scan(unittest.TestCase):
    def test_records(self):
        root = collection(self)
        missing = os.path.join(root, "gone.iso")
        records = list(zurudovoru.scan([root, missing], workers=2))
        self.assertEqual([r["path"] for r in records],
                         [os.path.join(root, p) for p in
                          ("a/b/audio.iso", "a/film.bin", "a/short.iso", "copy.iso", "tree",
                           "gone.iso")])
        audio, film, short, copy, tree, gone = records
        self.assertEqual(film["disc_id"], copy["disc_id"])
        self.assertEqual((film["kind"], film["titles"]), ("dvd-video", 2))
        self.assertEqual(film["main_title"], {"number": 2, "duration_ms": 180180, "chapters": 3,
                                              "audio_languages": ["en"],
                                              "subtitle_languages": ["en"]})
        self.assertEqual((audio["kind"], audio["audio_titles"], audio["main_title"]),
                         ("dvd-audio", 3, None))
        self.assertEqual(tree["disc_id"], "3747869b4ab56124b14044430e6af1b6")
        self.assertIsNone(tree["iso9660"])
        self.assertEqual(film["size"], os.path.getsize(os.path.join(root, "a", "film.bin")))
        for failed in (short, gone):
            self.assertIsNone(failed["disc_id"])
            self.assertIsInstance(failed["error"], str)
        self.assertIsNone(gone["size"])
        # One worker or four: the same records.
        self.assertEqual(list(zurudovoru.scan(root, workers=1)), records[:-1])
        with self.assertRaises(ValueError):
            list(zurudovoru.scan(root, workers=0))

    def test_same_as_the_inspector(self):
        inspector = os.environ.get("ZURUDOVORU_INSPECTOR")
        if not inspector:
            self.skipTest("ZURUDOVORU_INSPECTOR is not set (scripts/ci-python.sh sets it)")
        root = collection(self)
        missing = os.path.join(root, "gone.iso")
        out = subprocess.run([inspector, "scan", root, missing, "--jobs", "2"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        theirs = [json.loads(line) for line in out.splitlines()]
        ours = list(zurudovoru.scan([root, missing], workers=3))
        self.assertEqual(comparable(ours), comparable(theirs))


if __name__ == "__main__":
    unittest.main()
