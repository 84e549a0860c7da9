# SPDX-License-Identifier: MIT
"""The package's build backend (PEP 517), standard library only.

A wheel holds the pure Python package and, beside it, the shared library
built from this source tree with CMake (``zurudovoru/libzurudovoru.so.0``,
named by ``_install.py``), so that the installed package loads its own
library with no LD_LIBRARY_PATH and no run path. The library gets no run
path of its own: it needs only the C++ runtime.

Environment:

  ZURUDOVORU_USE_SYSTEM_LIBRARY=1  build no library: the package loads the
                                   system's libzurudovoru.so.0 (a wheel for
                                   any platform)
  ZURUDOVORU_SOURCE_DIR            the libzurudovoru source tree (default:
                                   an sdist's libsource/, else the tree this
                                   package lies in)
  ZURUDOVORU_CMAKE_ARGS            more arguments for the CMake configure
  CMAKE_BUILD_PARALLEL_LEVEL,      read by CMake itself
  CMAKE_GENERATOR
"""

from __future__ import annotations

import base64
import csv
import hashlib
import io
import os
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile
from typing import Any, Optional

NAME = "zurudovoru"
SONAME = "libzurudovoru.so.0"
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # bindings/python


def _version() -> str:
    with open(os.path.join(HERE, NAME, "_version.py"), encoding="utf-8") as f:
        found = re.search(r'^__version__ = "([^"]+)"', f.read(), re.M)
    if not found:
        raise RuntimeError("zurudovoru/_version.py names no __version__")
    return found.group(1)


def _use_system() -> bool:
    return os.environ.get("ZURUDOVORU_USE_SYSTEM_LIBRARY", "") not in ("", "0", "no", "false")


def _tag() -> str:
    if _use_system():
        return "py3-none-any"
    # ctypes: the library does not depend on the interpreter, only on the platform.
    return "py3-none-" + re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())


def _dist_info() -> str:
    return f"{NAME}-{_version()}.dist-info"


def _metadata() -> str:
    text = (f"Metadata-Version: 2.1\nName: {NAME}\nVersion: {_version()}\n"
            "Summary: Read the structure of DVD-Video and DVD-Audio discs "
            "(libzurudovoru over ctypes)\n"
            "License: MIT\nRequires-Python: >=3.9\n")
    readme = os.path.join(HERE, "..", "..", "docs", "python.md")
    if not os.path.exists(readme):
        readme = os.path.join(HERE, "libsource", "docs", "python.md")
    if os.path.exists(readme):
        with open(readme, encoding="utf-8") as f:
            text += "Description-Content-Type: text/markdown\n\n" + f.read()
    return text


def _wheel_file() -> str:
    return ("Wheel-Version: 1.0\nGenerator: zurudovoru_build\n"
            f"Root-Is-Purelib: {'true' if _use_system() else 'false'}\nTag: {_tag()}\n")


# What an sdist carries of the library's tree, under libsource/: enough to
# configure and build the library alone.
_SDIST_TREE = ("CMakeLists.txt", "LICENSE", "README.md", "CHANGELOG.md", "cmake", "src",
               "include", "docs", "examples")


def _source_dir() -> str:
    source = os.environ.get("ZURUDOVORU_SOURCE_DIR")
    if not source:
        packed = os.path.join(HERE, "libsource")
        source = packed if os.path.isdir(packed) else os.path.join(HERE, "..", "..")
    source = os.path.abspath(source)
    if not os.path.exists(os.path.join(source, "src", "CMakeLists.txt")):
        raise RuntimeError(f"zurudovoru: no libzurudovoru source tree at {source}; set "
                           "ZURUDOVORU_SOURCE_DIR to one, or ZURUDOVORU_USE_SYSTEM_LIBRARY=1 "
                           "to use the installed library")
    return source


def _build_library(work: str) -> str:
    """Configures and builds the shared library alone; returns its path."""
    if shutil.which("cmake") is None:
        raise RuntimeError("zurudovoru: cmake is needed to build libzurudovoru "
                           "(or set ZURUDOVORU_USE_SYSTEM_LIBRARY=1)")
    build = os.path.join(work, "build")
    configure = ["cmake", "-S", _source_dir(), "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                 "-DZURU_BUILD_TESTS=OFF", "-DZURU_BUILD_TOOLS=OFF", "-DZURU_BUILD_BENCH=OFF",
                 "-DZURU_BUILD_FUZZ=OFF", "-DZURU_PYTHON=OFF", "-DZURU_BUILD_STATIC=OFF",
                 "-DZURU_WERROR=OFF", "-DCMAKE_SKIP_RPATH=ON"]
    configure += shlex.split(os.environ.get("ZURUDOVORU_CMAKE_ARGS", ""))
    subprocess.run(configure, check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", build, "--target", "zurudovoru"], check=True,
                   stdout=sys.stderr)
    built = os.path.join(build, "src", SONAME)
    if not os.path.exists(built):
        raise RuntimeError(f"zurudovoru: the build made no {built}")
    return os.path.realpath(built)


