# SPDX-License-Identifier: MIT
"""Reading the library's catalogue handles into the package's dataclasses.

Each function takes a live catalogue handle and copies what it needs: the
records built here hold no pointer into the library and outlive the disc.

A disc may hold thousands of cells and chapters of about fifteen fields,
and each field is a foreign call. So cells and chapters are read a column
at a time (one accessor mapped over all of a title's handles: no bytecode
between the calls), through the binding that keeps the interpreter lock
(_native.reads), and made by _build; equal durations share one timedelta.
"""

from __future__ import annotations

from collections import deque
from ctypes import byref, c_uint32
from dataclasses import fields
from datetime import timedelta
from fractions import Fraction
from itertools import repeat
from typing import Any, Callable, Optional, TypeVar

from ._native import reads
from ._types import (AudioStream, AudioTitle, AudioTrack, Cell, Chapter, Episodes,
                     SubpictureStream, Title, TitleSet, Video)

_SUBP_MODES = (("4:3", 0), ("wide", 1), ("letterbox", 2), ("pan_scan", 3))
_POSITION_NAMES = {0: "none", 1: "first", 2: "middle", 3: "last"}


def text(raw: Optional[bytes]) -> Optional[str]:
    """A string from the library: UTF-8 where the library promises it, and
    any other byte shown as an escape rather than failing."""
    return None if raw is None else raw.decode("utf-8", "backslashreplace")


def _disc_text(raw: Optional[bytes]) -> Optional[str]:
    # Language codes and similar bytes are the disc's own; read as Latin-1.
    return None if raw is None else raw.decode("latin-1")


def _ms(value: int) -> tuple[Optional[timedelta], Optional[int]]:
    if value < 0:
        return None, None
    return timedelta(milliseconds=value), value


class _Durations(dict[int, Optional[timedelta]]):
    """Milliseconds to their timedelta, each made once: the cells and
    chapters of a disc mostly share a few durations, and a timedelta costs
    more to make than to look up. Negative milliseconds (a duration the disc
    does not give) are None."""

    def __missing__(self, ms: int) -> Optional[timedelta]:
        value = timedelta(milliseconds=ms) if ms >= 0 else None
        self[ms] = value
        return value


def _or_none(ms: int) -> Optional[int]:
    return ms if ms >= 0 else None


_T = TypeVar("_T")
_new = object.__new__


def _slots(cls: type) -> dict[str, Callable[[Any, Any], None]]:
    """Each field of a slotted dataclass with the setter of its slot."""
    return {f.name: cls.__dict__[f.name].__set__ for f in fields(cls)}


_SLOTS = {Cell: _slots(Cell), Chapter: _slots(Chapter)}


def _build(cls: type[_T], columns: dict[str, list[Any]], n: int) -> list[_T]:
    """``n`` records of a frozen dataclass from a column of ``n`` values for
    each of its fields: the same records as ``cls(**row)`` for each row, but
    made without the generated __init__, whose assignment of each field
    through object.__setattr__ costs more than the foreign call that read
    the value. Each field is set through its slot, a whole column at a
    time."""
    slots = _SLOTS[cls]
    if columns.keys() != slots.keys():
        raise AssertionError(f"{cls.__name__}: columns {sorted(columns)} for fields {list(slots)}")
    records = list(map(_new, repeat(cls, n)))
    for name, set_field in slots.items():
        deque(map(set_field, records, columns[name]), 0)
    return records


def _cells(t: int, durations: _Durations) -> list[Cell]:
    R = reads
    n = R.zurudovoru_title_cell_count(t)
    hs = list(map(R.zurudovoru_title_cell, repeat(t, n), range(n)))
    ms = list(map(R.zurudovoru_cell_duration_ms, hs))
    return _build(Cell, {
        "pgc": list(map(R.zurudovoru_cell_pgc, hs)),
        "number": list(map(R.zurudovoru_cell_number, hs)),
        "chapter": list(map(R.zurudovoru_cell_chapter, hs)),
        "first_sector": list(map(R.zurudovoru_cell_first_sector, hs)),
        "last_sector": list(map(R.zurudovoru_cell_last_sector, hs)),
        "duration": list(map(durations.__getitem__, ms)),
        "duration_ms": list(map(_or_none, ms)),
        "frames": list(map(R.zurudovoru_cell_duration_frames, hs)),
        "block_position": list(map(_POSITION_NAMES.get, map(R.zurudovoru_cell_block_position, hs),
                                   repeat("none", n))),
        "angle_block": list(map((1).__eq__, map(R.zurudovoru_cell_block_type, hs))),
        "angle_1": list(map(bool, map(R.zurudovoru_cell_is_angle_1, hs))),
        "seamless": list(map(bool, map(R.zurudovoru_cell_seamless, hs))),
        "interleaved": list(map(bool, map(R.zurudovoru_cell_interleaved, hs))),
        "stc_discontinuity": list(map(bool, map(R.zurudovoru_cell_stc_discontinuity, hs))),
        "seamless_angle": list(map(bool, map(R.zurudovoru_cell_seamless_angle, hs))),
    }, n)


