# SPDX-License-Identifier: MIT
"""The disc: opening by path or from a Python file object, its catalogue,
its volume names and raw block reads."""

from __future__ import annotations

import ctypes
import errno
import itertools
import json
import logging
import os
import shutil
import subprocess
import threading
import weakref
from ctypes import (byref, c_char, c_void_p, create_string_buffer, memmove, string_at)
from typing import Any, Callable, Optional, Protocol, Union, cast

from . import _catalog
from ._errors import (DiscNotFound, DiscNotReadable, Error, NoSuchItem, NotADisc, Status,
                      call_error, from_status)
from ._native import (CHAPTERS_WRITE_FN, LOG_FN, READ_FN, SEEK_FN, LogCallbacks,
                      StreamCallbacks, lib, vsnprintf)
from ._reader import BlockReader, _reason, open_reader
from ._types import AudioTitle, Domain, Episodes, Kind, Title, TitleSet, Volume

log = logging.getLogger("zurudovoru")
log.addHandler(logging.NullHandler())
# Every failed field check of an information file, one line each, at DEBUG:
# a damaged table fails one check per record, hundreds of lines that say
# nothing a user acts on. The disc's warnings say it once, in words.
checks_log = logging.getLogger("zurudovoru.checks")
# The library's other lines: at DEBUG while a disc opens (the catalogue's
# warnings then say in words what they mean: a title set read from its
# backup, a missing file), at their own level afterwards (a failed read).
library_log = logging.getLogger("zurudovoru.library")
_CHECK_FORMATS = (b"CHECK_VALUE failed", b"Zero check failed")

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

# The library's log levels (dvd_log_level_t) as the logging module's.
_LEVELS = {0: logging.INFO, 1: logging.ERROR, 2: logging.WARNING, 3: logging.DEBUG}
_LOG_ERROR = 1


class Stream(Protocol):
    """What Disc.from_stream needs of a file object: ``seek(pos)`` to an
    absolute byte position, and ``read(n)`` (``readinto(buffer)`` is used
    instead when the object has it)."""

    def seek(self, pos: int, /) -> Any: ...

    def read(self, n: int, /) -> bytes: ...


class _Context:
    """What the library's callbacks reach through their private pointer: the
    error messages of an open in progress, and a stream's file object."""

    __slots__ = ("key", "opening", "errors", "fileobj", "readinto", "stream_error", "callbacks",
                 "checks", "checks_at_open")

    def __init__(self, fileobj: Optional[Stream] = None) -> None:
        self.key = next(_keys)
        self.opening = True  # error messages are kept only while opening
        self.errors: list[str] = []
        self.fileobj = fileobj
        self.readinto = getattr(fileobj, "readinto", None)
        self.stream_error: Optional[BaseException] = None
        self.callbacks: Optional[StreamCallbacks] = None
        self.checks = 0  # failed field checks logged so far
        self.checks_at_open = 0


# Private pointers are small integers naming a live context; 0 is never one
# (a stream needs a non-null pointer).
_keys = itertools.count(1)
_contexts: dict[int, _Context] = {}
_contexts_lock = threading.Lock()


def _register(ctx: _Context) -> None:
    with _contexts_lock:
        _contexts[ctx.key] = ctx


def _unregister(ctx: _Context) -> None:
    with _contexts_lock:
        _contexts.pop(ctx.key, None)


@LOG_FN  # type: ignore[misc]
def _log_fn(priv: Optional[int], level: int, fmt: Optional[bytes], args: Optional[int]) -> None:
    try:
        ctx = _contexts.get(priv or 0)
        pylevel = _LEVELS.get(level, logging.INFO)
        target = library_log
        if fmt is not None and fmt.startswith(_CHECK_FORMATS):
            target, pylevel = checks_log, logging.DEBUG
            if ctx is not None:
                ctx.checks += 1
        elif ctx is not None and ctx.opening:
            pylevel = logging.DEBUG
        keep = (ctx is not None and ctx.opening and level == _LOG_ERROR and
                target is library_log)
        if fmt is None or not (keep or target.isEnabledFor(pylevel)):
            return
        buf = create_string_buffer(1024)
        vsnprintf(buf, len(buf), fmt, args)
        message = buf.value.decode("utf-8", "backslashreplace")
        if keep:
            ctx.errors.append(message)  # type: ignore[union-attr]
        target.log(pylevel, "%s", message)
    except BaseException:  # nothing may escape into the library
        pass


