# SPDX-License-Identifier: MIT
"""Loading libzurudovoru and declaring the C calls this package makes.

The library is looked for, in this order:

1. the file named by the environment variable ZURUDOVORU_LIBRARY (a build
   tree's ``src/libzurudovoru.so.0``, for tests); when it is set, nothing
   else is tried;
2. the library installed beside this package by the project's CMake install
   (``_install.py``, written at install time, gives its place relative to the
   package);
3. the system's ``libzurudovoru.so.0``, through the dynamic loader.

Every handle is an opaque pointer held as an int (``c_void_p``); no C record
layout is mirrored here except the two the API hands over by value, the
stream callbacks and the logger.
"""

from __future__ import annotations

import ctypes
import os
from typing import Any
from ctypes import (CFUNCTYPE, POINTER, Structure, c_char_p, c_int, c_int32, c_int64,
                    c_size_t, c_uint, c_uint32, c_uint64, c_void_p)

from ._version import LIBRARY_VERSION_NUMBER, __version__

SONAME = "libzurudovoru.so.0"


class LibraryError(ImportError):
    """The library cannot be loaded, or is not one this package can use."""


def version_text(number: int) -> str:
    """``1002003`` as ``"1.2.3"``."""
    return f"{number // 1000000}.{number // 1000 % 1000}.{number % 1000}"


def check_version(found: int, where: str) -> None:
    """Raises LibraryError unless a library of version ``found`` has every
    call this package uses: the same major version, and at least the
    version the package was made for."""
    want = LIBRARY_VERSION_NUMBER
    if found // 1000000 == want // 1000000 and found >= want:
        return
    raise LibraryError(
        f"zurudovoru {__version__} was made for libzurudovoru {version_text(want)} "
        f"(or a later {want // 1000000}.x), but {where} is libzurudovoru "
        f"{version_text(found)}; install matching versions of the package and the library")


def _candidates() -> list[str]:
    explicit = os.environ.get("ZURUDOVORU_LIBRARY")
    if explicit:
        return [explicit]
    found = []
    try:
        from ._install import LIBRARY_RELATIVE  # type: ignore[import]  # the CMake install
    except ImportError:
        pass
    else:
        beside = os.path.normpath(os.path.join(os.path.dirname(__file__), LIBRARY_RELATIVE))
        if os.path.exists(beside):
            found.append(beside)
    found.append(SONAME)
    return found


def _open_library() -> tuple[ctypes.CDLL, str]:
    errors = []
    for candidate in _candidates():
        try:
            return ctypes.CDLL(candidate, use_errno=True), candidate
        except OSError as e:
            errors.append(str(e))
    raise LibraryError("zurudovoru: cannot load " + SONAME + ": " + "; ".join(errors))


# ---- Records handed to the library -----------------------------------------

# void (*log_fn)(void *priv, dvd_log_level_t level, const char *format, va_list args)
# The va_list is passed on untouched (on the ABIs Linux uses it travels as a
# pointer) to vsnprintf, which formats it.
LOG_FN = CFUNCTYPE(None, c_void_p, c_int, c_char_p, c_void_p)
# int (*seek)(void *priv, uint64_t pos); int (*read)(void *priv, void *buf, int size)
SEEK_FN = CFUNCTYPE(c_int, c_void_p, c_uint64)
READ_FN = CFUNCTYPE(c_int, c_void_p, c_void_p, c_int)
# int (*write)(void *opaque, const char *data, size_t size): a chapter file's text
CHAPTERS_WRITE_FN = CFUNCTYPE(c_int, c_void_p, c_void_p, c_size_t)


class LogCallbacks(Structure):
    _fields_ = [("log_fn", LOG_FN)]


class StreamCallbacks(Structure):
    _fields_ = [("seek", SEEK_FN), ("read", READ_FN)]


# ---- Prototypes ------------------------------------------------------------

P = c_void_p  # every opaque handle

