# SPDX-License-Identifier: MIT
"""Read the structure of DVD-Video and DVD-Audio discs.

    import zurudovoru

    with zurudovoru.open("movie.iso") as disc:
        print(disc.disc_id, disc.volume.udf_volume_id)
        for title in disc.titles:
            print(title.number, title.duration, len(title.chapters))

A thin, typed layer over libzurudovoru (loaded through ctypes): discs are
opened by path (image, drive, directory) or from a Python file object, and
their catalogue (titles, chapters, cells, streams, the main title) comes
back as frozen dataclasses.
"""

from ._version import __version__
from ._native import LIBRARY_PATH, LibraryError
from ._errors import Damaged, DiscNotFound, DiscNotReadable, Error, NoSuchItem, NotADisc, Status
from ._types import (AudioStream, AudioTitle, AudioTrack, Cell, Chapter, Domain, Episodes, Kind,
                     SubpictureStream, Title, TitleSet, Video, Volume)
from ._disc import Disc, Stream, open
from ._reader import BlockReader
from ._subtitles import SubtitleUnit
from ._scan import find_discs, record as scan_record, scan

BLOCK_SIZE = 2048
"""Bytes of a logical block, the unit of every block number and count."""


def library_version() -> str:
    """The version of the libzurudovoru in use, e.g. "0.1.0"."""
    from ._native import lib
    return str(lib.zurudovoru_version().decode("ascii"))


__all__ = [
    "AudioStream", "AudioTitle", "AudioTrack", "BLOCK_SIZE", "BlockReader", "Cell", "Chapter", "Damaged",
    "Disc", "DiscNotFound", "DiscNotReadable", "Domain", "Episodes", "Error", "Kind", "LIBRARY_PATH",
    "LibraryError",
    "NoSuchItem", "NotADisc", "Status", "Stream", "SubpictureStream", "SubtitleUnit", "Title",
    "TitleSet", "Video", "Volume",
    "__version__", "library_version", "open",
    "find_discs", "scan", "scan_record",
]
