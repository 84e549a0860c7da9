# SPDX-License-Identifier: MIT
"""Builder discs (angle blocks, NTSC frames, DVD-Audio) and a folder of
title set files without their manager."""

from __future__ import annotations

import unittest
from datetime import timedelta
from fractions import Fraction

from support import TempDir, builder_discs

import zurudovoru
from zurudovoru import Domain, Kind


class NamesDisc(unittest.TestCase):
    """names.iso: a UDF volume set identifier in 16-bit characters."""

    def test_udf_names_beyond_latin1(self):
        with zurudovoru.open(builder_discs(self) / "names.iso") as disc:
            v = disc.volume
        # As the library decodes the d-string, the inspector's names too.
        self.assertEqual(v.udf_volume_id, "SETNAME")
        self.assertEqual(v.udf_volume_set_id, "S\u009b\u00e9\u0414")


class FeatureDisc(unittest.TestCase):
    """feature.iso: title 1 (PAL) with a three-angle block, title 2 (NTSC)
    of three one-minute chapters; see tests/python/python_discs.cpp."""

    def setUp(self):
        self.path = builder_discs(self) / "feature.iso"

    def test_angle_block(self):
        with zurudovoru.open(self.path) as disc:
            t = disc.titles[0]
        self.assertEqual((t.number, t.title_set, t.angles), (1, 1, 3))
        # Of the block only angle 1 plays: 10 + 20 + 10 s, 300 blocks.
        self.assertEqual(t.duration, timedelta(seconds=40))
        self.assertEqual(t.size_bytes, 300 * 2048)
        self.assertEqual([c.block_position for c in t.cells],
                         ["none", "first", "middle", "last", "none"])
        self.assertEqual([c.angle_1 for c in t.cells], [True, True, False, False, True])
        self.assertEqual([c.angle_block for c in t.cells], [False, True, True, True, False])
        self.assertTrue(all(c.seamless_angle for c in t.cells[1:4]))
        chapter = t.chapters[1]
        self.assertEqual(chapter.cells, t.cells[1:4])
        self.assertEqual((chapter.start_ms, chapter.duration_ms, chapter.blocks), (10000, 20000, 100))
        self.assertEqual(t.chapters[2].start, timedelta(seconds=30))

    def test_ntsc_frames_are_exact(self):
        with zurudovoru.open(self.path) as disc:
            t = disc.titles[1]
            main = disc.main_title
        self.assertEqual(t.frame_rate, Fraction(30000, 1001))
        # 1800 frames a minute of time code, at 30000/1001 frames a second.
        self.assertEqual(t.frames, 5400)
        self.assertEqual(t.duration_ms, 180180)
        self.assertEqual(t.duration, timedelta(milliseconds=180180))
        self.assertEqual([c.start_ms for c in t.chapters], [0, 60060, 120120])
        self.assertEqual(main, t)  # the longest title
        self.assertEqual(t.rank, 1)

    def test_stream_gives_the_same_catalogue(self):
        with zurudovoru.open(self.path) as by_path, open(self.path, "rb") as f, \
                zurudovoru.Disc.from_stream(f) as by_stream:
            self.assertEqual(by_stream.titles, by_path.titles)
            self.assertEqual(by_stream.disc_id, by_path.disc_id)
            self.assertEqual(by_stream.volume, by_path.volume)
            self.assertEqual(by_stream.as_dict(), by_path.as_dict())


class AudioDisc(unittest.TestCase):
    def test_titles_and_tracks(self):
        path = builder_discs(self) / "audio.iso"
        with zurudovoru.open(path) as disc:
            self.assertIs(disc.kind, Kind.AUDIO)
            self.assertEqual(disc.titles, [])
            self.assertIsNone(disc.main_title)
            sets = disc.audio_title_sets
            titles = disc.audio_titles
            # Files are read under AUDIO_TS names: set 1's objects are 3 + 2 blocks.
            self.assertEqual(len(disc.read_blocks(1, Domain.TITLE_VOBS, 0, 100)), 5 * 2048)
            self.assertIsNotNone(disc.disc_id)
        self.assertEqual([(s.number, s.audio_format) for s in sets], [(1, "LPCM"), (2, "DTS")])
        with zurudovoru.open(path) as disc:
            # Set 1's first title: track 1 is sectors 0 and 1, track 2 from sector 2.
            objects = disc.read_blocks(1, Domain.TITLE_VOBS, 0, 5)
            with disc.track_blocks(1, 1) as reader:
                self.assertEqual(b"".join(reader), objects[:2 * 2048])
            for title, track, status in ((1, 3, zurudovoru.Status.NO_SUCH_TRACK),
                                         (1, 0, zurudovoru.Status.NO_SUCH_TRACK),
                                         (9, 1, zurudovoru.Status.NO_SUCH_TITLE)):
                with self.subTest(title=title, track=track), \
                        self.assertRaises(zurudovoru.NoSuchItem) as cm:
                    disc.track_blocks(title, track)
                self.assertEqual(cm.exception.status, status)
        self.assertEqual([(t.title_set, t.number, len(t.tracks)) for t in titles],
                         [(1, 1, 2), (1, 2, 1), (2, 1, 3)])
        self.assertEqual([t.duration_ms for t in titles], [4000, 1000, 6000])
        self.assertEqual([tr.start for tr in titles[2].tracks],
                         [timedelta(0), timedelta(seconds=2), timedelta(seconds=4)])