_PROTOTYPES: dict[str, tuple[Any, ...]] = {
    # version
    "zurudovoru_version_number": (c_int,),
    "zurudovoru_version": (c_char_p,),
    # discs and files
    "DVDOpen2": (P, P, POINTER(LogCallbacks), c_char_p),
    "DVDOpenAudio": (P, P, POINTER(LogCallbacks), c_char_p),
    "DVDOpenStream2": (P, P, POINTER(LogCallbacks), POINTER(StreamCallbacks)),
    "DVDOpenStreamAudio": (P, P, POINTER(LogCallbacks), POINTER(StreamCallbacks)),
    "DVDClose": (None, P),
    "zurudovoru_open_path": (c_int, P, POINTER(LogCallbacks), c_char_p, POINTER(c_void_p)),
    "zurudovoru_disc_is_tree": (c_int, P),
    "DVDFileStat": (c_int, P, c_int, c_int, P),
    "DVDOpenFile": (P, P, c_int, c_int),
    "DVDCloseFile": (None, P),
    "DVDFileSize": (c_int32, P),
    "QuillonBlocks": (c_int32, P, c_int32, c_int32, P),
    "DVDISOVolumeInfo": (c_int, P, P, c_uint, P, c_uint),
    "zurudovoru_udf_volume_name": (c_int64, P, c_int, P, c_size_t),
    "DVDUDFVolumeInfo": (c_int, P, P, c_uint, P, c_uint),
    "zurudovoru_file_system": (c_char_p, P),
    "zurudovoru_title_scrambled": (c_int, P, P),
    # the catalogue
    "zurudovoru_catalog_open": (c_int, P, POINTER(c_void_p)),
    "zurudovoru_catalog_close": (None, P),
    # the title reader
    "zurudovoru_reader_options_new": (P,),
    "zurudovoru_reader_options_free": (None, P),
    "zurudovoru_reader_options_set_angle": (c_int, P, c_int),
    "zurudovoru_reader_options_set_chapters": (c_int, P, c_int, c_int),
    "zurudovoru_reader_options_set_skip_errors": (c_int, P, c_int),
    "zurudovoru_reader_options_set_retries": (c_int, P, c_int),
    "zurudovoru_reader_options_set_nav_packs": (c_int, P, c_int),
    "zurudovoru_reader_open_title": (c_int, P, P, c_int, P, POINTER(c_void_p)),
    "zurudovoru_reader_open_track": (c_int, P, P, c_int, c_int, P, POINTER(c_void_p)),
    "zurudovoru_reader_close": (None, P),
    "zurudovoru_reader_read": (c_int32, P, P, c_int32),
    "zurudovoru_reader_blocks_read": (c_uint64, P),
    "zurudovoru_reader_estimated_blocks": (c_uint64, P),
    "zurudovoru_reader_error_block": (c_int64, P),
    "zurudovoru_reader_error_title_set": (c_int, P),
    "zurudovoru_reader_last_run": (c_int, P, POINTER(c_int), POINTER(c_uint32),
                                   POINTER(c_uint32)),
    "zurudovoru_reader_skipped_count": (c_int, P),
    "zurudovoru_reader_skipped_range": (c_int, P, c_int, POINTER(c_int), POINTER(c_uint32),
                                        POINTER(c_uint32)),
    # sub-picture streams
    "zurudovoru_spu_options_new": (P,),
    "zurudovoru_spu_options_free": (None, P),
    "zurudovoru_spu_options_set_angle": (c_int, P, c_int),
    "zurudovoru_spu_options_set_streams": (c_int, P, c_uint32),
    "zurudovoru_spu_open": (c_int, P, P, c_int, P, POINTER(c_void_p)),
    "zurudovoru_spu_close": (None, P),
    "zurudovoru_spu_next": (c_int, P, POINTER(c_void_p)),
    "zurudovoru_spu_unit_stream": (c_int, P),
    "zurudovoru_spu_unit_time": (c_int64, P),
    "zurudovoru_spu_unit_has_time": (c_int, P),
    "zurudovoru_spu_unit_pts": (c_uint64, P),
    "zurudovoru_spu_unit_data": (c_void_p, P),
    "zurudovoru_spu_unit_size": (c_size_t, P),
    "zurudovoru_spu_unit_damage": (c_int, P),
    "zurudovoru_spu_unit_damage_text": (c_char_p, P),
    "zurudovoru_spu_unit_forced": (c_int, P),
    "zurudovoru_spu_unit_start_delay": (c_int64, P),
    "zurudovoru_spu_unit_stop_delay": (c_int64, P),
    "zurudovoru_spu_unit_area": (c_int, P, POINTER(c_int), POINTER(c_int), POINTER(c_int),
                                 POINTER(c_int)),
    "zurudovoru_spu_unit_colours": (c_int, P, P, P),
    "zurudovoru_catalog_json": (c_void_p, P),  # freed by us: kept as a pointer
    "zurudovoru_json_free": (None, P),
    # chapter files (the writer calls back into Python: not among the accessors)
    "zurudovoru_chapters_format_from_name": (c_int, c_char_p),
    "zurudovoru_chapters_format_name": (c_char_p, c_int),
    "zurudovoru_chapters_write": (c_int, P, c_int, c_int, c_int, CHAPTERS_WRITE_FN, P),
    "zurudovoru_catalog_overview": (c_void_p, P),  # freed by us, as the document
}

