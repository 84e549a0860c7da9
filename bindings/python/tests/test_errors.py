# SPDX-License-Identifier: MIT
"""Failures: paths that are no disc, damaged information files, streams
that fail, misuse of a disc, and a library of the wrong version."""

from __future__ import annotations

import errno
import io
import logging
import os
import random
import struct
import subprocess
import sys
import unittest
from pathlib import Path

from support import PACKAGE_ROOT, SAMPLE_ISO, TempDir, damage

import zurudovoru
from zurudovoru import Damaged, DiscNotFound, Domain, Error, NotADisc, Status
from zurudovoru import _native


class OpeningWhatIsNoDisc(unittest.TestCase):
    def test_missing_path(self):
        missing = str(TempDir(self).path / "nothing-here.iso")
        with self.assertRaises(DiscNotFound) as cm:
            zurudovoru.open(missing)
        e = cm.exception
        # Both families catch it: the package's and the language's own.
        self.assertIsInstance(e, FileNotFoundError)
        self.assertIsInstance(e, Error)
        self.assertEqual((e.errno, e.filename, e.path), (errno.ENOENT, missing, missing))
        self.assertIsNone(e.status)
        self.assertIn("nothing-here.iso", str(e))

    def test_files_and_folders_without_a_disc(self):
        tmp = TempDir(self)
        cases = {
            "text file": tmp.path / "notes.txt",
            "empty file": tmp.path / "empty.iso",
            "random image": tmp.path / "noise.iso",
            "empty folder": tmp.path / "folder",
        }
        cases["text file"].write_text("not a disc\n" * 400)
        cases["empty file"].write_bytes(b"")
        cases["random image"].write_bytes(os.urandom(300 * 2048))
        cases["empty folder"].mkdir()
        for name, path in cases.items():
            with self.subTest(name):
                with self.assertRaises(NotADisc) as cm:
                    zurudovoru.open(path)
                self.assertEqual(cm.exception.status, Status.NOT_A_DVD)
                self.assertIn("no DVD-Video or DVD-Audio", cm.exception.reason)
                self.assertEqual(cm.exception.path, str(path))

    def test_path_the_library_cannot_open(self):
        fifo = TempDir(self).path / "pipe"
        os.mkfifo(fifo)
        with self.assertRaises(NotADisc) as cm:
            zurudovoru.open(fifo)
        # The reason is the library's own message, formatted from its log.
        self.assertEqual(cm.exception.reason, f"Could not open {fifo}")
        self.assertIsNone(cm.exception.status)

    def test_what_the_user_may_not_read(self):
        # Run as "nobody" when the tests run as root, who may read anything.
        tmp = TempDir(self)
        os.chmod(tmp.path, 0o755)
        image = tmp.path / "locked.iso"
        image.write_bytes(SAMPLE_ISO.read_bytes())
        tree = tmp.sample_tree()
        os.chmod(image, 0)
        os.chmod(tree / "VIDEO_TS", 0)
        self.addCleanup(os.chmod, tree / "VIDEO_TS", 0o755)
        for path, shown in ((image, image), (tree, tree)):
            with self.subTest(str(path)):
                # Only the effective user matters to the checks: root takes
                # it back at once.
                root = os.geteuid() == 0
                if root:
                    os.seteuid(65534)
                try:
                    with self.assertRaises(zurudovoru.DiscNotReadable) as cm:
                        zurudovoru.open(path)
                finally:
                    if root:
                        os.seteuid(0)
                e = cm.exception
                self.assertIsInstance(e, PermissionError)
                self.assertIsInstance(e, Error)
                self.assertEqual((e.errno, e.filename, e.reason),
                                 (errno.EACCES, str(shown), "Permission denied"))

    def test_stream_of_no_disc(self):
        for name, data in {"empty": b"", "zeros": bytes(400 * 2048)}.items():
            with self.subTest(name):
                with self.assertRaises(NotADisc):
                    zurudovoru.Disc.from_stream(io.BytesIO(data))

    def test_stream_objects_refused(self):
        class NoSeek(io.RawIOBase):
            def readable(self):
                return True

            def seekable(self):
                return False

        with self.assertRaises(ValueError):
            zurudovoru.Disc.from_stream(NoSeek())
        with self.assertRaises(TypeError):
            zurudovoru.Disc.from_stream(b"bytes are no stream")

    def test_stream_whose_reads_fail(self):
        class Failing(io.BytesIO):
            def readinto(self, b):
                raise OSError(errno.EIO, "the network went away")

        with self.assertRaises(Error) as cm:
            zurudovoru.Disc.from_stream(Failing(SAMPLE_ISO.read_bytes()))
        # The stream's own exception is kept as the cause.
        self.assertIsInstance(cm.exception.__cause__, OSError)
        self.assertEqual(cm.exception.__cause__.errno, errno.EIO)

    def test_stream_that_fails_after_the_open(self):
        class Breaks(io.BytesIO):
            broken = False

            def readinto(self, b):
                if self.broken:
                    raise OSError(errno.EIO, "gone")
                return super().readinto(b)

        stream = Breaks(SAMPLE_ISO.read_bytes())
        with zurudovoru.Disc.from_stream(stream) as disc:
            stream.broken = True
            with self.assertRaises(Error):
                disc.read_blocks(1, Domain.TITLE_VOBS, 0, 4)


