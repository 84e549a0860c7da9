# SPDX-License-Identifier: MIT
"""The catalogue's records read one field at a time, each through its own
accessor call on the library's ordinary (lock-releasing) binding, and each
record made by its dataclass's constructor: the plainest reading there is,
which the package's own (test_records.py) must equal value for value.

Each function takes a live catalogue handle and copies what it needs."""

from __future__ import annotations

from ctypes import byref, c_uint32
from datetime import timedelta
from fractions import Fraction
from typing import Optional

import support  # noqa: F401  (puts the package on the path)
from zurudovoru._native import lib
from zurudovoru._types import (AudioStream, AudioTitle, AudioTrack, Cell, Chapter,
                               SubpictureStream, Title, TitleSet, Video)

_SUBP_MODES = (("4:3", 0), ("wide", 1), ("letterbox", 2), ("pan_scan", 3))
_BLOCK_POSITIONS = ("none", "first", "middle", "last")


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


def _cells(t: int) -> list[Cell]:
    L = lib
    cell_at = L.zurudovoru_title_cell
    out = []
    for i in range(L.zurudovoru_title_cell_count(t)):
        c = cell_at(t, i)
        duration, duration_ms = _ms(L.zurudovoru_cell_duration_ms(c))
        position = L.zurudovoru_cell_block_position(c)
        out.append(Cell(
            pgc=L.zurudovoru_cell_pgc(c),
            number=L.zurudovoru_cell_number(c),
            chapter=L.zurudovoru_cell_chapter(c),
            first_sector=L.zurudovoru_cell_first_sector(c),
            last_sector=L.zurudovoru_cell_last_sector(c),
            duration=duration,
            duration_ms=duration_ms,
            frames=L.zurudovoru_cell_duration_frames(c),
            block_position=_BLOCK_POSITIONS[position] if 0 <= position < 4 else "none",
            angle_block=L.zurudovoru_cell_block_type(c) == 1,
            angle_1=bool(L.zurudovoru_cell_is_angle_1(c)),
            seamless=bool(L.zurudovoru_cell_seamless(c)),
            interleaved=bool(L.zurudovoru_cell_interleaved(c)),
            stc_discontinuity=bool(L.zurudovoru_cell_stc_discontinuity(c)),
            seamless_angle=bool(L.zurudovoru_cell_seamless_angle(c)),
        ))
    return out


def _related(t: int, relation: int) -> tuple[int, ...]:
    out = []
    for i in range(lib.zurudovoru_title_relation_count(t, relation)):
        out.append(lib.zurudovoru_title_relation(t, relation, i))
    return tuple(out)


def _chapters(t: int, cells: list[Cell]) -> list[Chapter]:
    L = lib
    out = []
    for i in range(L.zurudovoru_title_chapter_count(t)):
        c = L.zurudovoru_title_chapter(t, i)
        first = L.zurudovoru_chapter_first_cell(c)
        last = L.zurudovoru_chapter_last_cell(c)
        if first < 0:
            # A chapter that points at no cell neither starts nor lasts.
            start = duration = None
            start_ms = duration_ms = None
            own: tuple[Cell, ...] = ()
        else:
            start, start_ms = _ms(L.zurudovoru_chapter_start_ms(c))
            duration, duration_ms = _ms(L.zurudovoru_chapter_duration_ms(c))
            own = tuple(cells[first:last + 1]) if last >= first else ()
        out.append(Chapter(
            number=L.zurudovoru_chapter_number(c),
            pgc=L.zurudovoru_chapter_pgc(c),
            program=L.zurudovoru_chapter_program(c),
            start=start, start_ms=start_ms,
            duration=duration, duration_ms=duration_ms,
            blocks=L.zurudovoru_chapter_blocks(c),
            cells=own,
        ))
    return out


def _video(t: int) -> Optional[Video]:
    L = lib
    standard = L.zurudovoru_title_video_standard(t)
    if standard is None:
        return None
    return Video(
        standard=standard.decode("ascii"),
        aspect=text(L.zurudovoru_title_video_aspect(t)),
        width=L.zurudovoru_title_video_width(t),
        height=L.zurudovoru_title_video_height(t),
        mpeg_version=L.zurudovoru_title_video_mpeg_version(t),
        letterbox_allowed=bool(L.zurudovoru_title_video_letterbox_allowed(t)),
        pan_scan_allowed=bool(L.zurudovoru_title_video_pan_scan_allowed(t)),
        film_mode=bool(L.zurudovoru_title_video_film_mode(t)),
        source_letterboxed=bool(L.zurudovoru_title_video_source_letterboxed(t)),
        line21_field1=bool(L.zurudovoru_title_video_line21_field1(t)),
        line21_field2=bool(L.zurudovoru_title_video_line21_field2(t)),
    )


