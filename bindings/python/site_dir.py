# SPDX-License-Identifier: MIT
"""Prints where the CMake install puts the Python package, relative to the
install prefix given as the argument: the folder the interpreter running
this script imports from under that prefix.

- a virtual environment (the prefix holds pyvenv.cfg): its own interpreter's
  purelib;
- the interpreter's user base (~/.local): its user site-packages;
- a prefix holding some of the interpreter's site folders: the one nearest
  the prefix (Debian's python3 for /usr: lib/python3/dist-packages, rather
  than local/lib/python3.X/dist-packages, which is /usr/local's);
- otherwise the standard scheme's purelib for that prefix, which then needs
  PYTHONPATH.
"""

import os
import site
import subprocess
import sys
import sysconfig


def main() -> None:
    prefix = os.path.realpath(sys.argv[1])

    def inside(path: str) -> bool:
        path = os.path.realpath(path)
        return path == prefix or path.startswith(prefix.rstrip("/") + "/")

    venv_python = os.path.join(prefix, "bin", "python3")
    if os.path.exists(os.path.join(prefix, "pyvenv.cfg")) and os.path.exists(venv_python):
        purelib = subprocess.run(
            [venv_python, "-c", "import sysconfig; print(sysconfig.get_path('purelib'))"],
            check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    elif prefix == os.path.realpath(site.getuserbase()):
        purelib = site.getusersitepackages()
    else:
        found = [p for p in site.getsitepackages() + sys.path
                 if os.path.basename(p) in ("site-packages", "dist-packages") and inside(p)]
        if found:
            purelib = min(found, key=lambda p: len(os.path.relpath(os.path.realpath(p),
                                                                   prefix).split(os.sep)))
        else:
            purelib = sysconfig.get_path("purelib", "posix_prefix",
                                         vars={"base": prefix, "platbase": prefix})
    print(os.path.relpath(os.path.realpath(purelib), prefix))


main()