def _chapters(t: int, cells: list[Cell], durations: _Durations) -> list[Chapter]:
    R = reads
    n = R.zurudovoru_title_chapter_count(t)
    hs = list(map(R.zurudovoru_title_chapter, repeat(t, n), range(n)))
    firsts = list(map(R.zurudovoru_chapter_first_cell, hs))
    lasts = list(map(R.zurudovoru_chapter_last_cell, hs))
    start_ms = list(map(R.zurudovoru_chapter_start_ms, hs))
    duration_ms = list(map(R.zurudovoru_chapter_duration_ms, hs))
    own: list[tuple[Cell, ...]] = []
    for i, (first, last) in enumerate(zip(firsts, lasts)):
        if first < 0:
            # A chapter that points at no cell neither starts nor lasts.
            start_ms[i] = duration_ms[i] = -1
            own.append(())
        else:
            own.append(tuple(cells[first:last + 1]) if last >= first else ())
    return _build(Chapter, {
        "number": list(map(R.zurudovoru_chapter_number, hs)),
        "pgc": list(map(R.zurudovoru_chapter_pgc, hs)),
        "program": list(map(R.zurudovoru_chapter_program, hs)),
        "start": list(map(durations.__getitem__, start_ms)),
        "start_ms": list(map(_or_none, start_ms)),
        "duration": list(map(durations.__getitem__, duration_ms)),
        "duration_ms": list(map(_or_none, duration_ms)),
        "blocks": list(map(R.zurudovoru_chapter_blocks, hs)),
        "cells": own,
    }, n)


def _video(t: int) -> Optional[Video]:
    R = reads
    standard = R.zurudovoru_title_video_standard(t)
    if standard is None:
        return None
    return Video(
        standard=standard.decode("ascii"),
        aspect=text(R.zurudovoru_title_video_aspect(t)),
        width=R.zurudovoru_title_video_width(t),
        height=R.zurudovoru_title_video_height(t),
        mpeg_version=R.zurudovoru_title_video_mpeg_version(t),
        letterbox_allowed=bool(R.zurudovoru_title_video_letterbox_allowed(t)),
        pan_scan_allowed=bool(R.zurudovoru_title_video_pan_scan_allowed(t)),
        film_mode=bool(R.zurudovoru_title_video_film_mode(t)),
        source_letterboxed=bool(R.zurudovoru_title_video_source_letterboxed(t)),
        line21_field1=bool(R.zurudovoru_title_video_line21_field1(t)),
        line21_field2=bool(R.zurudovoru_title_video_line21_field2(t)),
    )


def _audio(t: int) -> list[AudioStream]:
    R = reads
    out = []
    for i in range(R.zurudovoru_title_audio_count(t)):
        a = R.zurudovoru_title_audio(t, i)
        stream_id = R.zurudovoru_audio_stream_id(a)
        bits = R.zurudovoru_audio_bits(a)
        drc = R.zurudovoru_audio_drc(a)
        out.append(AudioStream(
            index=R.zurudovoru_audio_index(a),
            stream_id=stream_id if stream_id >= 0 else None,
            format=text(R.zurudovoru_audio_format(a)) or "",
            language=_disc_text(R.zurudovoru_audio_language(a)),
            content=text(R.zurudovoru_audio_content(a)),
            code_extension=R.zurudovoru_audio_code_extension(a),
            channels=R.zurudovoru_audio_channels(a),
            sample_rate=R.zurudovoru_audio_sample_rate(a),
            bits=bits or None,
            drc=None if drc < 0 else bool(drc),
            application_mode=text(R.zurudovoru_audio_application_mode(a)),
            available=bool(R.zurudovoru_audio_available(a)),
        ))
    return out


def _subpictures(t: int) -> list[SubpictureStream]:
    R = reads
    stream_id = R.zurudovoru_subpicture_stream_id
    out = []
    for i in range(R.zurudovoru_title_subpicture_count(t)):
        s = R.zurudovoru_title_subpicture(t, i)
        ids = {}
        for name, mode in _SUBP_MODES:
            sid = stream_id(s, mode)
            if sid >= 0:
                ids[name] = sid
        out.append(SubpictureStream(
            index=R.zurudovoru_subpicture_index(s),
            language=_disc_text(R.zurudovoru_subpicture_language(s)),
            content=text(R.zurudovoru_subpicture_content(s)),
            code_extension=R.zurudovoru_subpicture_code_extension(s),
            available=bool(R.zurudovoru_subpicture_available(s)),
            stream_ids=ids,
        ))
    return out