class HybridDisc(unittest.TestCase):
    def test_both_sides(self):
        path = builder_discs(self) / "hybrid.iso"
        with zurudovoru.open(path) as disc:
            self.assertIs(disc.kind, Kind.HYBRID)
            self.assertEqual([t.duration_ms for t in disc.titles], [60000, 60000])
            self.assertEqual([len(t.tracks) for t in disc.audio_titles], [2, 1, 3])
            self.assertEqual(disc.warnings, [])
            # Blocks come from the DVD-Video side.
            self.assertEqual(disc.read_blocks(1, Domain.INFO, 0, 1)[:12], b"DVDVIDEO-VTS")


class SeriesDisc(unittest.TestCase):
    """series.iso: four episodes, their play-all (title 5) and a copy of
    each (titles 6-9)."""

    def test_relations_and_episodes(self):
        with zurudovoru.open(builder_discs(self) / "series.iso") as disc:
            titles = disc.titles
            self.assertEqual(disc.episodes,
                             [zurudovoru.Episodes(title_set=1, titles=(1, 2, 3, 4), play_all=5)])
            main = disc.title("main")
            self.assertEqual(main, disc.main_title)
            self.assertEqual(disc.title(3), titles[2])
            with self.assertRaisesRegex(zurudovoru.NoSuchItem, "no title 10: the disc has 9 titles"):
                disc.title(10)
            with self.assertRaises(TypeError):
                disc.title("first")
        self.assertEqual(main.number, 1)
        self.assertEqual(main.rank_text, "main title: the first episode of an episode disc")
        self.assertEqual(titles[4].play_all_of, (1, 2, 3, 4))
        self.assertEqual(titles[4].rank, 0)
        self.assertEqual([t.episode for t in titles], [1, 2, 3, 4, 0, 0, 0, 0, 0])
        self.assertEqual(titles[1].part_of, (5,))
        self.assertEqual(titles[1].same_as, (7,))
        self.assertEqual(titles[6].same_as, (2,))
        self.assertEqual(titles[0].subset_of, ())

    def test_no_main_title_says_why(self):
        with zurudovoru.open(builder_discs(self) / "audio.iso") as disc:
            with self.assertRaisesRegex(LookupError,
                                        "no main title: the disc has no DVD-Video titles") as caught:
                disc.title("main")
            self.assertIsInstance(caught.exception, zurudovoru.NoSuchItem)
            self.assertEqual(caught.exception.status, zurudovoru.Status.NO_SUCH_TITLE)


class TitleSetsAlone(unittest.TestCase):
    def test_folder_without_manager(self):
        root = TempDir(self).sample_tree(leave_out=("VIDEO_TS.IFO", "VIDEO_TS.BUP",
                                                    "VIDEO_TS.VOB"))
        for path in (root, root / "VIDEO_TS", root / "VIDEO_TS" / "VTS_01_0.IFO"):
            with self.subTest(path=path.name), zurudovoru.open(path) as disc:
                self.assertFalse(disc.has_manager)
                self.assertIs(disc.kind, Kind.VIDEO)
                [t] = disc.titles
                self.assertEqual((t.number, t.title_set, t.duration_ms), (1, 1, 5000))
                self.assertEqual(len(t.chapters), 3)
                self.assertEqual(disc.main_title, t)
                with self.assertRaises(zurudovoru.Error):
                    disc.read_blocks(0, Domain.INFO, 0, 1)


if __name__ == "__main__":
    unittest.main()
