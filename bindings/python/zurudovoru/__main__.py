# SPDX-License-Identifier: MIT
"""python3 -m zurudovoru info DISC [--json]"""

import sys

from ._cli import main

sys.exit(main())
