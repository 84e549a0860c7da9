# SPDX-License-Identifier: MIT
"""The version of this package, which is the library version it was made for."""

__version__ = "0.1.0"

# The library's version number (major * 1000000 + minor * 1000 + patch) that
# this package was written against. A library of the same major version and
# at least this number has every call the package uses.
LIBRARY_VERSION_NUMBER = 1000
