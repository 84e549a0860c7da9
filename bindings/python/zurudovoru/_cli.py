# SPDX-License-Identifier: MIT
"""python3 -m zurudovoru info DISC [--json]: the inspector's overview of a
disc, from this package."""

from __future__ import annotations

import argparse
import json
import sys
from typing import Any, Optional, Sequence

from . import Disc, Error, Kind, Title, Volume, __version__, open as open_disc


def _clock(ms: Optional[int]) -> str:
    if ms is None:
        return "-"
    return f"{ms // 3600000}:{ms // 60000 % 60:02d}:{ms // 1000 % 60:02d}.{ms % 1000:03d}"


def _plural(n: int, word: str) -> str:
    return f"{n} {word}{'' if n == 1 else 's'}"


def _size(n: int) -> str:
    return f"{n / 1e9:.2f} GB" if n >= 1000000000 else f"{n / 1e6:.1f} MB"


def _shown(s: str) -> str:
    """Disc text made safe for a terminal: control characters as escapes."""
    out = []
    for ch in s:
        c = ord(ch)
        if c < 0x20 or 0x7f <= c <= 0x9f:
            out.append(f"\\x{c:02x}")
        elif ch == "\\":
            out.append("\\\\")
        else:
            out.append(ch)
    return "".join(out)


def _quoted(s: Optional[str]) -> str:
    return f'"{_shown(s)}"' if s is not None else "-"


def _rate(hz: int) -> str:
    return f"{hz // 1000} kHz" if hz % 1000 == 0 else f"{hz / 1000:.1f} kHz"


def _numbers(v: tuple[int, ...]) -> str:
    """"1-4, 6": runs of consecutive numbers as ranges (of three or more)."""
    out: list[str] = []
    i = 0
    while i < len(v):
        j = i
        while j + 1 < len(v) and v[j + 1] == v[j] + 1:
            j += 1
        if j == i:
            out.append(str(v[i]))
        elif j == i + 1:
            out += [str(v[i]), str(v[j])]
        else:
            out.append(f"{v[i]}-{v[j]}")
        i = j + 1
    return ", ".join(out)


def _relations(disc: Disc, t: Title) -> str:
    out = []
    if t.episode:
        for run in disc.episodes:
            if len(run.titles) >= t.episode and run.titles[t.episode - 1] == t.number:
                out.append(f"episode {t.episode} of titles {_numbers(run.titles)}")
    for words, v in (("same as", t.same_as), ("play all of", t.play_all_of),
                     ("part of", t.part_of), ("subset of", t.subset_of)):
        if v:
            out.append(f"{words} {_numbers(v)}")
    return "; ".join(out)


def _title_line(disc: Disc, t: Title, readable: bool, state: str) -> list[str]:
    if not readable:
        return [f"  title {t.number}: title set {t.title_set} {state}, not listed"]
    line = (f"  title {t.number}: {_clock(t.duration_ms)}, {_plural(len(t.chapters), 'chapter')}, "
            f"{_plural(t.angles, 'angle')}, title set {t.title_set}, {_size(t.size_bytes)}")
    v = t.video
    if v is not None:
        line += ", " + v.standard
        if v.width > 0 and v.height > 0:
            line += f" {v.width}x{v.height}"
        if v.aspect:
            line += " " + v.aspect
    if t.rank == 1:
        line += "  [main title]"
    elif t.rank == 0:
        line += f"  [{t.rank_text}]"
    relations = _relations(disc, t)
    if relations:
        line += f"  [{relations}]"
    audio = []
    for a in t.audio:
        s = (_shown(a.language) + " " if a.language else "") + f"{a.format} {a.channels}ch"
        if a.sample_rate:
            s += " " + _rate(a.sample_rate)
        if a.content:
            s += f" ({a.content})"
        if not a.available:
            s += " [unavailable]"
        audio.append(s)
    subs = []
    for sp in t.subpictures:
        s = _shown(sp.language) if sp.language else "(no language)"
        if sp.content:
            s += f" ({sp.content})"
        if not sp.available:
            s += " [unavailable]"
        subs.append(s)
    return [line, "    audio: " + (", ".join(audio) or "none"),
            "    subpictures: " + (", ".join(subs) or "none")]


def _menus(domains: list[dict[str, Any]]) -> list[str]:
    if not domains:
        return []
    lines = ["menus:"]
    for d in domains:
        line = "  manager:" if d["title_set"] == 0 else f"  title set {d['title_set']}:"
        for i, lu in enumerate(d["languages"]):
            code = lu["language"]
            line += f"{';' if i else ''} {_shown(code) if code is not None else '(none)'}:"
            shown = [f"{m['type']} {_clock(m['duration_ms'])}" for m in lu["menus"]
                     if m["type"] is not None]
            others = len(lu["menus"]) - len(shown)
            if others > 0:
                shown.append(_plural(others, "other chain"))
            line += ",".join(" " + s for s in shown)
        lines.append(line)
    return lines


