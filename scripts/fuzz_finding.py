#!/usr/bin/env python3
"""Says whether the fault in a fuzzing harness's log lies inside libhdf5, beyond our checks.

An HDF5 file damaged where only HDF5 reads can still crash the library as it opens the file, looks up or walks its
objects, or as it loads the sequences of a read of data from its global heap, as the README says: such a fault is
named and kept, and every other finding fails the run. Our checks of types and lengths stand before every read of
data, so any other fault inside one is ours; and so is a fault whose stack reaches our code before libhdf5, or does
not show which call of ours led into libhdf5.

Usage: fuzz_finding.py LOG [ROOT]
  prints "hdf5" and answers 0 for a fault inside libhdf5, or prints "ours" and answers 1 for any other; ROOT is the
  checkout whose sources the harness was built from (the current folder by default).
"""

import os
import re
import sys

FRAME = re.compile(r"^\s+#\d+ ")
DATA_READ = re.compile(r"\b(H5Dread|H5Aread|H5Dvlen_reclaim|H5Treclaim|H5::DataSet::read|H5::Attribute::read)\b")
GLOBAL_HEAP = re.compile(r"\bH5HG_")


def first_stack(log):
    """The frames of the first stack that the log shows, innermost first."""
    stack = []
    for line in log.splitlines():
        if FRAME.match(line):
            stack.append(line)
        elif stack:
            break
    return stack


def is_ours(frame, root):
    return any(part in frame for part in ("../../src/", "../../tests/", f"{root}/src/", f"{root}/tests/"))


def lies_inside_hdf5(log, root):
    """Whether the stack reaches libhdf5 before our code, through a call of ours that reads no data or into HDF5's
    global heap."""
    inside = []
    for frame in first_stack(log):
        if "libhdf5" in frame:
            inside.append(frame)
        elif is_ours(frame, root):
            if not inside:
                return False
            reads_data = any(DATA_READ.search(hdf5) for hdf5 in inside)
            return not reads_data or any(GLOBAL_HEAP.search(hdf5) for hdf5 in inside)
    return False


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    with open(sys.argv[1], errors="replace") as file:
        log = file.read()
    root = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else ".")
    inside = lies_inside_hdf5(log, root)
    print("hdf5" if inside else "ours")
    sys.exit(0 if inside else 1)


if __name__ == "__main__":
    main()
