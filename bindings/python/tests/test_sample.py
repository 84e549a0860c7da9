# SPDX-License-Identifier: MIT
"""The bundled sample disc: every fact of tests/data/FACTS.md, through each
way of opening it (image, directory tree, file object, bare read/seek
object, a stream of short reads)."""

from __future__ import annotations

import hashlib
import io
import unittest
from datetime import timedelta
from fractions import Fraction
from typing import Callable

from support import SAMPLE_ISO, SAMPLE_TREE

import zurudovoru
from zurudovoru import Domain, Kind


class ReadSeekOnly:
    """A stream with nothing but read() and seek(): the package must not need
    readinto(), seekable() or anything else."""

    def __init__(self, data: bytes) -> None:
        self._f = io.BytesIO(data)

    def read(self, n: int) -> bytes:
        return self._f.read(n)

    def seek(self, pos: int) -> int:
        return self._f.seek(pos)


class Trickle(io.BytesIO):
    """A stream that gives at most 777 bytes a read, as a pipe or a socket
    may: the library must ask again for the rest of each block."""

    def readinto(self, b) -> int:  # type: ignore[no-untyped-def]
        return super().readinto(memoryview(b)[:777])


def _openers() -> list[tuple[str, Callable[[unittest.TestCase], zurudovoru.Disc]]]:
    def from_file(test: unittest.TestCase) -> zurudovoru.Disc:
        f = open(SAMPLE_ISO, "rb")
        test.addCleanup(f.close)
        return zurudovoru.Disc.from_stream(f)

    return [
        ("image", lambda test: zurudovoru.open(SAMPLE_ISO)),
        ("tree", lambda test: zurudovoru.open(str(SAMPLE_TREE))),
        ("stream", from_file),
        ("read-seek", lambda test: zurudovoru.Disc.from_stream(
            ReadSeekOnly(SAMPLE_ISO.read_bytes()))),
        ("trickle", lambda test: zurudovoru.Disc.from_stream(Trickle(SAMPLE_ISO.read_bytes()))),
    ]


# name: (title set, domain, blocks, md5 of the file)
FILES = {
    "VIDEO_TS.IFO": (0, Domain.INFO, 6, "14cb8712c993f0eaf61254e79f749972"),
    "VIDEO_TS.VOB": (0, Domain.MENU_VOBS, 22, "076170b1a678567a1f42fac5199bc319"),
    "VIDEO_TS.BUP": (0, Domain.INFO_BACKUP, 6, "14cb8712c993f0eaf61254e79f749972"),
    "VTS_01_0.IFO": (1, Domain.INFO, 6, "194c52358b008ed13e23552e0c329061"),
    "VTS_01_1.VOB": (1, Domain.TITLE_VOBS, 696, "f99a42ab45b9a38fc8c55fa766ecd732"),
    "VTS_01_0.BUP": (1, Domain.INFO_BACKUP, 6, "194c52358b008ed13e23552e0c329061"),
}