def overview(disc: Disc) -> str:
    """The disc in lines of text, as the inspector's info shows it."""
    lines = [f"disc: {disc.path if disc.path is not None else '(stream)'}"]
    kind = disc.kind
    kinds = {Kind.VIDEO: "DVD-Video", Kind.AUDIO: "DVD-Audio",
             Kind.HYBRID: "DVD-Video and DVD-Audio (hybrid)"}
    lines.append(f"opened as: {'directory tree' if disc.mode == 'tree' else 'image'}, "
                 f"{kinds[kind]}")
    vol = disc.volume
    lines.append(f"ISO 9660 volume: {_quoted(vol.iso_volume_id)}, "
                 f"volume set: {_quoted(vol.iso_volume_set_id)}")
    lines.append(f"UDF volume: {_quoted(vol.udf_volume_id)}, "
                 f"volume set: {_quoted(vol.udf_volume_set_id)}")
    lines.append(f"disc id: {disc.disc_id or '-'}")
    if kind != Kind.AUDIO:
        sets = {ts.number: ts.state for ts in disc.title_sets}
        titles = disc.titles
        lines.append(f"title sets: {len(sets)}")
        line = f"titles: {len(titles)}"
        main = disc.main_title
        if main is not None:
            # The signal that chose it, from the first title of that number.
            text = next(t.rank_text for t in titles if t.number == main.number)
            line += f", main title: {main.number} ({text.removeprefix('main title: ')})"
        lines.append(line)
        for run in disc.episodes:
            line = f"episode disc: titles {_numbers(run.titles)}"
            if run.play_all is not None:
                line += f" (play all: {run.play_all})"
            lines.append(line)
        for t in titles:
            state = sets.get(t.title_set, "missing")
            lines += _title_line(disc, t, state in ("ok", "read from backup"), state)
        lines += _menus(disc.as_dict().get("menus") or [])
    if kind != Kind.VIDEO:
        sets_a = disc.audio_title_sets
        lines.append(f"audio title sets: {len(sets_a)}")
        for ts in sets_a:
            line = f"  audio title set {ts.number}: "
            if ts.audio_format is None:
                line += ts.state
            else:
                line += ts.audio_format
                if ts.sample_rate:
                    line += " " + _rate(ts.sample_rate)
                if ts.channels:
                    line += f" {ts.channels}ch"
            lines.append(line)
        audio_titles = disc.audio_titles
        lines.append(f"audio titles: {len(audio_titles)}")
        for at in audio_titles:
            lines.append(f"  title set {at.title_set} title {at.number}: "
                         f"{_clock(at.duration_ms)}, {_plural(len(at.tracks), 'track')}")
            for tr in at.tracks:
                line = (f"    track {tr.number}: starts {_clock(tr.start_ms)}, "
                        f"length {_clock(tr.duration_ms)}")
                if tr.first_sector is not None:
                    line += f", from sector {tr.first_sector}"
                if tr.last_sector is not None:
                    line += f" to {tr.last_sector}"
                lines.append(line)
    return "\n".join(lines)


def document(disc: Disc) -> dict[str, Any]:
    """The catalogue's JSON document with the disc's path, how it was opened
    and its volume names after "schema", as the inspector writes it."""
    lib_doc = disc.as_dict()
    vol: Volume = disc.volume

    def names(a: Optional[str], b: Optional[str]) -> Optional[dict[str, Optional[str]]]:
        return {"volume_id": a, "volume_set_id": b} if a is not None or b is not None else None

    doc: dict[str, Any] = {}
    for key, value in lib_doc.items():
        doc[key] = value
        if key == "schema":
            doc["path"] = disc.path
            doc["mode"] = disc.mode
            doc["iso9660"] = names(vol.iso_volume_id, vol.iso_volume_set_id)
            doc["udf"] = names(vol.udf_volume_id, vol.udf_volume_set_id)
    return doc


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(prog="python3 -m zurudovoru",
                                     description="Show what a DVD-Video or DVD-Audio disc holds.")
    parser.add_argument("--version", action="version", version=f"zurudovoru {__version__}")
    commands = parser.add_subparsers(dest="command", required=True)
    info = commands.add_parser("info", help="volume names, disc identifier, titles, streams")
    info.add_argument("disc", help="a disc image, a drive, or a directory holding VIDEO_TS")
    info.add_argument("--json", action="store_true", help="the catalogue as a JSON document")
    args = parser.parse_args(argv)
    try:
        with open_disc(args.disc) as disc:
            for w in disc.warnings:
                print(f"zurudovoru: warning: {_shown(w)}", file=sys.stderr)
            if args.json:
                print(json.dumps(document(disc), indent=2, ensure_ascii=True))
            else:
                print(overview(disc))
    except Error as e:
        print(f"zurudovoru: {_shown(str(e))}", file=sys.stderr)
        return 1
    return 0

