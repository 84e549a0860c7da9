# SPDX-License-Identifier: MIT
"""The catalogue's records as the package copies them (a column of values
at a time, through the interpreter-lock-holding binding) against the same
records read one field at a time through the library's accessors
(field_by_field.py): every value and every value's type, on the sample, on
builder discs of every kind, on damaged discs and on information files
overwritten at random, where odd values (no frame rate, reserved block
modes, chapters that point at no cell) show."""

from __future__ import annotations

import dataclasses
import io
import random
import unittest
from pathlib import Path
from typing import Any, Callable

import field_by_field
from support import SAMPLE_ISO, SAMPLE_TREE, TempDir, builder_discs, damage

import zurudovoru
from zurudovoru import Error


def assert_same(test: unittest.TestCase, got: Any, want: Any, where: str = "") -> None:
    """Equal values of the same types, all the way down: == alone takes 1
    for True and 1.0 for 1."""
    test.assertIs(type(got), type(want), where)
    if dataclasses.is_dataclass(want):
        for f in dataclasses.fields(want):
            if not f.compare:
                continue  # a link to the disc, not a value (Title._disc)
            assert_same(test, getattr(got, f.name), getattr(want, f.name), f"{where}.{f.name}")
    elif isinstance(want, (list, tuple)):
        test.assertEqual(len(got), len(want), where)
        for i, (g, w) in enumerate(zip(got, want)):
            assert_same(test, g, w, f"{where}[{i}]")
    elif isinstance(want, dict):
        test.assertEqual(list(got), list(want), where)
        for k in want:
            assert_same(test, got[k], want[k], f"{where}[{k!r}]")
    else:
        test.assertEqual(got, want, where)


# What a disc gives, and how the same is read field by field.
_READINGS: list[tuple[str, Callable[[zurudovoru.Disc], Any], Callable[[int], Any]]] = [
    ("titles", lambda d: d.titles, field_by_field.titles),
    ("title_sets", lambda d: d.title_sets, field_by_field.title_sets),
    ("audio_title_sets", lambda d: d.audio_title_sets, field_by_field.audio_title_sets),
    ("audio_titles", lambda d: d.audio_titles, field_by_field.audio_titles),
]


def compare(test: unittest.TestCase, disc: zurudovoru.Disc) -> None:
    for name, fast, slow in _READINGS:
        assert_same(test, fast(disc), slow(disc._live()), name)


def ifo_regions(image: bytes) -> list[tuple[int, int]]:
    """The first blocks of each information file of an image (found by the
    identifier at the start of a block)."""
    regions = []
    for block in range(len(image) // 2048):
        if image[block * 2048:block * 2048 + 9] in (b"DVDVIDEO-", b"DVDAUDIO-"):
            regions.append((block * 2048, min(len(image), (block + 4) * 2048)))
    return regions


class SameRecords(unittest.TestCase):
    def test_sample(self):
        for path in (SAMPLE_ISO, SAMPLE_TREE):
            with self.subTest(path=path.name), zurudovoru.open(path) as disc:
                compare(self, disc)
        with zurudovoru.Disc.from_stream(io.BytesIO(SAMPLE_ISO.read_bytes())) as disc:
            compare(self, disc)

    def test_builder_discs(self):
        folder = builder_discs(self)
        for name in ("feature.iso", "audio.iso", "hybrid.iso", "many.iso", "series.iso"):
            with self.subTest(name), zurudovoru.open(folder / name) as disc:
                compare(self, disc)

    def test_many_cells(self):
        """many.iso: 99 titles of 99 one-cell chapters; each chapter holds its
        own cell (the same object as in the title's cells)."""
        with zurudovoru.open(builder_discs(self) / "many.iso") as disc:
            titles = disc.titles
        self.assertEqual(len(titles), 99)
        for t in titles:
            self.assertEqual((len(t.chapters), len(t.cells)), (99, 99))
            self.assertEqual(t.duration_ms, 99 * 37000)
            for k, (c, cell) in enumerate(zip(t.chapters, t.cells)):
                self.assertIs(c.cells[0], cell)
                self.assertEqual((c.number, cell.chapter, c.start_ms), (k + 1, k + 1, k * 37000))

    def test_damaged_and_partial_discs(self):
        tmp = TempDir(self)

        def tree(name: str, leave_out: tuple[str, ...] = ()) -> Path:
            return tmp.sample_tree(leave_out).rename(tmp.path / name)

        cases = {
            "no manager": tree("a", ("VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB")),
            "set missing": tree("b", ("VTS_01_0.IFO", "VTS_01_0.BUP")),
            "set from backup": tree("c"),
        }
        damage(cases["set from backup"] / "VIDEO_TS" / "VTS_01_0.IFO")
        for name, path in cases.items():
            with self.subTest(name), zurudovoru.open(path) as disc:
                compare(self, disc)

    def test_mutated_information_files(self):
        """Bytes of the information files of the sample and of feature.iso
        overwritten at random (fixed seeds)."""
        images = {"sample": SAMPLE_ISO.read_bytes(),
                  "feature": (builder_discs(self) / "feature.iso").read_bytes()}
        for name, image in images.items():
            regions = ifo_regions(image)
            self.assertGreaterEqual(len(regions), 2, name)
            rng = random.Random(name)
            opened = 0
            for run in range(150):
                data = bytearray(image)
                for _ in range(rng.randint(1, 30)):
                    first, end = rng.choice(regions)
                    data[rng.randrange(first, end)] = rng.randrange(256)
                try:
                    disc = zurudovoru.Disc.from_stream(io.BytesIO(bytes(data)))
                except Error:
                    continue
                opened += 1
                with self.subTest(name, run=run), disc:
                    compare(self, disc)
            self.assertGreater(opened, 50, name)


if __name__ == "__main__":
    unittest.main()