@SEEK_FN  # type: ignore[misc]
def _seek_fn(priv: Optional[int], pos: int) -> int:
    ctx = _contexts.get(priv or 0)
    if ctx is None or ctx.fileobj is None:
        return -1
    try:
        ctx.fileobj.seek(pos)
        return 0
    except BaseException as e:
        ctx.stream_error = e
        return -1


@READ_FN  # type: ignore[misc]
def _read_fn(priv: Optional[int], buf: Optional[int], size: int) -> int:
    ctx = _contexts.get(priv or 0)
    if ctx is None or ctx.fileobj is None or not buf or size < 0:
        return -1
    try:
        if ctx.readinto is not None:
            view = memoryview((c_char * size).from_address(buf)).cast("B")
            n = ctx.readinto(view)
            if n is None:  # a non-blocking stream with nothing to give
                return -1
        else:
            data = ctx.fileobj.read(size)
            n = len(data)
            if n > size:
                return -1
            memmove(buf, data, n)
        return int(n) if 0 <= n <= size else -1
    except BaseException as e:
        ctx.stream_error = e
        return -1


# One logger record for every disc: the private pointer tells them apart.
_LOGGER = LogCallbacks(_log_fn)


def _decode_iso(raw: bytes) -> str:
    return raw.split(b"\0", 1)[0].decode("latin-1").rstrip(" ")


# The names of the UDF primary volume descriptor (ZURUDOVORU_UDF_VOLUME_*).
_UDF_VOLUME_ID = 0
_UDF_VOLUME_SET_ID = 1


def _udf_name(disc: Optional[int], which: int) -> Optional[str]:
    """One UDF volume name as the library decodes its d-string (UTF-8)."""
    n = lib.zurudovoru_udf_volume_name(disc, which, None, 0)
    if n < 0:
        return None
    buf = create_string_buffer(n + 1)
    lib.zurudovoru_udf_volume_name(disc, which, buf, len(buf))
    return string_at(buf, n).decode("utf-8", "replace")


