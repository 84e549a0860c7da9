# SPDX-License-Identifier: MIT
"""Disc.report(): the inspector's page, the same bytes as the command writes."""

import io
import os
import subprocess
import unittest

import zurudovoru

from support import SAMPLE_ISO


class Report(unittest.TestCase):
    def test_same_page_as_the_inspector(self):
        inspector = os.environ.get("ZURUDOVORU_INSPECTOR")
        if not inspector:
            self.skipTest("ZURUDOVORU_INSPECTOR is not set (scripts/ci-python.sh sets it)")
        with zurudovoru.open(SAMPLE_ISO) as disc:
            page = disc.report()
        theirs = subprocess.run([inspector, "report", str(SAMPLE_ISO)], capture_output=True,
                                check=True)
        self.assertEqual(page.encode("utf-8"), theirs.stdout)
        self.assertTrue(page.startswith("<!DOCTYPE html>\n"))
        self.assertIn('<section id="titles"', page)

    def test_missing_inspector_and_stream_are_refused(self):
        saved = os.environ.get("ZURUDOVORU_INSPECTOR")
        saved_path = os.environ.get("PATH")
        os.environ["ZURUDOVORU_INSPECTOR"] = ""
        os.environ["PATH"] = "/nonexistent"
        try:
            with zurudovoru.open(SAMPLE_ISO) as disc:
                with self.assertRaisesRegex(zurudovoru.Error, "needs the inspector"):
                    disc.report()
        finally:
            os.environ["PATH"] = saved_path or ""
            if saved is None:
                del os.environ["ZURUDOVORU_INSPECTOR"]
            else:
                os.environ["ZURUDOVORU_INSPECTOR"] = saved
        with open(SAMPLE_ISO, "rb") as f:
            with zurudovoru.Disc.from_stream(io.BytesIO(f.read())) as disc:
                with self.assertRaises(ValueError):
                    disc.report()


if __name__ == "__main__":
    unittest.main()
