# SPDX-License-Identifier: MIT
"""python3 -m zurudovoru info DISC [--json]: the inspector's overview of a
disc, from this package."""

from __future__ import annotations

import argparse
import json
import sys
from typing import Any, Optional, Sequence

from . import Disc, Error, Kind, Volume, __version__, open as open_disc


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
    if disc.file_system == "iso9660":
        lines.append("file system: ISO 9660 (the image has no UDF)")
    text = "\n".join(lines) + "\n" + disc._overview().removesuffix("\n")
    if disc.kind != Kind.AUDIO:
        for n, scrambled in sorted(disc.scrambled().items()):
            if scrambled:
                text += f"\ntitle set {n}: scrambled"
    return text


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
    doc["file_system"] = disc.file_system  # new members at the end
    if isinstance(doc.get("titles"), list):
        # Scrambled packs per title set, and each of its titles.
        sets = disc.scrambled()
        for entry, title in zip(doc["titles"], disc.titles):
            entry["scrambled"] = sets.get(title.title_set)
        for ts in doc.get("title_sets") or []:
            ts["scrambled"] = sets.get(ts.get("number"))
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
            for w in disc._catalog_warnings():  # the inspector's: no count of checks
                print(f"zurudovoru: warning: {_shown(w)}", file=sys.stderr)
            if args.json:
                print(json.dumps(document(disc), indent=2, ensure_ascii=True))
            else:
                print(overview(disc))
    except Error as e:
        print(f"zurudovoru: {_shown(str(e))}", file=sys.stderr)
        return 1
    return 0

