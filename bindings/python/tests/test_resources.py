# SPDX-License-Identifier: MIT
"""No handle, descriptor or memory is kept once a disc is closed or
dropped."""

from __future__ import annotations

import gc
import io
import os
import unittest

from support import SAMPLE_ISO, SAMPLE_TREE

import zurudovoru
from zurudovoru import Domain, _disc

ROUNDS = 10000


def open_fds() -> int:
    return len(os.listdir("/proc/self/fd"))


def rss_bytes() -> int:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class NoLeaks(unittest.TestCase):
    def cycle(self, opener, rounds: int) -> None:
        for _ in range(rounds):
            with opener() as disc:
                disc.titles
                disc.read_blocks(1, Domain.TITLE_VOBS, 0, 1)
                with disc.title_blocks(1, blocks_per_read=4) as reader:
                    reader.read()

    def test_open_close_many_times(self):
        data = SAMPLE_ISO.read_bytes()
        openers = {
            "image": lambda: zurudovoru.open(SAMPLE_ISO),
            "tree": lambda: zurudovoru.open(SAMPLE_TREE),
            "stream": lambda: zurudovoru.Disc.from_stream(io.BytesIO(data)),
        }
        for name, opener in openers.items():
            with self.subTest(name):
                rounds = ROUNDS if name == "image" else ROUNDS // 10
                self.cycle(opener, rounds // 10)  # the allocator's pools settle
                gc.collect()
                fds, rss = open_fds(), rss_bytes()
                self.cycle(opener, rounds)
                gc.collect()
                self.assertEqual(open_fds(), fds)
                # A catalogue left open costs kilobytes; thousands would show.
                self.assertLess(rss_bytes() - rss, 2 << 20)
                self.assertEqual(_disc._contexts, {})

    def test_dropped_discs_are_closed(self):
        gc.collect()
        fds = open_fds()
        data = SAMPLE_ISO.read_bytes()
        for _ in range(200):
            zurudovoru.open(SAMPLE_TREE).read_blocks(1, Domain.TITLE_VOBS, 0, 1)
            zurudovoru.Disc.from_stream(io.BytesIO(data)).titles
            disc = zurudovoru.open(SAMPLE_ISO)
            disc.title_blocks(1, blocks_per_read=2).read()  # the reader dropped first
            disc.title_blocks(1, blocks_per_read=2)         # this one with its disc
            del disc
        gc.collect()
        self.assertEqual(open_fds(), fds)
        self.assertEqual(_disc._contexts, {})

    def test_failed_opens_keep_nothing(self):
        gc.collect()
        fds = open_fds()
        for _ in range(200):
            for target in ("/nonexistent/disc.iso", __file__):
                with self.assertRaises(zurudovoru.Error):
                    zurudovoru.open(target)
        gc.collect()
        self.assertEqual(open_fds(), fds)
        self.assertEqual(_disc._contexts, {})


if __name__ == "__main__":
    unittest.main()