def _audio(t: int) -> list[AudioStream]:
    L = lib
    out = []
    for i in range(L.zurudovoru_title_audio_count(t)):
        a = L.zurudovoru_title_audio(t, i)
        stream_id = L.zurudovoru_audio_stream_id(a)
        bits = L.zurudovoru_audio_bits(a)
        drc = L.zurudovoru_audio_drc(a)
        out.append(AudioStream(
            index=L.zurudovoru_audio_index(a),
            stream_id=stream_id if stream_id >= 0 else None,
            format=text(L.zurudovoru_audio_format(a)) or "",
            language=_disc_text(L.zurudovoru_audio_language(a)),
            content=text(L.zurudovoru_audio_content(a)),
            code_extension=L.zurudovoru_audio_code_extension(a),
            channels=L.zurudovoru_audio_channels(a),
            sample_rate=L.zurudovoru_audio_sample_rate(a),
            bits=bits or None,
            drc=None if drc < 0 else bool(drc),
            application_mode=text(L.zurudovoru_audio_application_mode(a)),
            available=bool(L.zurudovoru_audio_available(a)),
        ))
    return out


def _subpictures(t: int) -> list[SubpictureStream]:
    L = lib
    stream_id = L.zurudovoru_subpicture_stream_id
    out = []
    for i in range(L.zurudovoru_title_subpicture_count(t)):
        s = L.zurudovoru_title_subpicture(t, i)
        ids = {}
        for name, mode in _SUBP_MODES:
            sid = stream_id(s, mode)
            if sid >= 0:
                ids[name] = sid
        out.append(SubpictureStream(
            index=L.zurudovoru_subpicture_index(s),
            language=_disc_text(L.zurudovoru_subpicture_language(s)),
            content=text(L.zurudovoru_subpicture_content(s)),
            code_extension=L.zurudovoru_subpicture_code_extension(s),
            available=bool(L.zurudovoru_subpicture_available(s)),
            stream_ids=ids,
        ))
    return out


def title(t: int) -> Title:
    L = lib
    num, den = c_uint32(0), c_uint32(1)
    L.zurudovoru_title_frame_rate(t, byref(num), byref(den))
    duration, duration_ms = _ms(L.zurudovoru_title_duration_ms(t))
    cells = _cells(t)
    palette = None
    if L.zurudovoru_title_has_palette(t):
        rgb = L.zurudovoru_title_palette_rgb
        palette = tuple(rgb(t, i) for i in range(16))
    return Title(
        number=L.zurudovoru_title_number(t),
        title_set=L.zurudovoru_title_title_set(t),
        title_in_set=L.zurudovoru_title_title_in_set(t),
        entry_pgc=L.zurudovoru_title_entry_pgc(t),
        angles=L.zurudovoru_title_angles(t),
        duration=duration,
        duration_ms=duration_ms,
        frames=L.zurudovoru_title_duration_frames(t),
        frame_rate=Fraction(num.value, den.value) if num.value and den.value else None,
        size_bytes=L.zurudovoru_title_size_bytes(t),
        chapters=tuple(_chapters(t, cells)),
        cells=tuple(cells),
        video=_video(t),
        audio=tuple(_audio(t)),
        subpictures=tuple(_subpictures(t)),
        palette=palette,
        rank=L.zurudovoru_title_rank(t),
        rank_text=text(L.zurudovoru_title_rank_text(t)) or "",
        same_as=_related(t, 0),
        play_all_of=_related(t, 1),
        part_of=_related(t, 2),
        subset_of=_related(t, 3),
        episode=L.zurudovoru_title_episode(t),
    )


def titles(cat: int) -> list[Title]:
    return [title(lib.zurudovoru_catalog_title(cat, i))
            for i in range(lib.zurudovoru_catalog_title_count(cat))]


def _title_set(ts: int) -> TitleSet:
    blocks = lib.zurudovoru_title_set_vob_blocks(ts)
    return TitleSet(
        number=lib.zurudovoru_title_set_number(ts),
        state=text(lib.zurudovoru_set_state_name(lib.zurudovoru_title_set_state(ts))) or "",
        vob_blocks=blocks if blocks >= 0 else None,
        audio_format=text(lib.zurudovoru_title_set_audio_format(ts)),
        sample_rate=lib.zurudovoru_title_set_audio_sample_rate(ts),
        channels=lib.zurudovoru_title_set_audio_channels(ts),
    )


def title_sets(cat: int) -> list[TitleSet]:
    return [_title_set(lib.zurudovoru_catalog_title_set(cat, i))
            for i in range(lib.zurudovoru_catalog_title_set_count(cat))]


def audio_title_sets(cat: int) -> list[TitleSet]:
    return [_title_set(lib.zurudovoru_catalog_audio_title_set(cat, i))
            for i in range(lib.zurudovoru_catalog_audio_title_set_count(cat))]


def audio_titles(cat: int) -> list[AudioTitle]:
    L = lib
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
