# SPDX-License-Identifier: MIT
"""A title's (or a DVD-Audio track's) blocks in playback order, through the
library's title reader."""

from __future__ import annotations

from ctypes import byref, c_int, c_uint32, c_void_p, create_string_buffer, string_at
from typing import TYPE_CHECKING, Iterator, Optional

from ._errors import Damaged, Error, NoSuchItem, Status, call_error
from ._native import lib

if TYPE_CHECKING:
    from ._disc import Disc

# The reader's own statuses, beyond the catalogue's.
NO_SUCH_TITLE, NO_SUCH_ANGLE, NO_SUCH_CHAPTER, NO_SUCH_TRACK = 16, 17, 18, 19
_REASONS = {
    NO_SUCH_TITLE: "the disc has no such title",
    NO_SUCH_ANGLE: "the title has fewer angles",
    NO_SUCH_CHAPTER: "the title has fewer chapters, or the first is after the last",
    NO_SUCH_TRACK: "the audio title has fewer tracks",
}


def _reason(status: int) -> str:
    return _REASONS.get(status) or (lib.zurudovoru_strerror(status) or b"").decode()


class BlockReader:
    """Reads a title's blocks as a player plays them: its cells in chain
    order, one angle of an angle block, that angle's interleaved units only.
    Iterate over it for chunks of ``bytes`` (whole 2048-byte blocks), or call
    :meth:`read`. Made by :meth:`Disc.title_blocks` and
    :meth:`Disc.track_blocks`; close it (or use ``with``) before its disc,
    which closes it too."""

    __slots__ = ("_disc", "_handle", "_buffer", "_blocks_per_read", "__weakref__")

    def __init__(self, disc: "Disc", handle: int, blocks_per_read: int) -> None:
        self._disc = disc
        self._handle: Optional[int] = handle
        self._blocks_per_read = blocks_per_read
        self._buffer = create_string_buffer(blocks_per_read * 2048)

    def read(self, max_blocks: Optional[int] = None) -> bytes:
        """Up to ``max_blocks`` blocks (default: the reader's chunk size),
        b"" at the end. Raises Error for a block that cannot be read (unless
        skipping was asked for)."""
        if self._handle is None:
            raise ValueError("read from a closed block reader")
        n = self._blocks_per_read if max_blocks is None else max_blocks
        if not 0 < n <= self._blocks_per_read:
            raise ValueError(f"max_blocks must be 1 to {self._blocks_per_read}")
        got = lib.zurudovoru_reader_read(self._handle, self._buffer, n)
        if got < 0:
            block = lib.zurudovoru_reader_error_block(self._handle)
            title_set = lib.zurudovoru_reader_error_title_set(self._handle)
            if block >= 0:
                raise Error(f"block {block} of title set {title_set} cannot be read", -got,
                            self._disc.path)
            raise Error(_reason(-got), -got, self._disc.path)
        return bytes(string_at(self._buffer, got * 2048))

    def __iter__(self) -> Iterator[bytes]:
        while True:
            chunk = self.read()
            if not chunk:
                return
            yield chunk

    def placed(self) -> Iterator[tuple[int, int, bytes]]:
        """Each block, read one at a time, with where it lies: (title set,
        block number in that set's title objects, the 2048 bytes). With
        ``nav_packs`` these are the title's navigation packs."""
        while True:
            block = self.read(1)
            if not block:
                return
            title_set, first, _ = self.last_run
            yield title_set, first, block

    @property
    def last_run(self) -> tuple[int, int, int]:
        """Where the blocks last handed out lie: (title set, first block,
        count), the last ``count`` of them standing one after the other from
        block ``first`` of that set's title objects. A read of one block is
        placed exactly. (0, 0, 0) before anything was read."""
        ts, first, count = c_int(), c_uint32(), c_uint32()
        lib.zurudovoru_reader_last_run(self._live(), byref(ts), byref(first), byref(count))
        return ts.value, first.value, count.value

    @property
    def blocks_read(self) -> int:
        """Blocks handed out so far."""
        return int(lib.zurudovoru_reader_blocks_read(self._live()))

    @property
    def estimated_blocks(self) -> int:
        """Blocks the reader expects to hand out in all (for progress)."""
        return int(lib.zurudovoru_reader_estimated_blocks(self._live()))

    @property
    def skipped(self) -> list[tuple[int, int, int]]:
        """Ranges left out as unreadable: (title set, first block, last block)."""
        handle = self._live()
        out = []
        ts, first, last = c_int(), c_uint32(), c_uint32()
        for i in range(lib.zurudovoru_reader_skipped_count(handle)):
            if lib.zurudovoru_reader_skipped_range(handle, i, byref(ts), byref(first),
                                                   byref(last)) == Status.OK:
                out.append((ts.value, first.value, last.value))
        return out

    def _live(self) -> int:
        if self._handle is None:
            raise ValueError("operation on a closed block reader")
        return self._handle

    def close(self) -> None:
        """Releases the reader. Closing twice does nothing."""
        handle, self._handle = self._handle, None
        if handle is not None:
            self._disc._forget_reader(handle)
            lib.zurudovoru_reader_close(handle)

    def _closed_by_disc(self) -> None:
        self._handle = None

    def __enter__(self) -> "BlockReader":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            self.close()
        except Exception:
            pass


def open_reader(disc: "Disc", disc_handle: int, cat: int, title: Optional[int],
                track: Optional[tuple[int, int]], angle: int, chapters: Optional[tuple[int, int]],
                skip_errors: bool, retries: int, blocks_per_read: int,
                nav_packs: bool = False) -> BlockReader:
    if not 0 < blocks_per_read <= 65536:
        raise ValueError("blocks_per_read must be 1 to 65536")
    options = lib.zurudovoru_reader_options_new()
    if not options:
        raise MemoryError("the reader's options could not be made")
    try:
        first, last = chapters if chapters is not None else (0, 0)
        for what, status in (
                ("angle", lib.zurudovoru_reader_options_set_angle(options, angle)),
                ("chapters", lib.zurudovoru_reader_options_set_chapters(options, first, last)),
                ("skip_errors", lib.zurudovoru_reader_options_set_skip_errors(
                    options, int(skip_errors))),
                ("retries", lib.zurudovoru_reader_options_set_retries(options, retries)),
                ("nav_packs", lib.zurudovoru_reader_options_set_nav_packs(
                    options, int(nav_packs)))):
            if status != Status.OK:
                # An angle or chapter of zero, a negative one, or chapters
                # the wrong way round: no such angle or chapter, as one past
                # the title's last is.
                if what in ("angle", "chapters"):
                    no_such = NO_SUCH_ANGLE if what == "angle" else NO_SUCH_CHAPTER
                    raise NoSuchItem(_reason(no_such), no_such, disc.path)
                raise ValueError(f"{what} is out of range")
        handle = c_void_p()
        if track is not None:
            status = lib.zurudovoru_reader_open_track(disc_handle, cat, track[0], track[1],
                                                      options, byref(handle))
        else:
            status = lib.zurudovoru_reader_open_title(disc_handle, cat, title, options,
                                                      byref(handle))
    finally:
        lib.zurudovoru_reader_options_free(options)
    if status in (Status.TITLE_SET_DAMAGED, Status.NO_CELL, Status.CELLS_DAMAGED):
        raise Damaged(_reason(status), status, disc.path)
    if status != Status.OK or handle.value is None:
        raise call_error(status, _reason(status), disc.path)
    return BlockReader(disc, handle.value, blocks_per_read)