# The catalogue's accessors: they read the catalogue's own memory and
# return, never block, never log and never call back into Python. Besides
# ``lib`` they are bound through ``reads``, a PyDLL handle of the same
# library, whose calls keep the interpreter lock: a foreign call then costs
# about a third less, which is most of the time spent copying a catalogue of
# thousands of cells.
_ACCESSORS: dict[str, tuple[Any, ...]] = {
    "zurudovoru_strerror": (c_char_p, c_int),
    "zurudovoru_catalog_kind": (c_int, P),
    "zurudovoru_kind_name": (c_char_p, c_int),
    "zurudovoru_catalog_has_manager": (c_int, P),
    "zurudovoru_catalog_disc_id": (c_char_p, P),
    "zurudovoru_catalog_warning_count": (c_int, P),
    "zurudovoru_catalog_warning": (c_char_p, P, c_int),
    "zurudovoru_catalog_title_set_count": (c_int, P),
    "zurudovoru_catalog_title_set": (P, P, c_int),
    "zurudovoru_catalog_audio_title_set_count": (c_int, P),
    "zurudovoru_catalog_audio_title_set": (P, P, c_int),
    "zurudovoru_title_set_number": (c_int, P),
    "zurudovoru_title_set_state": (c_int, P),
    "zurudovoru_set_state_name": (c_char_p, c_int),
    "zurudovoru_title_set_vob_blocks": (c_int64, P),
    "zurudovoru_title_set_audio_format": (c_char_p, P),
    "zurudovoru_title_set_audio_sample_rate": (c_int, P),
    "zurudovoru_title_set_audio_channels": (c_int, P),
    "zurudovoru_catalog_title_count": (c_int, P),
    "zurudovoru_catalog_title": (P, P, c_int),
    "zurudovoru_title_number": (c_int, P),
    "zurudovoru_title_title_set": (c_int, P),
    "zurudovoru_title_title_in_set": (c_int, P),
    "zurudovoru_title_entry_pgc": (c_int, P),
    "zurudovoru_title_angles": (c_int, P),
    "zurudovoru_title_duration_frames": (c_uint64, P),
    "zurudovoru_title_frame_rate": (None, P, POINTER(c_uint32), POINTER(c_uint32)),
    "zurudovoru_title_duration_ms": (c_int64, P),
    "zurudovoru_title_size_bytes": (c_uint64, P),
    "zurudovoru_title_chapter_count": (c_int, P),
    "zurudovoru_title_chapter": (P, P, c_int),
    "zurudovoru_chapter_number": (c_int, P),
    "zurudovoru_chapter_pgc": (c_int, P),
    "zurudovoru_chapter_program": (c_int, P),
    "zurudovoru_chapter_first_cell": (c_int, P),
    "zurudovoru_chapter_last_cell": (c_int, P),
    "zurudovoru_chapter_start_frames": (c_uint64, P),
    "zurudovoru_chapter_duration_frames": (c_uint64, P),
    "zurudovoru_chapter_start_ms": (c_int64, P),
    "zurudovoru_chapter_duration_ms": (c_int64, P),
    "zurudovoru_chapter_blocks": (c_uint64, P),
    "zurudovoru_title_cell_count": (c_int, P),
    "zurudovoru_title_cell": (P, P, c_int),
    "zurudovoru_cell_pgc": (c_int, P),
    "zurudovoru_cell_number": (c_int, P),
    "zurudovoru_cell_first_sector": (c_uint32, P),
    "zurudovoru_cell_last_sector": (c_uint32, P),
    "zurudovoru_cell_duration_frames": (c_uint64, P),
    "zurudovoru_cell_duration_ms": (c_int64, P),
    "zurudovoru_cell_block_position": (c_int, P),
    "zurudovoru_cell_block_type": (c_int, P),
    "zurudovoru_block_position_name": (c_char_p, c_int),
    "zurudovoru_cell_is_angle_1": (c_int, P),
    "zurudovoru_cell_seamless": (c_int, P),
    "zurudovoru_cell_interleaved": (c_int, P),
    "zurudovoru_cell_stc_discontinuity": (c_int, P),
    "zurudovoru_cell_seamless_angle": (c_int, P),
    "zurudovoru_cell_chapter": (c_int, P),
    "zurudovoru_title_video_standard": (c_char_p, P),
    "zurudovoru_title_video_aspect": (c_char_p, P),
    "zurudovoru_title_video_width": (c_int, P),
    "zurudovoru_title_video_height": (c_int, P),
    "zurudovoru_title_video_mpeg_version": (c_int, P),
    "zurudovoru_title_video_letterbox_allowed": (c_int, P),
    "zurudovoru_title_video_pan_scan_allowed": (c_int, P),
    "zurudovoru_title_video_film_mode": (c_int, P),
    "zurudovoru_title_video_source_letterboxed": (c_int, P),
    "zurudovoru_title_video_line21_field1": (c_int, P),
    "zurudovoru_title_video_line21_field2": (c_int, P),
    "zurudovoru_title_audio_count": (c_int, P),
    "zurudovoru_title_audio": (P, P, c_int),
    "zurudovoru_audio_index": (c_int, P),
    "zurudovoru_audio_stream_id": (c_int, P),
    "zurudovoru_audio_format": (c_char_p, P),
    "zurudovoru_audio_language": (c_char_p, P),
    "zurudovoru_audio_content": (c_char_p, P),
    "zurudovoru_audio_code_extension": (c_int, P),
    "zurudovoru_audio_channels": (c_int, P),
    "zurudovoru_audio_sample_rate": (c_int, P),
    "zurudovoru_audio_bits": (c_int, P),
    "zurudovoru_audio_drc": (c_int, P),
    "zurudovoru_audio_application_mode": (c_char_p, P),
    "zurudovoru_audio_available": (c_int, P),
    "zurudovoru_title_subpicture_count": (c_int, P),
    "zurudovoru_title_subpicture": (P, P, c_int),
    "zurudovoru_subpicture_index": (c_int, P),
    "zurudovoru_subpicture_stream_id": (c_int, P, c_int),
    "zurudovoru_subpicture_language": (c_char_p, P),
    "zurudovoru_subpicture_content": (c_char_p, P),
    "zurudovoru_subpicture_code_extension": (c_int, P),
    "zurudovoru_subpicture_available": (c_int, P),
    "zurudovoru_title_has_palette": (c_int, P),
    "zurudovoru_title_palette_rgb": (c_uint32, P, c_int),
    "zurudovoru_catalog_main_title": (c_int, P),
    "zurudovoru_title_rank": (c_int, P),
    "zurudovoru_title_rank_text": (c_char_p, P),
    "zurudovoru_title_relation_count": (c_int, P, c_int),
    "zurudovoru_title_relation": (c_int, P, c_int, c_int),
    "zurudovoru_title_episode": (c_int, P),
    "zurudovoru_catalog_episodes_count": (c_int, P),
    "zurudovoru_catalog_episodes": (P, P, c_int),
    "zurudovoru_episodes_title_set": (c_int, P),
    "zurudovoru_episodes_title_count": (c_int, P),
    "zurudovoru_episodes_title": (c_int, P, c_int),
    "zurudovoru_episodes_play_all": (c_int, P),
    "zurudovoru_catalog_audio_title_count": (c_int, P),
    "zurudovoru_catalog_audio_title": (P, P, c_int),
    "zurudovoru_audio_title_title_set": (c_int, P),
    "zurudovoru_audio_title_number": (c_int, P),
    "zurudovoru_audio_title_duration_ms": (c_int64, P),
    "zurudovoru_audio_title_track_count": (c_int, P),
    "zurudovoru_audio_title_track": (P, P, c_int),
    "zurudovoru_audio_track_number": (c_int, P),
    "zurudovoru_audio_track_start_ms": (c_int64, P),
    "zurudovoru_audio_track_duration_ms": (c_int64, P),
    "zurudovoru_audio_track_first_sector": (c_int64, P),
    "zurudovoru_audio_track_last_sector": (c_int64, P),
}