class Disc:
    """An opened DVD-Video or DVD-Audio disc and its catalogue.

    Open one with :func:`zurudovoru.open` or :meth:`Disc.from_stream`; use it
    as a context manager or call :meth:`close`. A disc is for one thread at a
    time. The records it returns (titles, chapters, ...) are plain data and
    stay usable after the disc is closed.
    """

    __slots__ = ("_disc", "_cat", "_ctx", "_files", "_readers", "_titles", "_volume", "path",
                 "mode", "__weakref__")
    _disc: Optional[int]
    _cat: Optional[int]
    _ctx: _Context
    _files: dict[tuple[int, int], int]
    _readers: "weakref.WeakValueDictionary[int, BlockReader]"
    _titles: Optional[list[Title]]
    _volume: Optional[Volume]
    path: Optional[str]
    """The path the disc was opened on; None for a stream."""
    mode: str
    """How the disc is read: "image", "tree" (a directory) or "stream"."""

    def __init__(self) -> None:
        raise TypeError("use zurudovoru.open(path) or Disc.from_stream(fileobj)")

    # ---- opening ---------------------------------------------------------

    @classmethod
    def _start(cls, ctx: _Context, path: Optional[str], mode: str) -> "Disc":
        self = object.__new__(cls)
        self._disc = None
        self._cat = None
        self._ctx = ctx
        self._files = {}
        self._readers = weakref.WeakValueDictionary()
        self._titles = None
        self._volume = None
        self.path = path
        self.mode = mode
        return self

    @classmethod
    def open(cls, path: PathLike) -> "Disc":
        """Opens a disc image, a drive, or a directory holding VIDEO_TS or
        AUDIO_TS (an information file stands for its folder). Raises
        DiscNotFound, NotADisc, Damaged or Error."""
        shown = os.fsdecode(os.fspath(path))
        target = os.fsencode(os.fspath(path))
        ctx = _Context()
        self = cls._start(ctx, shown, "image")
        _register(ctx)
        try:
            disc = c_void_p()
            status = lib.zurudovoru_open_path(c_void_p(ctx.key), byref(_LOGGER), target,
                                              byref(disc))
            if status == Status.NO_SUCH_PATH:
                code = ctypes.get_errno()
                reason = os.strerror(code) if code else "cannot be examined"
                if code == errno.ENOENT:
                    raise DiscNotFound(reason, shown)
                if code in (errno.EACCES, errno.EPERM):
                    raise DiscNotReadable(reason, shown, code)
                raise NotADisc(reason, None, shown)
            if status == Status.NOT_A_DISC:
                raise self._fail("; ".join(ctx.errors) or "cannot be opened as a disc")
            if status != Status.OK:
                raise self._fail(_catalog.text(lib.zurudovoru_strerror(status)) or "", status)
            self._disc = disc.value
            self.mode = "tree" if lib.zurudovoru_disc_is_tree(self._disc) else "image"
            self._read_catalog()
        except BaseException:
            self.close()
            raise
        return self

    @classmethod
    def from_stream(cls, fileobj: Stream) -> "Disc":
        """Opens a disc image read from a seekable binary file object (an
        open file, ``io.BytesIO``, an object over a network layer...). Only
        ``seek`` and ``readinto`` (or ``read``) are called; the object must
        stay open until the disc is closed, and is not closed with it."""
        if not hasattr(fileobj, "seek") or not (hasattr(fileobj, "readinto") or
                                                hasattr(fileobj, "read")):
            raise TypeError("from_stream needs a binary file object with seek() and read()")
        seekable = getattr(fileobj, "seekable", None)
        if seekable is not None and not seekable():
            raise ValueError("from_stream needs a seekable file object")
        ctx = _Context(fileobj)
        # The library keeps a pointer to this record until the disc closes.
        callbacks = ctx.callbacks = StreamCallbacks(_seek_fn, _read_fn)
        self = cls._start(ctx, None, "stream")
        _register(ctx)

        def opener(audio: bool) -> Optional[int]:
            fn = lib.DVDOpenStreamAudio if audio else lib.DVDOpenStream2
            return cast(Optional[int], fn(c_void_p(ctx.key), byref(_LOGGER), byref(callbacks)))

        try:
            self._open_catalog(opener)
        except BaseException:
            self.close()
            raise
        return self

    def _fail(self, reason: str, status: Optional[int] = None) -> Error:
        err = from_status(status, reason, self.path) if status is not None else \
            NotADisc(reason, None, self.path)
        if self._ctx.stream_error is not None:
            err.__cause__ = self._ctx.stream_error
        return err

    def _read_catalog(self) -> None:
        cat = c_void_p()
        status = lib.zurudovoru_catalog_open(self._disc, byref(cat))
        if status != Status.OK:
            raise self._fail(_catalog.text(lib.zurudovoru_strerror(status)) or "", status)
        self._cat = cat.value
        self._opened()

    def _opened(self) -> None:
        """The open is over: what the library said on the way was the
        catalogue's to put in words, and its warnings are said once."""
        ctx = self._ctx
        ctx.opening = False
        ctx.errors.clear()
        ctx.checks_at_open = ctx.checks
        where = self.path if self.path is not None else "stream"
        for warning in self.warnings:
            log.warning("%s: %s", where, warning)

    def _open_catalog(self, opener: Callable[[bool], Optional[int]]) -> None:
        ctx = self._ctx
        self._disc = opener(False)
        if not self._disc:
            reason = "; ".join(ctx.errors) or "cannot be opened as a disc"
            raise self._fail(reason)
        cat = c_void_p()
        status = lib.zurudovoru_catalog_open(self._disc, byref(cat))
        if status == Status.OK and lib.zurudovoru_catalog_kind(cat) == 2:
            # An audio-only disc: its files are read under AUDIO_TS names, so
            # it is opened again as DVD-Audio.
            audio = opener(True)
            audio_cat = c_void_p()
            if audio and lib.zurudovoru_catalog_open(audio, byref(audio_cat)) == Status.OK:
                lib.zurudovoru_catalog_close(cat)
                lib.DVDClose(self._disc)
                self._disc, cat = audio, audio_cat
            else:
                lib.DVDClose(audio)
        if status != Status.OK:
            raise self._fail(_catalog.text(lib.zurudovoru_strerror(status)) or "", status)
        self._cat = cat.value
        self._opened()

    # ---- closing ---------------------------------------------------------

    def close(self) -> None:
        """Releases the disc and everything the library holds for it. Closing
        twice does nothing. Block readers still open are closed first."""
        readers = list(self._readers.items())
        self._readers.clear()
        for handle, reader in readers:
            reader._closed_by_disc()
            lib.zurudovoru_reader_close(handle)
        files, self._files = self._files, {}
        for handle in files.values():
            lib.DVDCloseFile(handle)
        if self._cat:
            lib.zurudovoru_catalog_close(self._cat)
            self._cat = None
        if self._disc:
            lib.DVDClose(self._disc)
            self._disc = None
        _unregister(self._ctx)
        self._ctx.fileobj = None
        self._ctx.readinto = None

    def __enter__(self) -> "Disc":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass

    @property
    def closed(self) -> bool:
        return not self._disc

    def _live(self) -> int:
        if not self._disc or self._cat is None:
            raise ValueError("operation on a closed disc")
        return self._cat

    def __repr__(self) -> str:
        where = self.path if self.path is not None else "stream"
        return f"<zurudovoru.Disc {where!r}{' closed' if self.closed else ''}>"

    # ---- the report page -------------------------------------------------

    def report(self) -> str:
        """The disc's report: one self-contained HTML page, as the
        inspector's ``zurudovoru report`` writes it (the page is built in one
        place, the inspector, which is run on the disc's path: the one named
        by the environment variable ZURUDOVORU_INSPECTOR, else ``zurudovoru``
        on PATH). Raises ValueError for a disc opened from a stream and
        Error when the inspector is missing or fails."""
        self._live()
        if self.path is None:
            raise ValueError("report needs a disc opened from a path, not a stream")
        inspector = os.environ.get("ZURUDOVORU_INSPECTOR") or shutil.which("zurudovoru")
        if not inspector:
            raise Error("report needs the inspector zurudovoru on PATH (or ZURUDOVORU_INSPECTOR)")
        done = subprocess.run([inspector, "report", self.path, "-o", "-"], capture_output=True,
                              check=False)
        if done.returncode != 0:
            reason = done.stderr.decode("utf-8", "replace").strip().splitlines()
            raise Error(reason[-1] if reason else
                        f"the inspector failed (exit status {done.returncode})")
        return done.stdout.decode("utf-8")

    # ---- what the disc holds ---------------------------------------------

    @property
    def disc_id(self) -> Optional[str]:
        """The disc identifier, 32 lower-case hexadecimal digits (an MD5
        digest of the information files); None when it cannot be computed."""
        return _catalog.text(lib.zurudovoru_catalog_disc_id(self._live()))

    @property
    def kind(self) -> Kind:
        """DVD-Video, DVD-Audio or a hybrid of both."""
        return Kind(_catalog.text(lib.zurudovoru_kind_name(
            lib.zurudovoru_catalog_kind(self._live()))))

    @property
    def has_manager(self) -> bool:
        """False for a disc of title set files without their manager."""
        return bool(lib.zurudovoru_catalog_has_manager(self._live()))

    def _catalog_warnings(self) -> list[str]:
        """The catalogue's own warnings, as the inspector prints them."""
        cat = self._live()
        return [_catalog.text(lib.zurudovoru_catalog_warning(cat, i)) or ""
                for i in range(lib.zurudovoru_catalog_warning_count(cat))]

    @property
    def warnings(self) -> list[str]:
        """What is damaged or missing, in words; empty for a sound disc."""
        found = self._catalog_warnings()
        failed = self._ctx.checks_at_open
        if failed:
            found.append(f"{failed} field check{'s' if failed != 1 else ''} of the information "
                         "files failed (logger zurudovoru.checks lists them at DEBUG)")
        return found

    @property
    def titles(self) -> list[Title]:
        """The DVD-Video titles, in the order of the disc's title table."""
        cat = self._live()
        if self._titles is None:
            self._titles = _catalog.titles(cat, weakref.ref(self))
        return list(self._titles)

    @property
    def main_title(self) -> Optional[Title]:
        """The main feature as the catalogue ranks it, or None."""
        for t in self.titles:
            if t.rank == 1:
                return t
        return None

    def title(self, which: Union[int, str]) -> Title:
        """A title by its number, or "main" for the main title. Raises
        NoSuchItem (a LookupError) when the disc has no such title, or no
        title the ranking can choose (with the reason)."""
        titles = self.titles
        if which == "main":
            main = self.main_title
            if main is not None:
                return main
            if not titles:
                raise NoSuchItem("no main title: the disc has no DVD-Video titles",
                                 Status.NO_SUCH_TITLE, self.path)
            raise NoSuchItem("no main title: the ranking excludes every title ("
                             + "; ".join(f"title {t.number}: {t.rank_text}" for t in titles)
                             + ")", Status.NO_SUCH_TITLE, self.path)
        if isinstance(which, bool) or not isinstance(which, int):
            raise TypeError(f"a title number or \"main\", not {which!r}")
        for t in titles:
            if t.number == which:
                return t
        raise NoSuchItem(f"no title {which}: the disc has {len(titles)} titles",
                         Status.NO_SUCH_TITLE, self.path)

    @property
    def episodes(self) -> list[Episodes]:
        """The runs of episodes of a series disc, title set by title set."""
        return _catalog.episodes(self._live())

    @property
    def title_sets(self) -> list[TitleSet]:
        """The video title sets with their state."""
        return _catalog.title_sets(self._live())

    @property
    def audio_title_sets(self) -> list[TitleSet]:
        """The audio title sets of a DVD-Audio or hybrid disc."""
        return _catalog.audio_title_sets(self._live())

    @property
    def audio_titles(self) -> list[AudioTitle]:
        """The DVD-Audio titles with their tracks."""
        return _catalog.audio_titles(self._live())

    @property
    def volume(self) -> Volume:
        """The ISO 9660 and UDF volume names (all None for a directory)."""
        self._live()
        if self._volume is None:
            self._volume = self._read_volume()
        return self._volume

    @property
    def file_system(self) -> Optional[str]:
        """Where the disc's files are found: "udf", "iso9660" (an image
        without UDF), "directory", or None (an image with neither)."""
        self._live()
        raw = lib.zurudovoru_file_system(self._disc)
        return raw.decode("ascii") if raw is not None else None

    def scrambled(self) -> dict[int, Optional[bool]]:
        """For each title set with titles: whether the sampled packs of its
        first title are scrambled, or None when none could be read. The
        library reads scrambled packs but does not descramble them."""
        cat = self._live()
        sets: dict[int, Optional[bool]] = {}
        for i, title in enumerate(self.titles):
            if title.title_set not in sets:
                v = lib.zurudovoru_title_scrambled(self._disc, lib.zurudovoru_catalog_title(cat, i))
                sets[title.title_set] = None if v < 0 else v == 1
        return sets

    def _read_volume(self) -> Volume:
        volid = create_string_buffer(33)
        volset = create_string_buffer(128)
        iso: tuple[Optional[str], Optional[str]] = (None, None)
        udf = iso
        if lib.DVDISOVolumeInfo(self._disc, volid, len(volid), volset, len(volset)) == 0:
            iso = (_decode_iso(volid.raw), _decode_iso(volset.raw))
        udf_id = _udf_name(self._disc, _UDF_VOLUME_ID)
        udf_set = _udf_name(self._disc, _UDF_VOLUME_SET_ID)
        if udf_id is not None and udf_set is not None:
            udf = (udf_id, udf_set)
        return Volume(iso_volume_id=iso[0], iso_volume_set_id=iso[1],
                      udf_volume_id=udf[0], udf_volume_set_id=udf[1])

    def as_dict(self) -> dict[str, Any]:
        """The library's whole catalogue document (schema
        "zurudovoru-info/2"), menus included, parsed."""
        raw = lib.zurudovoru_catalog_json(self._live())
        if not raw:
            raise MemoryError("the catalogue's document could not be built")
        try:
            doc: dict[str, Any] = json.loads(string_at(raw).decode("utf-8"))
        finally:
            lib.zurudovoru_json_free(raw)
        return doc

    def _overview(self) -> str:
        """The catalogue in lines of text, from "disc id:" on, as the
        inspector's info shows it (the library's overview; disc text made
        printable)."""
        raw = lib.zurudovoru_catalog_overview(self._live())
        if not raw:
            raise MemoryError("the catalogue's overview could not be built")
        try:
            return string_at(raw).decode("utf-8", "replace")
        finally:
            lib.zurudovoru_json_free(raw)

    # ---- raw blocks ------------------------------------------------------

    def read_blocks(self, title_set: int, domain: Union[Domain, int], first: int,
                    count: int) -> bytes:
        """Reads ``count`` 2048-byte blocks starting ``first`` blocks into a
        file of the disc: the file of ``domain`` (a Domain) for title set
        ``title_set`` (0 for the manager). Fewer blocks are returned at the
        end of the file. Raises Error when the file is not on the disc or
        the blocks cannot be read."""
        self._live()
        domain = Domain(domain)
        if first < 0 or count < 0:
            raise ValueError("first and count must not be negative")
        if not 0 <= title_set <= 99:
            raise ValueError("title_set must be 0 to 99")
        handle = self._file(title_set, domain)
        size = lib.DVDFileSize(handle)
        if count == 0 or first >= size:
            return b""
        count = min(count, size - first)
        buf = create_string_buffer(count * 2048)
        got = lib.QuillonBlocks(handle, first, count, buf)
        if got < 0 or (got == 0 and count > 0):
            raise Error(f"blocks {first} to {first + count - 1} of {domain.name} of title set "
                        f"{title_set} cannot be read", None, self.path)
        return bytes(string_at(buf, got * 2048))

    def title_blocks(self, title: Union[Title, int], *, angle: int = 1,
                     chapters: Optional[tuple[int, int]] = None, skip_errors: bool = False,
                     retries: int = 0, blocks_per_read: int = 512,
                     nav_packs: bool = False) -> BlockReader:
        """A reader of a title's blocks in playback order: ``title`` (a Title
        or its number) with angle ``angle`` and chapters ``chapters`` (first
        and last, 1-based; None for all). With ``skip_errors`` an unreadable
        block is tried ``retries`` more times, then left out (the reader's
        ``skipped`` lists it) instead of raising Error. Iterate over the
        reader for chunks of up to ``blocks_per_read`` blocks.

        With ``nav_packs`` the reader hands out only the navigation pack
        that starts each video object unit, in playback order, and reads
        nothing else; :meth:`BlockReader.placed` gives each with its block
        number, and ``blocks_read`` then counts packs."""
        cat = self._live()
        number = title.number if isinstance(title, Title) else int(title)
        reader = open_reader(self, cast(int, self._disc), cat, number, None, angle, chapters,
                             skip_errors, retries, blocks_per_read, nav_packs)
        self._readers[cast(int, reader._handle)] = reader
        return reader

    def chapters_text(self, title: Union[Title, int], format: str = "ogm", *,
                      angle: int = 1) -> str:
        """The chapters of ``title`` (a Title or its number) as a chapter
        file made by the library: ``format`` is "ogm", "matroska",
        "ffmetadata", "csv", "json" or "webvtt", the times those of angle
        ``angle`` (exact: each boundary from its own frame count). Raises
        ValueError for another format, Error (status NO_SUCH_TITLE or
        NO_SUCH_ANGLE) for a title or angle the disc does not have."""
        cat = self._live()
        code = lib.zurudovoru_chapters_format_from_name(format.encode("ascii", "replace"))
        if code == 0:
            names = ", ".join(lib.zurudovoru_chapters_format_name(f).decode() for f in range(1, 7))
            raise ValueError(f"no chapter format {format!r} (one of {names})")
        number = title.number if isinstance(title, Title) else int(title)
        if not 0 <= number <= 0x7fffffff:
            raise call_error(Status.NO_SUCH_TITLE, _reason(Status.NO_SUCH_TITLE), self.path)
        if not 0 <= angle <= 0x7fffffff:
            raise call_error(Status.NO_SUCH_ANGLE, _reason(Status.NO_SUCH_ANGLE), self.path)
        pieces: list[bytes] = []

        def take(_opaque: Optional[int], data: Optional[int], size: int) -> int:
            pieces.append(string_at(data, size) if data else b"")
            return 0

        status = lib.zurudovoru_chapters_write(cat, number, angle, code, CHAPTERS_WRITE_FN(take),
                                               None)
        if status != Status.OK:
            raise call_error(status, _reason(status), self.path)
        return b"".join(pieces).decode("utf-8")

    def track_blocks(self, audio_title: int, track: int, *, skip_errors: bool = False,
                     retries: int = 0, blocks_per_read: int = 512) -> BlockReader:
        """A reader of a DVD-Audio track's blocks: track ``track`` (1-based)
        of the audio title at place ``audio_title`` (1-based) of
        :attr:`audio_titles`. Of a DVD-Audio disc only (not the audio side of
        a hybrid disc, whose files are read as DVD-Video)."""
        cat = self._live()
        reader = open_reader(self, cast(int, self._disc), cat, None, (audio_title, track), 1,
                             None, skip_errors, retries, blocks_per_read)
        self._readers[cast(int, reader._handle)] = reader
        return reader

    def _forget_reader(self, handle: int) -> None:
        self._readers.pop(handle, None)

    def _file(self, title_set: int, domain: Domain) -> int:
        key = (title_set, int(domain))
        handle = self._files.get(key)
        if handle is None:
            handle = cast(Optional[int], lib.DVDOpenFile(self._disc, title_set, int(domain)))
            if handle is None:
                raise Error(f"title set {title_set} has no {domain.name} file on this disc",
                            None, self.path)
            self._files[key] = handle
        return handle


def open(path: PathLike) -> Disc:  # noqa: A001 - the package's verb, as io.open
    """Opens a disc by path; see :meth:`Disc.open`."""
    return Disc.open(path)


__all__ = ["Disc", "open"]
