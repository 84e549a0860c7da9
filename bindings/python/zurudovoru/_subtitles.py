# SPDX-License-Identifier: MIT
"""A title's sub-picture units (subtitle pictures), through the library's
sub-picture demultiplexer (zurudovoru/subpicture.h)."""

from __future__ import annotations

from ctypes import byref, c_int, c_uint8, c_void_p, string_at
from dataclasses import dataclass
from datetime import timedelta
from typing import TYPE_CHECKING, Iterator, Optional, Sequence, cast

from ._errors import Error, Status
from ._native import lib

if TYPE_CHECKING:
    from ._disc import Disc
    from ._types import Title

TICKS_PER_SECOND = 90000
_NO_SUCH_TITLE, _NO_SUCH_ANGLE = 16, 17


@dataclass(frozen=True, slots=True)
class SubtitleUnit:
    """One sub-picture unit: the entries of the title's ``subpictures`` that
    read its stream (1-based, as ``--stream`` counts them), its stream n
    (sub-stream 0x20 + n), its time on the title's timeline (and in 90 kHz
    ticks; None when the timeline cannot place it), its PTS as on the disc, whether it is forced (shown with
    subtitles off), the delays of its display's start and stop after its
    time (ticks; None when it has none), its area (x1, y1, x2, y2,
    inclusive), the colour-table entries and contrasts of pixel values 0 to
    3, and its bytes. ``damage`` names what makes a damaged unit unreadable
    (None for a sound one); a unit cut short has no bytes."""

    entries: tuple[int, ...]
    stream: int
    time: Optional[timedelta]
    time_ticks: Optional[int]
    pts: int
    forced: bool
    start_delay: Optional[int]
    stop_delay: Optional[int]
    area: Optional[tuple[int, int, int, int]]
    colours: tuple[int, ...]
    contrasts: tuple[int, ...]
    damage: Optional[str]
    data: bytes


def _streams_of(title: "Title", entries: Optional[Sequence[int]]) -> dict[int, list[int]]:
    """The disc stream each chosen entry reads (the wide one of 16:9
    video, else the 4:3 one; an unavailable stream keeps its own number),
    with the entries reading it."""
    n = len(title.subpictures)
    chosen = list(entries) if entries is not None else list(range(1, n + 1))
    wide = title.video is not None and title.video.aspect == "16:9"
    out: dict[int, list[int]] = {}
    for k in chosen:
        if not 1 <= k <= n:
            raise ValueError(f"subpictures entry {k} is out of range (title {title.number} "
                             f"has {n} sub-picture streams)")
        s = title.subpictures[k - 1]
        sid = s.stream_ids.get("wide" if wide else "4:3")
        stream = sid - 0x20 if sid is not None and sid >= 0x20 else s.index
        out.setdefault(stream, []).append(k)
    return out


def _unit(u: int, entries: tuple[int, ...]) -> SubtitleUnit:
    x1, y1, x2, y2 = c_int(), c_int(), c_int(), c_int()
    has_area = lib.zurudovoru_spu_unit_area(u, byref(x1), byref(y1), byref(x2), byref(y2))
    colour, contrast = (c_uint8 * 4)(), (c_uint8 * 4)()
    lib.zurudovoru_spu_unit_colours(u, colour, contrast)
    ticks = lib.zurudovoru_spu_unit_time(u) if lib.zurudovoru_spu_unit_has_time(u) else None
    start = lib.zurudovoru_spu_unit_start_delay(u)
    stop = lib.zurudovoru_spu_unit_stop_delay(u)
    size = lib.zurudovoru_spu_unit_size(u)
    data = lib.zurudovoru_spu_unit_data(u)
    damaged = lib.zurudovoru_spu_unit_damage(u) != 0
    return SubtitleUnit(
        entries=entries,
        stream=lib.zurudovoru_spu_unit_stream(u),
        time=timedelta(microseconds=ticks * 100 // 9) if ticks is not None else None,
        time_ticks=ticks,
        pts=lib.zurudovoru_spu_unit_pts(u),
        forced=bool(lib.zurudovoru_spu_unit_forced(u)),
        start_delay=start if start >= 0 else None,
        stop_delay=stop if stop >= 0 else None,
        area=(x1.value, y1.value, x2.value, y2.value) if has_area else None,
        colours=tuple(colour),
        contrasts=tuple(contrast),
        damage=lib.zurudovoru_spu_unit_damage_text(u).decode() if damaged else None,
        data=string_at(data, size) if data and size else b"",
    )


def units(disc: "Disc", title: "Title", angle: int,
          entries: Optional[Sequence[int]]) -> Iterator[SubtitleUnit]:
    streams = _streams_of(title, entries)
    if not streams:
        return
    cat = disc._live()
    options = lib.zurudovoru_spu_options_new()
    if not options:
        raise MemoryError("the sub-picture options could not be made")
    try:
        if lib.zurudovoru_spu_options_set_angle(options, angle) != Status.OK:
            raise ValueError("angle is out of range")
        mask = 0
        for stream in streams:
            mask |= 1 << stream
        lib.zurudovoru_spu_options_set_streams(options, mask)
        handle = c_void_p()
        status = lib.zurudovoru_spu_open(cast(int, disc._disc), cat, title.number, options,
                                         byref(handle))
    finally:
        lib.zurudovoru_spu_options_free(options)
    if status == _NO_SUCH_ANGLE:
        raise Error(f"title {title.number} has fewer than {angle} angles", status, disc.path)
    if status != Status.OK or handle.value is None:
        raise Error(f"title {title.number}: " + lib.zurudovoru_strerror(status).decode(),
                    status, disc.path)
    try:
        u = c_void_p()
        while True:
            r = lib.zurudovoru_spu_next(handle, byref(u))
            if r == 0:
                return
            if r < 0:
                raise Error(f"title {title.number}: " + lib.zurudovoru_strerror(-r).decode(),
                            -r, disc.path)
            stream = lib.zurudovoru_spu_unit_stream(u)
            yield _unit(cast(int, u.value), tuple(streams.get(stream, [])))
    finally:
        lib.zurudovoru_spu_close(handle)