class _Wheel:
    def __init__(self, path: str) -> None:
        self.zip = zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED)
        self.records: list[tuple[str, str, str]] = []

    def add(self, name: str, data: bytes, mode: int = 0o644) -> None:
        info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
        info.external_attr = (0o100000 | mode) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        self.zip.writestr(info, data)
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
        self.records.append((name, "sha256=" + digest.decode("ascii"), str(len(data))))

    def close(self, record: str) -> None:
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\n")
        writer.writerows(self.records)
        writer.writerow((record, "", ""))
        self.zip.writestr(zipfile.ZipInfo(record, date_time=(1980, 1, 1, 0, 0, 0)),
                          out.getvalue())
        self.zip.close()


def _package_files() -> list[tuple[str, str]]:
    found = []
    package = os.path.join(HERE, NAME)
    for name in sorted(os.listdir(package)):
        if name.endswith(".py") or name == "py.typed":
            if name != "_install.py":  # one left by a CMake install into the tree is not ours
                found.append((f"{NAME}/{name}", os.path.join(package, name)))
    return found


def _write_metadata(directory: str) -> str:
    info = os.path.join(directory, _dist_info())
    os.makedirs(info, exist_ok=True)
    for name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file()),
                       ("top_level.txt", NAME + "\n")):
        with open(os.path.join(info, name), "w", encoding="utf-8") as f:
            f.write(text)
    return _dist_info()


# ---- PEP 517 hooks ---------------------------------------------------------

def get_requires_for_build_wheel(config_settings: Optional[dict[str, Any]] = None) -> list[str]:
    return []


def get_requires_for_build_sdist(config_settings: Optional[dict[str, Any]] = None) -> list[str]:
    return []


def build_sdist(sdist_directory: str, config_settings: Optional[dict[str, Any]] = None) -> str:
    """The package with the library's sources under libsource/, so that a
    wheel can be built from the sdist alone."""
    base = f"{NAME}-{_version()}"
    name = base + ".tar.gz"
    source = _source_dir()

    def clean(info: tarfile.TarInfo) -> Optional[tarfile.TarInfo]:
        if "__pycache__" in info.name.split("/"):
            return None
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        return info

    with tarfile.open(os.path.join(sdist_directory, name), "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for entry in ("pyproject.toml", "build_backend", NAME):
            tar.add(os.path.join(HERE, entry), f"{base}/{entry}", filter=clean)
        for entry in _SDIST_TREE:
            path = os.path.join(source, entry)
            if os.path.exists(path):
                tar.add(path, f"{base}/libsource/{entry}", filter=clean)
        metadata = _metadata().encode("utf-8")
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        info.size = len(metadata)
        info.mode = 0o644
        tar.addfile(info, io.BytesIO(metadata))
    return name


def prepare_metadata_for_build_wheel(metadata_directory: str,
                                     config_settings: Optional[dict[str, Any]] = None) -> str:
    return _write_metadata(metadata_directory)


def build_wheel(wheel_directory: str, config_settings: Optional[dict[str, Any]] = None,
                metadata_directory: Optional[str] = None) -> str:
    name = f"{NAME}-{_version()}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="zurudovoru-build-") as work:
        library = None if _use_system() else _build_library(work)
        wheel = _Wheel(os.path.join(wheel_directory, name))
        try:
            for arcname, path in _package_files():
                with open(path, "rb") as f:
                    wheel.add(arcname, f.read())
            if library is not None:
                with open(library, "rb") as f:
                    wheel.add(f"{NAME}/{SONAME}", f.read(), 0o755)
                wheel.add(f"{NAME}/_install.py", (
                    '"""Written by the wheel build: the library shipped beside this '
                    'module."""\n\nLIBRARY_RELATIVE = "' + SONAME + '"\n').encode())
            info = _dist_info()
            for name_in, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file()),
                                  ("top_level.txt", NAME + "\n")):
                wheel.add(f"{info}/{name_in}", text.encode("utf-8"))
            wheel.close(f"{info}/RECORD")
        except BaseException:
            wheel.zip.close()
            os.unlink(os.path.join(wheel_directory, name))
            raise
    return name