class DamagedDiscs(unittest.TestCase):
    def test_manager_and_backup_damaged(self):
        root = TempDir(self).sample_tree()
        damage(root / "VIDEO_TS" / "VIDEO_TS.IFO")
        damage(root / "VIDEO_TS" / "VIDEO_TS.BUP")
        with self.assertRaises(Damaged) as cm:
            zurudovoru.open(root)
        self.assertEqual(cm.exception.status, Status.MANAGER_DAMAGED)
        self.assertTrue(cm.exception.reason)

    def test_title_set_read_from_its_backup(self):
        root = TempDir(self).sample_tree()
        damage(root / "VIDEO_TS" / "VTS_01_0.IFO")
        with zurudovoru.open(root) as disc:
            self.assertEqual(disc.warnings, ["VTS_01_0.IFO: damaged, read from VTS_01_0.BUP"])
            self.assertEqual([ts.state for ts in disc.title_sets], ["read from backup"])
            self.assertEqual(disc.titles[0].duration_ms, 5000)

    def test_title_set_missing(self):
        root = TempDir(self).sample_tree(leave_out=("VTS_01_0.IFO", "VTS_01_0.BUP"))
        with zurudovoru.open(root) as disc:
            self.assertEqual([ts.state for ts in disc.title_sets], ["missing"])
            self.assertTrue(disc.warnings)
            self.assertIsNone(disc.main_title)

    def test_titles_that_cannot_be_read_raise(self):
        tmp = TempDir(self)
        missing = tmp.sample_tree(leave_out=("VTS_01_0.IFO", "VTS_01_0.BUP"))
        cases = {"title set missing": (missing, Error, Status.TITLE_SET_MISSING,
                                       "information files are not on the disc")}
        damaged = TempDir(self).sample_tree()
        damage(damaged / "VIDEO_TS" / "VTS_01_0.IFO")
        damage(damaged / "VIDEO_TS" / "VTS_01_0.BUP")
        cases["title set damaged"] = (damaged, Damaged, Status.TITLE_SET_DAMAGED, "both damaged")
        for name, (root, kind, status, reason) in cases.items():
            with self.subTest(name), zurudovoru.open(root) as disc:
                with self.assertRaises(kind) as cm:
                    disc.title_blocks(1)
                self.assertEqual(cm.exception.status, status)
                self.assertIn(reason, cm.exception.reason)


class HostileImages(unittest.TestCase):
    def test_mutated_information_files(self):
        """Bytes of the sample's IFOs overwritten at random (a fixed seed):
        whatever the library makes of them, the package gives records or an
        Error, never another exception."""
        image = SAMPLE_ISO.read_bytes()
        ifo_blocks = [(278, 284), (312, 318)]  # VIDEO_TS.IFO, VTS_01_0.IFO
        rng = random.Random(1234)
        for _ in range(300):
            data = bytearray(image)
            for _ in range(rng.randint(1, 40)):
                first, end = rng.choice(ifo_blocks)
                pos = rng.randrange(first * 2048, end * 2048)
                data[pos] = rng.randrange(256)
            try:
                with zurudovoru.Disc.from_stream(io.BytesIO(bytes(data))) as disc:
                    for t in disc.titles:
                        for c in t.chapters:
                            self.assertLessEqual(len(c.cells), len(t.cells))
                    disc.warnings, disc.volume, disc.as_dict(), disc.audio_titles
            except Error:
                pass


def failing_checks(root: Path, records: int) -> None:
    """Appends ``records`` empty entries to the cell address table of the
    sample tree's title set (its IFO and BUP): each fails three field checks
    (no object, no cell, an empty extent) and names no cell a title plays."""
    for name in ("VTS_01_0.IFO", "VTS_01_0.BUP"):
        path = root / "VIDEO_TS" / name
        data = bytearray(path.read_bytes())
        table = struct.unpack(">I", data[0xE0:0xE4])[0] * 2048  # vts_c_adt
        entries = (struct.unpack(">I", data[table + 4:table + 8])[0] + 1 - 8) // 12
        data[table + 4:table + 8] = struct.pack(">I", 8 + 12 * (entries + records) - 1)
        start = table + 8 + 12 * entries
        data[start:start + 12 * records] = bytes(12 * records)
        path.write_bytes(data)


