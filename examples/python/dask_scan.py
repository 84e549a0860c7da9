#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Scans a collection of discs on a Dask cluster, writing JSON Lines: the
records of `zurudovoru scan`, one a disc, in the order the discs are found.

    python3 dask_scan.py [--workers N | --scheduler ADDRESS] [-o OUT.jsonl] PATH...

The discs are found here (zurudovoru.find_discs: cheap, a directory walk);
each is read once on a worker (zurudovoru.scan_record), and the records come
back in order. Without --scheduler a LocalCluster of N worker processes
(default 2) runs on this machine; with it, the cluster at ADDRESS does the
reading, whose workers need the zurudovoru package and the discs under the
same paths (a shared file system). Needs Dask's distributed scheduler
(Debian: python3-dask, python3-distributed).
"""

from __future__ import annotations

import argparse
import json
import sys

import zurudovoru
from dask.distributed import Client, LocalCluster


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("paths", nargs="+", metavar="PATH")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=2,
                       help="worker processes of the local cluster (default 2)")
    where.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("-o", "--output", default="-", help="JSON Lines file (default: -)")
    args = parser.parse_args()
    if args.workers < 1:
        parser.error("--workers must be 1 or more")

    discs = list(zurudovoru.find_discs(args.paths))
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        # One thread a worker: a worker reads one disc at a time, and the
        # cluster listens on this machine only.
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        # Each path is its own task: a slow or failing disc holds up no other.
        futures = client.map(zurudovoru.scan_record, discs, pure=False)
        records = client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    text = "".join(json.dumps(r, ensure_ascii=False, separators=(",", ":")) + "\n"
                   for r in records)
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "x", encoding="utf-8") as f:  # never over an existing file
            f.write(text)
    failed = sum(r["error"] is not None for r in records)
    print(f"dask_scan: {len(records)} discs, {failed} failed", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
