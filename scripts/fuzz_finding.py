#!/usr/bin/env python3
"""Says whether the fault in a fuzzing harness's log lies inside libhdf5, beyond our checks.

An HDF5 file damaged where only HDF5 reads can still crash the library, as the README says: such a fault is named
and kept, and every other finding fails the run.

Usage: fuzz_finding.py LOG [ROOT]
  prints "hdf5" and answers 0 for a fault inside libhdf5, or prints "ours" and answers 1 for any other; ROOT is the
  checkout whose sources the harness was built from (the current folder by default).
"""

import os
import re
import sys

FRAME = re.compile(r"^\s+#\d+ ")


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
    """Whether the stack reaches libhdf5 before it reaches our code."""
    for frame in first_stack(log):
        if "libhdf5" in frame:
            return True
        if is_ours(frame, root):
            return False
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
