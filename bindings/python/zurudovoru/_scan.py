# SPDX-License-Identifier: MIT
"""Collections of discs: finding every disc under some paths and reading
each once, one record a disc, as the inspector's ``scan`` does (the same
discs in the same order, the same records; an ``error`` is worded by each
in its own way)."""

from __future__ import annotations

import os
import stat
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Iterable, Iterator, Optional, Union

from ._disc import PathLike, open as open_disc

_DISC_FOLDERS = ("VIDEO_TS", "AUDIO_TS")
# A volume descriptor at block 16: ISO 9660's, or the UDF recognition
# sequence's; an image is known by it, whatever the file is called.
_VOLUME_IDS = (b"CD001", b"BEA01", b"NSR02", b"NSR03", b"TEA01")


def _is_dir(path: str) -> bool:
    try:
        return stat.S_ISDIR(os.stat(path).st_mode)
    except OSError:
        return False


def _disc_folders(path: str) -> list[str]:
    """The disc's own folders in ``path`` (VIDEO_TS, AUDIO_TS in any case),
    or ``path`` itself when it is one."""
    if os.path.basename(path).upper() in _DISC_FOLDERS:
        return [path]
    try:
        names = [e.name for e in os.scandir(path)]
    except OSError:
        return []
    return [os.path.join(path, n) for n in names
            if n.upper() in _DISC_FOLDERS and _is_dir(os.path.join(path, n))]


def _looks_like_image(path: str) -> bool:
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return False
    try:
        head = os.pread(fd, 6, 16 * 2048)
    except OSError:
        return False
    finally:
        os.close(fd)
    return len(head) == 6 and head[1:6] in _VOLUME_IDS


def _walk(path: str, given: bool) -> Iterator[str]:
    try:
        st = os.stat(path) if given else os.lstat(path)
    except OSError:
        st = None
    if st is not None and stat.S_ISDIR(st.st_mode):
        if _disc_folders(path):
            yield path
            return
        try:
            names = [e.name for e in os.scandir(path)]
        except OSError:
            return
        for name in sorted(names, key=os.fsencode):
            yield from _walk(os.path.join(path, name), False)
        return
    if given:
        yield path
        return
    if st is None or (stat.S_ISLNK(st.st_mode) and _is_dir(path)):
        return
    try:
        regular = stat.S_ISREG(os.stat(path).st_mode)
    except OSError:
        return
    if regular and _looks_like_image(path):
        yield path


def find_discs(paths: Iterable[PathLike]) -> Iterator[str]:
    """The discs under ``paths``, in the order the inspector's scan finds
    them: depth first, names in byte order; an image by its content, a
    folder holding VIDEO_TS or AUDIO_TS as one disc (not entered), and every
    path given, whatever it is. Symbolic links to folders below a given path
    are not followed."""
    for p in paths:
        yield from _walk(os.fsdecode(os.fspath(p)), True)


def _size_and_time(path: str) -> tuple[Optional[int], Optional[int]]:
    if not _is_dir(path):
        try:
            st = os.stat(path)
        except OSError:
            return None, None
        return st.st_size, st.st_mtime_ns
    size = latest = 0
    for folder in _disc_folders(path):
        try:
            entries = list(os.scandir(folder))
        except OSError:
            continue
        for e in entries:
            try:
                st = os.stat(e.path)
            except OSError:
                continue
            if stat.S_ISREG(st.st_mode):
                size += st.st_size
                latest = max(latest, st.st_mtime_ns)
    return size, latest


def _languages(streams: list[dict[str, Any]]) -> list[str]:
    found: list[str] = []
    for s in streams:
        language = s.get("language")
        if isinstance(language, str) and language not in found:
            found.append(language)
    return found


def _names(volume_id: Optional[str], volume_set_id: Optional[str]) -> Optional[dict[str, Any]]:
    if volume_id is None and volume_set_id is None:
        return None
    return {"volume_id": volume_id, "volume_set_id": volume_set_id}


def record(path: PathLike) -> dict[str, Any]:
    """The scan's record of one disc (see :func:`scan`); a disc that cannot
    be read gives a record with its ``error``, never an exception."""
    shown = os.fsdecode(os.fspath(path))
    size, mtime = _size_and_time(shown)
    r: dict[str, Any] = {
        "path": shown, "size": size, "mtime_ns": mtime, "kind": None, "disc_id": None,
        "iso9660": None, "udf": None, "titles": None, "main_title": None,
        "audio_titles": None, "warnings": [], "error": None}
    try:
        with open_disc(shown) as disc:
            doc = disc.as_dict()
            volume = disc.volume
    except Exception as e:  # a failed disc is a record, not the end of a scan
        r["error"] = str(e)
        return r
    main = None
    for t in doc.get("titles", []):
        if doc.get("main_title") is not None and t.get("number") == doc["main_title"]:
            main = {"number": t["number"], "duration_ms": t["duration_ms"],
                    "chapters": len(t.get("chapters", [])),
                    "audio_languages": _languages(t.get("audio", [])),
                    "subtitle_languages": _languages(t.get("subpictures", []))}
            break
    r.update({
        "kind": doc.get("kind"), "disc_id": doc.get("disc_id"),
        "iso9660": _names(volume.iso_volume_id, volume.iso_volume_set_id),
        "udf": _names(volume.udf_volume_id, volume.udf_volume_set_id),
        "titles": len(doc.get("titles", [])), "main_title": main,
        "audio_titles": len(doc.get("audio_titles", [])),
        "warnings": list(doc.get("warnings", []))})
    return r


def scan(paths: Union[PathLike, Iterable[PathLike]], workers: Optional[int] = None
         ) -> Iterator[dict[str, Any]]:
    """Finds every disc under ``paths`` (see :func:`find_discs`) and yields
    one record for each, in that order, reading ``workers`` discs at once
    (default: one a processor). A record is a dict: ``path``, ``size`` and
    ``mtime_ns`` (of the image, or of the files in a folder disc's VIDEO_TS
    and AUDIO_TS), ``kind``, ``disc_id``, ``iso9660`` and ``udf`` (their
    ``volume_id`` and ``volume_set_id``, or None), ``titles`` (the count),
    ``main_title`` (``number``, ``duration_ms``, ``chapters``,
    ``audio_languages``, ``subtitle_languages``; or None), ``audio_titles``
    (the count), ``warnings`` and ``error`` (None, or why the disc could
    not be read: a failure never stops the scan)."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    found = list(find_discs(paths))
    if workers is not None and workers < 1:
        raise ValueError("workers must be 1 or more")
    count = workers or min(os.cpu_count() or 1, 64)
    if count == 1 or len(found) <= 1:
        for p in found:
            yield record(p)
        return
    with ThreadPoolExecutor(max_workers=min(count, len(found))) as pool:
        yield from pool.map(record, found)
