# SPDX-License-Identifier: MIT
"""The records of a disc's catalogue, as frozen dataclasses.

Durations are ``datetime.timedelta`` (``duration``) beside exact integer
milliseconds (``duration_ms``); a duration the disc does not give is None in
both. Numbers stored on the disc (titles, chapters, program chains, cells)
count from 1, as the disc does.
"""

from __future__ import annotations

import enum
from dataclasses import dataclass, field
from datetime import timedelta
from fractions import Fraction
from typing import TYPE_CHECKING, Callable, Iterator, Mapping, Optional, Sequence

if TYPE_CHECKING:
    from ._disc import Disc
    from ._subtitles import SubtitleUnit


class Domain(enum.IntEnum):
    """The kind of file on a disc (dvd_domain_t)."""

    INFO = 0          # the information file (IFO)
    INFO_BACKUP = 1   # its backup (BUP)
    MENU_VOBS = 2     # menu video objects
    TITLE_VOBS = 3    # title video objects, all parts together
    SAMG_INFO = 4     # DVD-Audio only: the simple audio manager AUDIO_PP.IFO


class Kind(str, enum.Enum):
    """What a disc holds."""

    VIDEO = "dvd-video"
    AUDIO = "dvd-audio"
    HYBRID = "hybrid"


@dataclass(frozen=True, slots=True)
class Volume:
    """The volume names of an image: ISO 9660 and UDF volume identifiers and
    volume set identifiers. None where the disc has no such descriptor (every
    name of a directory tree)."""

    iso_volume_id: Optional[str] = None
    iso_volume_set_id: Optional[str] = None
    udf_volume_id: Optional[str] = None
    udf_volume_set_id: Optional[str] = None


@dataclass(frozen=True, slots=True)
class TitleSet:
    """A video or audio title set: its number, state ("ok", "read from
    backup", "missing", "damaged") and the blocks of its title objects. An
    audio title set also names its first audio format ("LPCM", "MLP",
    "DTS"...), sample rate in Hz and channels (0 when not named)."""

    number: int
    state: str
    vob_blocks: Optional[int]
    audio_format: Optional[str] = None
    sample_rate: int = 0
    channels: int = 0


@dataclass(frozen=True, slots=True)
class Cell:
    """A cell as the title plays it."""

    pgc: int
    number: int
    chapter: int
    first_sector: int
    last_sector: int
    duration: Optional[timedelta]
    duration_ms: Optional[int]
    frames: int
    block_position: str      # "none", "first", "middle", "last"
    angle_block: bool        # the cell belongs to an angle block
    angle_1: bool            # played with angle 1
    seamless: bool
    interleaved: bool
    stc_discontinuity: bool
    seamless_angle: bool


@dataclass(frozen=True, slots=True)
class Chapter:
    """A chapter (part of title): where it starts in the title, how long it
    plays, and its cells (empty when the chapter points at no cell)."""

    number: int
    pgc: int
    program: int
    start: Optional[timedelta]
    start_ms: Optional[int]
    duration: Optional[timedelta]
    duration_ms: Optional[int]
    blocks: int
    cells: tuple[Cell, ...]


@dataclass(frozen=True, slots=True)
class Video:
    """The title's video attributes."""

    standard: str                 # "NTSC" or "PAL"
    aspect: Optional[str]         # "4:3", "16:9", None for other codes
    width: int                    # 0 when not given
    height: int
    mpeg_version: int
    letterbox_allowed: bool
    pan_scan_allowed: bool
    film_mode: bool
    source_letterboxed: bool
    line21_field1: bool
    line21_field2: bool


@dataclass(frozen=True, slots=True)
class AudioStream:
    """An audio stream of a title."""

    index: int                        # 0-7 in the title set
    stream_id: Optional[int]          # the MPEG stream id to demux, None if none
    format: str                       # "AC-3", "MPEG-1", "MPEG-2", "LPCM", "DTS", ...
    language: Optional[str]           # two-letter code
    content: Optional[str]            # "normal", "director's comments", ...
    code_extension: int
    channels: int
    sample_rate: int                  # Hz, 0 when not named
    bits: Optional[int]               # LPCM only
    drc: Optional[bool]               # MPEG only
    application_mode: Optional[str]   # "karaoke", "surround", ...
    available: bool