def title(t: int, durations: Optional[_Durations] = None,
          disc: Optional[Callable[[], Any]] = None) -> Title:
    R = reads
    if durations is None:
        durations = _Durations()
    num, den = c_uint32(0), c_uint32(1)
    R.zurudovoru_title_frame_rate(t, byref(num), byref(den))
    ms = R.zurudovoru_title_duration_ms(t)
    cells = _cells(t, durations)
    palette = None
    if R.zurudovoru_title_has_palette(t):
        palette = tuple(map(R.zurudovoru_title_palette_rgb, repeat(t, 16), range(16)))
    return Title(
        number=R.zurudovoru_title_number(t),
        title_set=R.zurudovoru_title_title_set(t),
        title_in_set=R.zurudovoru_title_title_in_set(t),
        entry_pgc=R.zurudovoru_title_entry_pgc(t),
        angles=R.zurudovoru_title_angles(t),
        duration=durations[ms],
        duration_ms=_or_none(ms),
        frames=R.zurudovoru_title_duration_frames(t),
        frame_rate=Fraction(num.value, den.value) if num.value and den.value else None,
        size_bytes=R.zurudovoru_title_size_bytes(t),
        chapters=tuple(_chapters(t, cells, durations)),
        cells=tuple(cells),
        video=_video(t),
        audio=tuple(_audio(t)),
        subpictures=tuple(_subpictures(t)),
        palette=palette,
        rank=R.zurudovoru_title_rank(t),
        rank_text=text(R.zurudovoru_title_rank_text(t)) or "",
        same_as=_related(t, 0),
        play_all_of=_related(t, 1),
        part_of=_related(t, 2),
        subset_of=_related(t, 3),
        episode=R.zurudovoru_title_episode(t),
        _disc=disc,
    )


def _related(t: int, relation: int) -> tuple[int, ...]:
    R = reads
    return tuple(R.zurudovoru_title_relation(t, relation, i)
                 for i in range(R.zurudovoru_title_relation_count(t, relation)))


def episodes(cat: int) -> list[Episodes]:
    R = reads
    out = []
    for i in range(R.zurudovoru_catalog_episodes_count(cat)):
        e = R.zurudovoru_catalog_episodes(cat, i)
        play_all = R.zurudovoru_episodes_play_all(e)
        out.append(Episodes(
            title_set=R.zurudovoru_episodes_title_set(e),
            titles=tuple(R.zurudovoru_episodes_title(e, k)
                         for k in range(R.zurudovoru_episodes_title_count(e))),
            play_all=play_all or None,
        ))
    return out


def titles(cat: int, disc: Optional[Callable[[], Any]] = None) -> list[Title]:
    """The catalogue's titles; ``disc`` (a weak reference to their Disc)
    lets each make its chapter file."""
    durations = _Durations()
    title_at = reads.zurudovoru_catalog_title
    return [title(title_at(cat, i), durations, disc)
            for i in range(reads.zurudovoru_catalog_title_count(cat))]


def _title_set(ts: int) -> TitleSet:
    blocks = reads.zurudovoru_title_set_vob_blocks(ts)
    return TitleSet(
        number=reads.zurudovoru_title_set_number(ts),
        state=text(reads.zurudovoru_set_state_name(reads.zurudovoru_title_set_state(ts))) or "",
        vob_blocks=blocks if blocks >= 0 else None,
        audio_format=text(reads.zurudovoru_title_set_audio_format(ts)),
        sample_rate=reads.zurudovoru_title_set_audio_sample_rate(ts),
        channels=reads.zurudovoru_title_set_audio_channels(ts),
    )


def title_sets(cat: int) -> list[TitleSet]:
    return [_title_set(reads.zurudovoru_catalog_title_set(cat, i))
            for i in range(reads.zurudovoru_catalog_title_set_count(cat))]


def audio_title_sets(cat: int) -> list[TitleSet]:
    return [_title_set(reads.zurudovoru_catalog_audio_title_set(cat, i))
            for i in range(reads.zurudovoru_catalog_audio_title_set_count(cat))]


def audio_titles(cat: int) -> list[AudioTitle]:
    L = reads
    out = []
    for i in range(L.zurudovoru_catalog_audio_title_count(cat)):
        t = L.zurudovoru_catalog_audio_title(cat, i)
        tracks = []
        for k in range(L.zurudovoru_audio_title_track_count(t)):
            tr = L.zurudovoru_audio_title_track(t, k)
            start, start_ms = _ms(L.zurudovoru_audio_track_start_ms(tr))
            duration, duration_ms = _ms(L.zurudovoru_audio_track_duration_ms(tr))
            first = L.zurudovoru_audio_track_first_sector(tr)
            last = L.zurudovoru_audio_track_last_sector(tr)
            tracks.append(AudioTrack(
                number=L.zurudovoru_audio_track_number(tr),
                start=start, start_ms=start_ms, duration=duration, duration_ms=duration_ms,
                first_sector=first if first >= 0 else None,
                last_sector=last if last >= 0 else None,
            ))
        duration, duration_ms = _ms(L.zurudovoru_audio_title_duration_ms(t))
        out.append(AudioTitle(
            title_set=L.zurudovoru_audio_title_title_set(t),
            number=L.zurudovoru_audio_title_number(t),
            duration=duration, duration_ms=duration_ms, tracks=tuple(tracks),
        ))
    return out