class Logging(unittest.TestCase):
    """What a user sees under logging.basicConfig(): what is wrong, once, in
    words; the library's own lines only at DEBUG."""

    def records(self, root: Path) -> tuple[list[logging.LogRecord], list[str]]:
        seen: list[logging.LogRecord] = []
        handler = logging.Handler(logging.DEBUG)
        handler.emit = seen.append  # type: ignore[method-assign]
        top = logging.getLogger("zurudovoru")
        top.addHandler(handler)
        top.setLevel(logging.DEBUG)
        try:
            with zurudovoru.open(root) as disc:
                warnings = disc.warnings
        finally:
            top.removeHandler(handler)
            top.setLevel(logging.NOTSET)
        return seen, warnings

    def test_failed_field_checks_said_once(self):
        root = TempDir(self).sample_tree()
        failing_checks(root, 54)
        seen, warnings = self.records(root)
        checks = [r for r in seen if r.name == "zurudovoru.checks"]
        self.assertEqual(len(checks), 162)
        self.assertTrue(all(r.levelno == logging.DEBUG for r in checks))
        self.assertIn("CHECK_VALUE failed in", checks[0].getMessage())
        summary = ("162 field checks of the information files failed "
                   "(logger zurudovoru.checks lists them at DEBUG)")
        self.assertEqual(warnings, [summary])
        shown = [r.getMessage() for r in seen if r.levelno >= logging.WARNING]
        self.assertEqual(shown, [f"{root}: {summary}"])

    def test_damage_said_once_in_words(self):
        cases = {"damaged": (lambda root: damage(root / "VIDEO_TS" / "VTS_01_0.IFO"),
                             ["VTS_01_0.IFO: damaged, read from VTS_01_0.BUP"]),
                 "missing": (lambda root: (root / "VIDEO_TS" / "VTS_01_0.IFO").unlink(),
                             ["VTS_01_0.IFO: missing, read from VTS_01_0.BUP"])}
        for name, (harm, words) in cases.items():
            with self.subTest(name):
                root = TempDir(self).sample_tree()
                harm(root)
                seen, warnings = self.records(root)
                self.assertEqual(warnings, words)
                shown = [(r.name, r.getMessage()) for r in seen if r.levelno >= logging.WARNING]
                self.assertEqual(shown, [("zurudovoru", f"{root}: {w}") for w in words])
                # The library's own account stays there, for whoever asks.
                self.assertTrue([r for r in seen if r.name == "zurudovoru.library"])

    def test_failed_open_keeps_its_reason(self):
        root = TempDir(self).sample_tree()
        for name in ("VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"):
            (root / "VIDEO_TS" / name).unlink()
        # The exception says why; nothing is shown twice on the way.
        with self.assertNoLogs("zurudovoru", "WARNING"), self.assertRaises(Error) as cm:
            zurudovoru.open(root)
        self.assertIn("no DVD-Video or DVD-Audio information files", str(cm.exception))


class Misuse(unittest.TestCase):
    def test_bad_block_requests(self):
        with zurudovoru.open(SAMPLE_ISO) as disc:
            for args in [(1, Domain.TITLE_VOBS, -1, 1), (1, Domain.TITLE_VOBS, 0, -1),
                         (100, Domain.INFO, 0, 1), (-1, Domain.INFO, 0, 1), (1, 7, 0, 1)]:
                with self.subTest(args=args), self.assertRaises(ValueError):
                    disc.read_blocks(*args)

    def test_no_direct_construction(self):
        with self.assertRaises(TypeError):
            zurudovoru.Disc()


class LibraryVersion(unittest.TestCase):
    def test_package_and_library_agree(self):
        # Raised at import otherwise; and the package's version follows the library's.
        self.assertEqual(zurudovoru.__version__, zurudovoru.library_version())

    def test_version_rule(self):
        made_for = _native.LIBRARY_VERSION_NUMBER
        major = made_for // 1000000
        accepted = [made_for, made_for + 1, major * 1000000 + 999999]
        refused = [made_for - 1, (major + 1) * 1000000, 0]
        for found in accepted:
            with self.subTest(found=found):
                _native.check_version(found, "lib.so")
        for found in refused:
            with self.subTest(found=found), self.assertRaises(_native.LibraryError) as cm:
                _native.check_version(found, "/x/lib.so")
            message = str(cm.exception)
            self.assertIn(_native.version_text(found), message)
            self.assertIn(_native.version_text(made_for), message)
            self.assertIn("/x/lib.so", message)

    def test_import_names_what_it_could_not_load(self):
        tmp = TempDir(self)
        cases = {"missing": str(tmp.path / "libzurudovoru.so.0"), "not a library": __file__}
        for name, path in cases.items():
            with self.subTest(name):
                env = dict(os.environ, ZURUDOVORU_LIBRARY=path, PYTHONPATH=str(PACKAGE_ROOT))
                r = subprocess.run([sys.executable, "-c", "import zurudovoru"], env=env,
                                   capture_output=True, text=True)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn("LibraryError", r.stderr)
                self.assertIn("cannot load libzurudovoru.so.0", r.stderr)


if __name__ == "__main__":
    unittest.main()