@dataclass(frozen=True, slots=True)
class SubpictureStream:
    """A sub-picture stream of a title. ``stream_ids`` maps the display modes
    ("4:3", "wide", "letterbox", "pan-scan") to the stream id a player
    decodes; it is empty when the stream is unavailable."""

    index: int
    language: Optional[str]
    content: Optional[str]
    code_extension: int
    available: bool
    stream_ids: Mapping[str, int] = field(default_factory=dict)


@dataclass(frozen=True, slots=True)
class Title:
    """A DVD-Video title."""

    number: int
    title_set: int
    title_in_set: int
    entry_pgc: int
    angles: int
    duration: Optional[timedelta]
    duration_ms: Optional[int]
    frames: int
    frame_rate: Optional[Fraction]    # 25 or 30000/1001; None when unknown
    size_bytes: int
    chapters: tuple[Chapter, ...]
    cells: tuple[Cell, ...]
    video: Optional[Video]
    audio: tuple[AudioStream, ...]
    subpictures: tuple[SubpictureStream, ...]
    palette: Optional[tuple[int, ...]]  # 16 colours as 0xRRGGBB
    rank: int                           # 1 = main title, 0 = excluded
    rank_text: str
    # Relations to the titles of the same title set (title numbers): the
    # titles playing exactly the same cells; the titles this one plays one
    # after another; the titles that play this one among others; the titles
    # holding its cells as a strict ordered subset. episode: its place in
    # its run of episodes (1 for the first), 0 when it is none.
    same_as: tuple[int, ...] = ()
    play_all_of: tuple[int, ...] = ()
    part_of: tuple[int, ...] = ()
    subset_of: tuple[int, ...] = ()
    episode: int = 0
    # The disc the title was read from (a weak reference), for the calls
    # that need its catalogue; not part of the record's value.
    _disc: Optional[Callable[[], Optional["Disc"]]] = field(default=None, repr=False,
                                                            compare=False)

    def chapters_text(self, format: str = "ogm", *, angle: int = 1) -> str:
        """The title's chapters as a chapter file: ``format`` is "ogm",
        "matroska", "ffmetadata", "csv", "json" or "webvtt", the times those
        of angle ``angle``. Made by the library from its disc's catalogue
        (:meth:`Disc.chapters_text`): the disc must still be open."""
        disc = self._disc() if self._disc is not None else None
        if disc is None:
            raise ValueError("the title's disc is gone: chapters_text needs it open")
        return disc.chapters_text(self, format, angle=angle)

    def subtitles(self, disc: Optional["Disc"] = None, *, angle: int = 1,
                  streams: Optional[Sequence[int]] = None) -> Iterator["SubtitleUnit"]:
        """The title's sub-picture units, read from its disc (or ``disc``,
        the disc this title came from), in playback order: every entry of
        :attr:`subpictures`, or the entries ``streams`` names (1-based),
        with angle ``angle``. Damaged units come with their ``damage``
        named. The disc must still be open; raises Error when it cannot be
        read."""
        if disc is None:
            disc = self._disc() if self._disc is not None else None
        if disc is None:
            raise ValueError("the title's disc is gone: subtitles needs it open")
        from ._subtitles import units
        return units(disc, self, angle, streams)


@dataclass(frozen=True, slots=True)
class Episodes:
    """A run of episodes: two or more titles of one title set of similar
    length (within 20 %), in order, with the title that plays them all."""

    title_set: int
    titles: tuple[int, ...]
    play_all: Optional[int]


@dataclass(frozen=True, slots=True)
class AudioTrack:
    """A track of a DVD-Audio title."""

    number: int
    start: Optional[timedelta]
    start_ms: Optional[int]
    duration: Optional[timedelta]
    duration_ms: Optional[int]
    first_sector: Optional[int]
    last_sector: Optional[int]


@dataclass(frozen=True, slots=True)
class AudioTitle:
    """A DVD-Audio title."""

    title_set: int
    number: int
    duration: Optional[timedelta]
    duration_ms: Optional[int]
    tracks: tuple[AudioTrack, ...]