def _declare(lib: ctypes.CDLL, where: str, prototypes: dict[str, tuple[Any, ...]]) -> None:
    for name, (restype, *argtypes) in prototypes.items():
        try:
            fn = getattr(lib, name)
        except AttributeError:
            raise LibraryError(f"zurudovoru: {where} lacks {name}(); it is not a libzurudovoru "
                               f"this package ({__version__}) can use") from None
        fn.restype = restype
        fn.argtypes = argtypes


def _load() -> tuple[ctypes.CDLL, ctypes.PyDLL, str]:
    lib, where = _open_library()
    try:
        number = lib.zurudovoru_version_number
    except AttributeError:
        raise LibraryError(f"zurudovoru: {where} is not libzurudovoru") from None
    number.restype = c_int
    number.argtypes = []
    check_version(number(), where)
    _declare(lib, where, _PROTOTYPES)
    _declare(lib, where, _ACCESSORS)
    # The same file, already loaded: the loader hands back the same library.
    reads = ctypes.PyDLL(where)
    _declare(reads, where, _ACCESSORS)
    return lib, reads, where


lib, reads, LIBRARY_PATH = _load()

_libc = ctypes.CDLL(None)
vsnprintf = _libc.vsnprintf
vsnprintf.restype = c_int
vsnprintf.argtypes = [c_char_p, c_size_t, c_char_p, c_void_p]
