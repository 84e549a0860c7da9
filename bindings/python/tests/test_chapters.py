# SPDX-License-Identifier: MIT
"""Chapter files from Python: Title.chapters_text and Disc.chapters_text
call the library, on the sample; the same text as the inspector's
``chapters``; errors for formats, titles and angles the disc lacks, and for
a title whose disc is closed or gone."""

from __future__ import annotations

import gc
import json
import os
import subprocess
import unittest

from support import SAMPLE_ISO

import zurudovoru
from zurudovoru import Error, Status

FORMATS = ("ogm", "matroska", "ffmetadata", "csv", "json", "webvtt")


class ChaptersText(unittest.TestCase):
    def test_formats_of_the_sample(self) -> None:
        with zurudovoru.open(SAMPLE_ISO) as disc:
            title = disc.titles[0]
            self.assertEqual(title.chapters_text(), (
                "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Chapter 01\n"
                "CHAPTER02=00:00:01.200\nCHAPTER02NAME=Chapter 02\n"
                "CHAPTER03=00:00:03.000\nCHAPTER03NAME=Chapter 03\n"))
            self.assertEqual(title.chapters_text("csv"), (
                "number,start_ms,end_ms,name\n1,0,1200,Chapter 01\n2,1200,3000,Chapter 02\n"
                "3,3000,5000,Chapter 03\n"))
            doc = json.loads(title.chapters_text("json"))
            self.assertEqual(doc["schema"], "zurudovoru-chapters/1")
            self.assertEqual(doc["title"], 1)
            # The catalogue's chapters, end to end.
            self.assertEqual([(c["start_ms"], c["end_ms"]) for c in doc["chapters"]],
                             [(c.start_ms, c.start_ms + c.duration_ms) for c in title.chapters])
            for name in FORMATS:
                with self.subTest(format=name):
                    text = title.chapters_text(name, angle=1)
                    self.assertIsInstance(text, str)
                    self.assertEqual(text, disc.chapters_text(1, name))
                    self.assertEqual(text, disc.chapters_text(title, name))

    def test_same_as_the_inspector(self) -> None:
        inspector = os.environ.get("ZURUDOVORU_INSPECTOR")
        if not inspector:
            self.skipTest("ZURUDOVORU_INSPECTOR is not set (scripts/ci-python.sh sets it)")
        with zurudovoru.open(SAMPLE_ISO) as disc:
            title = disc.titles[0]
            for name in FORMATS:
                with self.subTest(format=name):
                    out = subprocess.run([inspector, "chapters", str(SAMPLE_ISO), "--title", "1",
                                          "--format", name], capture_output=True, check=True)
                    self.assertEqual(out.stdout.decode(), title.chapters_text(name))

    def test_errors(self) -> None:
        with zurudovoru.open(SAMPLE_ISO) as disc:
            title = disc.titles[0]
            for bad in ("OGM", "xml", ""):
                with self.subTest(format=bad), self.assertRaisesRegex(ValueError, "one of ogm"):
                    title.chapters_text(bad)
            cases = ((lambda: title.chapters_text(angle=2), Status.NO_SUCH_ANGLE),
                     (lambda: title.chapters_text(angle=2**40), Status.NO_SUCH_ANGLE),
                     (lambda: disc.chapters_text(9), Status.NO_SUCH_TITLE),
                     (lambda: disc.chapters_text(-1), Status.NO_SUCH_TITLE))
            for call, status in cases:
                with self.subTest(status=status), \
                        self.assertRaises(zurudovoru.NoSuchItem) as caught:
                    call()
                self.assertEqual(caught.exception.status, status)
        with self.assertRaisesRegex(ValueError, "closed disc"):
            title.chapters_text()

    def test_title_outliving_its_disc(self) -> None:
        disc = zurudovoru.open(SAMPLE_ISO)
        title = disc.titles[0]
        again = zurudovoru.open(SAMPLE_ISO)
        # The link to the disc is no part of the title's value.
        self.assertEqual(title, again.titles[0])
        self.assertNotIn("_disc=", repr(title))
        del disc
        gc.collect()
        with self.assertRaisesRegex(ValueError, "disc is gone"):
            title.chapters_text()
        self.assertEqual(again.titles[0].chapters_text("webvtt").splitlines()[0], "WEBVTT")
        again.close()


if __name__ == "__main__":
    unittest.main()
