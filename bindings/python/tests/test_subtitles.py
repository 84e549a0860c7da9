# SPDX-License-Identifier: MIT
"""Title.subtitles: a title's sub-picture units, with their times across a
PTS jump, forced units, the stream choice; see subtitles.iso in
tests/python/python_discs.cpp."""

from __future__ import annotations

import unittest
from datetime import timedelta

from support import SAMPLE_ISO, builder_discs

import zurudovoru


class Subtitles(unittest.TestCase):
    def setUp(self):
        self.path = builder_discs(self) / "subtitles.iso"

    def test_every_unit(self):
        with zurudovoru.open(self.path) as disc:
            title = disc.titles[0]
            self.assertEqual([s.language for s in title.subpictures], ["en", "fr", "de"])
            units = list(title.subtitles())
            self.assertEqual(list(title.subtitles(disc)), units)
        got = [(u.entries, u.stream, u.time_ticks, u.forced) for u in units]
        self.assertEqual(got, [((2,), 1, 18000, True), ((1,), 0, 9000, False),
                               ((1,), 0, 45000, False), ((1,), 0, 99000, False),
                               ((2,), 1, 117000, True)])
        first = units[0]
        self.assertEqual(first.time, timedelta(milliseconds=200))
        self.assertEqual(first.pts, 36000)
        self.assertEqual((first.start_delay, first.stop_delay), (0, 200 * 1024))
        self.assertEqual(first.area, (100, 400, 259, 406))
        self.assertEqual(first.colours, (0, 1, 2, 3))
        self.assertEqual(first.contrasts, (0, 15, 15, 15))
        self.assertIsNone(first.damage)
        self.assertEqual(int.from_bytes(first.data[:2], "big"), len(first.data))

    def test_streams_and_errors(self):
        with zurudovoru.open(self.path) as disc:
            title = disc.titles[0]
            self.assertEqual([u.stream for u in title.subtitles(streams=[2])], [1, 1])
            self.assertEqual(list(title.subtitles(disc, streams=[3])), [])
            with self.assertRaises(ValueError):
                list(title.subtitles(disc, streams=[4]))
            with self.assertRaises(zurudovoru.Error):
                list(title.subtitles(disc, angle=2))
        with self.assertRaises(ValueError):  # the disc is closed
            list(title.subtitles())
        # A disc whose title has no units in its streams.
        with zurudovoru.open(SAMPLE_ISO) as disc:
            self.assertEqual(list(disc.titles[0].subtitles(disc)), [])


if __name__ == "__main__":
    unittest.main()
