# SPDX-License-Identifier: MIT
"""The exceptions of the package, one family under Error."""

from __future__ import annotations

import enum
from typing import Optional


class Status(enum.IntEnum):
    """The library's status codes (zurudovoru_status_t)."""

    OK = 0
    NOT_A_DVD = 1          # no manager information file and no title set file
    MANAGER_DAMAGED = 2    # the manager's IFO and BUP are there but unreadable as a manager
    IO = 3                 # the manager's files are there but their blocks cannot be read
    NO_MEMORY = 4
    INVALID_ARGUMENT = 5
    NO_SUCH_PATH = 6       # opening by path: the path cannot be examined
    NOT_A_DISC = 7         # opening by path: not a disc image, drive or disc directory
    NO_SUCH_TITLE = 16     # the title reader's: no such title, angle, chapter, track
    NO_SUCH_ANGLE = 17
    NO_SUCH_CHAPTER = 18
    NO_SUCH_TRACK = 19
    TITLE_SET_MISSING = 20  # the title exists but cannot be read: its title set's files are absent
    TITLE_SET_DAMAGED = 21  # its title set's IFO and BUP are both damaged
    NO_CELL = 22            # its chapters name no cell
    CELLS_DAMAGED = 23      # its cells place no block to read


class Error(Exception):
    """A disc could not be opened or read.

    ``status`` is the library's status (a Status) when the library gave one,
    None when the failure has no status code (a path that cannot be opened,
    a file missing from the disc, a failed read); ``reason`` says what went
    wrong in words; ``path`` names the disc when there is one.
    """

    def __init__(self, reason: str, status: Optional[int] = None,
                 path: Optional[str] = None) -> None:
        self.reason = reason
        self.status: Optional[Status] = (
            Status(status) if status is not None and status in Status._value2member_map_
            else None)
        self.raw_status = status
        self.path = path
        super().__init__(f"{path}: {reason}" if path else reason)


class NotADisc(Error):
    """The path or stream holds no DVD-Video or DVD-Audio disc, or does not exist."""


class DiscNotFound(NotADisc, FileNotFoundError):
    """The path does not exist. Also a FileNotFoundError."""

    def __init__(self, reason: str, path: str) -> None:
        NotADisc.__init__(self, reason, None, path)
        self.errno = 2  # ENOENT
        self.strerror = reason
        self.filename = path

    def __str__(self) -> str:
        return f"{self.path}: {self.reason}"


class DiscNotReadable(NotADisc, PermissionError):
    """The user may not read the image, drive or folder (or its VIDEO_TS or
    AUDIO_TS folder). Also a PermissionError."""

    def __init__(self, reason: str, path: str, errno_: int) -> None:
        NotADisc.__init__(self, reason, None, path)
        self.errno = errno_
        self.strerror = reason
        self.filename = path

    def __str__(self) -> str:
        return f"{self.path}: {self.reason}"


class Damaged(Error):
    """The disc's information files are there but cannot be read."""


class NoSuchItem(Error, LookupError):
    """The disc has no such title, chapter, angle or track (status
    NO_SUCH_TITLE, NO_SUCH_CHAPTER, NO_SUCH_ANGLE or NO_SUCH_TRACK), whether
    the number is past the last one, zero or negative. Also a LookupError."""


_NO_SUCH = (Status.NO_SUCH_TITLE, Status.NO_SUCH_ANGLE, Status.NO_SUCH_CHAPTER,
            Status.NO_SUCH_TRACK)


def from_status(status: int, reason: str, path: Optional[str]) -> Error:
    """The exception for a failed catalogue open."""
    if status == Status.NOT_A_DVD:
        return NotADisc(reason, status, path)
    if status in (Status.MANAGER_DAMAGED, Status.IO):
        return Damaged(reason, status, path)
    return Error(reason, status, path)


def call_error(status: int, reason: str, path: Optional[str]) -> Error:
    """The exception for a failed call on an open disc: NoSuchItem for a
    title, angle, chapter or track it does not have, else Error."""
    if status in _NO_SUCH:
        return NoSuchItem(reason, status, path)
    return Error(reason, status, path)