class SampleDisc(unittest.TestCase):
    def test_identity_and_volume_names(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                self.assertEqual(disc.disc_id, "3747869b4ab56124b14044430e6af1b6")
                self.assertIs(disc.kind, Kind.VIDEO)
                self.assertTrue(disc.has_manager)
                self.assertEqual(disc.warnings, [])
                v = disc.volume
                if name == "tree":  # a directory has no volume descriptors
                    self.assertEqual(v, zurudovoru.Volume())
                    continue
                self.assertEqual(v.iso_volume_id, "ZURU_SAMPLE")
                self.assertEqual(v.iso_volume_set_id, "ZURU SET sample")
                self.assertEqual(v.udf_volume_id, "ZURU_SAMPLE")
                self.assertEqual(v.udf_volume_set_id, "6B2A755100001A2F")

    def test_the_one_title(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                titles = disc.titles
                self.assertEqual(len(titles), 1)
                t = titles[0]
                self.assertEqual((t.number, t.title_set, t.title_in_set, t.angles), (1, 1, 1, 1))
                self.assertEqual(t.duration, timedelta(seconds=5))
                self.assertEqual(t.duration_ms, 5000)
                self.assertEqual(t.frame_rate, Fraction(25))
                self.assertEqual(t.frames, 125)
                self.assertEqual(t.size_bytes, 1425408)  # all of VTS_01_1.VOB
                self.assertEqual(disc.main_title, t)
                self.assertEqual([ts.number for ts in disc.title_sets], [1])
                # Chapters at 0, 1.2 and 3.0 s; the two clips of 3 s and 2 s.
                self.assertEqual([c.start for c in t.chapters],
                                 [timedelta(0), timedelta(seconds=1.2), timedelta(seconds=3)])
                self.assertEqual([c.duration_ms for c in t.chapters], [1200, 1800, 2000])
                self.assertEqual([c.number for c in t.chapters], [1, 2, 3])
                self.assertEqual([c.cells for c in t.chapters], [(cell,) for cell in t.cells])
                # The cells cover the title objects without gap.
                self.assertEqual([(c.first_sector, c.last_sector) for c in t.cells],
                                 [(0, 204), (205, 391), (392, 695)])

    def test_streams(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                t = disc.titles[0]
                v = t.video
                self.assertIsNotNone(v)
                self.assertEqual((v.standard, v.width, v.height, v.aspect, v.mpeg_version),
                                 ("PAL", 720, 576, "4:3", 2))
                self.assertEqual(len(t.audio), 1)
                a = t.audio[0]
                self.assertEqual((a.format, a.channels, a.sample_rate, a.language),
                                 ("AC-3", 1, 48000, "en"))
                self.assertEqual(a.stream_id, 0x80)
                self.assertTrue(a.available)
                self.assertEqual(len(t.subpictures), 1)
                self.assertEqual(t.subpictures[0].language, "en")

    def test_menu_of_the_manager(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                doc = disc.as_dict()
                self.assertEqual(doc["schema"], "zurudovoru-info/2")
                menus = doc["menus"]
                self.assertEqual([m["title_set"] for m in menus], [0])
                self.assertEqual([m["type"] for m in menus[0]["languages"][0]["menus"]], ["title"])

    def test_read_blocks_gives_each_file(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                for name, (title_set, domain, blocks, md5) in FILES.items():
                    data = disc.read_blocks(title_set, domain, 0, blocks)
                    self.assertEqual(len(data), blocks * 2048, name)
                    self.assertEqual(hashlib.md5(data).hexdigest(), md5, name)
                # A video object unit starts with a pack header.
                self.assertEqual(disc.read_blocks(1, Domain.TITLE_VOBS, 0, 1)[:4], b"\0\0\1\xba")

    def test_read_blocks_at_the_end_of_a_file(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                whole = disc.read_blocks(1, Domain.TITLE_VOBS, 0, 696)
                # A count past the end gives what there is, without failing.
                self.assertEqual(disc.read_blocks(1, Domain.TITLE_VOBS, 690, 1 << 30), whole[690 * 2048:])
                self.assertEqual(disc.read_blocks(1, Domain.TITLE_VOBS, 696, 1), b"")
                self.assertEqual(disc.read_blocks(1, Domain.TITLE_VOBS, 10, 0), b"")
                self.assertEqual(disc.read_blocks(1, 3, 5, 2), whole[5 * 2048:7 * 2048])

    def test_a_file_the_disc_lacks(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                # The title set has no menus: there is no VTS_01_0.VOB.
                with self.assertRaises(zurudovoru.Error) as cm:
                    disc.read_blocks(1, Domain.MENU_VOBS, 0, 1)
                self.assertIn("title set 1", cm.exception.reason)
                with self.assertRaises(zurudovoru.Error):
                    disc.read_blocks(2, Domain.INFO, 0, 1)

    def test_title_blocks_in_playback_order(self):
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                # The title plays its three cells in disc order: all of VTS_01_1.VOB.
                with disc.title_blocks(disc.titles[0], blocks_per_read=100) as reader:
                    self.assertEqual(reader.estimated_blocks, 696)
                    chunks = list(reader)
                    self.assertEqual(reader.blocks_read, 696)
                    self.assertEqual(reader.skipped, [])
                self.assertTrue(all(len(c) <= 100 * 2048 for c in chunks))
                data = b"".join(chunks)
                self.assertEqual(hashlib.md5(data).hexdigest(), FILES["VTS_01_1.VOB"][3])
                # Chapters 2 and 3: from cell 2, sector 205, on.
                with disc.title_blocks(1, chapters=(2, 3)) as reader:
                    self.assertEqual(b"".join(reader), data[205 * 2048:])

    def test_title_nav_packs(self):
        # The sample's title has nine video object units; their navigation
        # packs, placed in the title set's objects, are the blocks a full
        # read hands out at those places.
        for name, opener in _openers():
            with self.subTest(opened=name), opener(self) as disc:
                with disc.title_blocks(1) as reader:
                    data = b"".join(reader)
                with disc.title_blocks(1, nav_packs=True) as reader:
                    self.assertEqual(reader.last_run, (0, 0, 0))
                    packs = list(reader.placed())
                    self.assertEqual(reader.blocks_read, 9)
                    self.assertEqual(reader.estimated_blocks, 696)
                self.assertEqual(len(packs), 9)
                self.assertEqual(packs[0][:2], (1, 0))
                blocks = [block for _, block, _ in packs]
                self.assertEqual(blocks, sorted(set(blocks)))
                for title_set, block, pack in packs:
                    self.assertEqual(title_set, 1)
                    self.assertEqual(pack, data[block * 2048:(block + 1) * 2048])
                    # A pack header, a system header, then the PCI packet.
                    self.assertEqual(pack[:4], b"\x00\x00\x01\xba")
                    self.assertEqual(pack[38:42], b"\x00\x00\x01\xbf")
                # Chapters 2 and 3 start at block 205: their packs are the rest.
                with disc.title_blocks(1, chapters=(2, 3), nav_packs=True) as reader:
                    later = [block for _, block, _ in reader.placed()]
                self.assertEqual(later, [b for b in blocks if b >= 205])

    def test_title_blocks_refused(self):
        with zurudovoru.open(SAMPLE_ISO) as disc:
            # Past the last, zero or negative: one exception class for all.
            Status = zurudovoru.Status
            cases = {"no title 2": ((2,), {}, Status.NO_SUCH_TITLE),
                     "no title 0": ((0,), {}, Status.NO_SUCH_TITLE),
                     "no title -1": ((-1,), {}, Status.NO_SUCH_TITLE),
                     "no angle 2": ((1,), {"angle": 2}, Status.NO_SUCH_ANGLE),
                     "no angle 0": ((1,), {"angle": 0}, Status.NO_SUCH_ANGLE),
                     "no angle -1": ((1,), {"angle": -1}, Status.NO_SUCH_ANGLE),
                     "no chapter 4": ((1,), {"chapters": (2, 4)}, Status.NO_SUCH_CHAPTER),
                     "no chapter 0": ((1,), {"chapters": (0, 2)}, Status.NO_SUCH_CHAPTER),
                     "chapters reversed": ((1,), {"chapters": (3, 1)}, Status.NO_SUCH_CHAPTER)}
            for name, (args, kwargs, status) in cases.items():
                with self.subTest(name), self.assertRaises(zurudovoru.NoSuchItem) as cm:
                    disc.title_blocks(*args, **kwargs)
                self.assertEqual(cm.exception.status, status)
                self.assertIsInstance(cm.exception, zurudovoru.Error)
                self.assertIsInstance(cm.exception, LookupError)
            for kwargs in ({"retries": 99}, {"blocks_per_read": 0}):
                with self.subTest(**kwargs), self.assertRaises(ValueError):
                    disc.title_blocks(1, **kwargs)
            # A reader left open is closed with its disc.
            reader = disc.title_blocks(1)
            reader.read(1)
        with self.assertRaises(ValueError):
            reader.read()
        reader.close()

    def test_records_outlive_the_disc(self):
        with zurudovoru.open(SAMPLE_ISO) as disc:
            titles = disc.titles
            again = disc.titles
        self.assertEqual(titles, again)
        self.assertEqual(titles[0].chapters[2].duration, timedelta(seconds=2))
        self.assertTrue(disc.closed)
        with self.assertRaises(ValueError):
            disc.titles
        with self.assertRaises(ValueError):
            disc.read_blocks(1, Domain.TITLE_VOBS, 0, 1)
        disc.close()  # a second close does nothing


if __name__ == "__main__":
    unittest.main()
