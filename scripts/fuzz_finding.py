#!/usr/bin/env python3
"""Says whether the fault in a fuzzing harness's log lies inside libhdf5, beyond our checks.

An HDF5 file damaged where only HDF5 reads can still crash the library as it opens the file, or looks up or walks its
objects, as the README says: such a fault is named and kept, and every other finding fails the run. Every stack of
the report is read: the access that faulted, and where the memory that it reached was allocated and freed. Each must
lie inside libhdf5, reached from a call of ours that reads no data: our checks of types and lengths stand before every
read of data, so a fault inside one is ours. A stack that reaches our code before libhdf5 is ours, and so is one that
does not show which call of ours led into libhdf5: the memory may be ours, handed to the library. Memory that libhdf5
allocates or frees for us (a name that it hands over, a buffer from H5allocate_memory, one given to H5free_memory) is
ours once handed over: a report any of whose stacks passes through such a call is ours, wherever it faulted. So is
one where libhdf5 calls back into our code, as H5Literate does, and a stack overflow, which is a recursion however it
is unwound. A timeout is always ours, for where the alarm finds the process tells nothing of the loop that kept it
there, which may be our own; so is a leak, as the library's own are suppressed by tests/leaks.supp before they are
reported.

Usage: fuzz_finding.py LOG [ROOT]
  prints "hdf5" and answers 0 for a fault inside libhdf5, or prints "ours" and answers 1 for any other; ROOT is the
  checkout whose sources the harness was built from (the current folder by default).
"""

import os
import re
import sys

FRAME = re.compile(r"^\s+#\d+ ")
DATA_READ = re.compile(r"\b(H5Dread|H5Aread|H5Dvlen_reclaim|H5Treclaim|H5::DataSet::read|H5::Attribute::read)\b")
# The calls through which memory passes between libhdf5 and us: what they allocate becomes ours, and what they free
# was ours.
HANDED_OVER = re.compile(
    r"\b(H5allocate_memory|H5resize_memory|H5free_memory|H5Tget_member_name|H5Tget_tag"
    r"|H5Pget_class_name|H5Eget_major|H5Eget_minor)\b")
# Reports that are ours whatever their stacks show.
ALWAYS_OURS = re.compile(r"ERROR: libFuzzer: timeout|ERROR: LeakSanitizer|ERROR: AddressSanitizer: stack-overflow")
# Stacks that tell where a thread was started, not where memory was reached.
THREAD_START = re.compile(r"Thread T\d+ .*created by")


def read_stacks(log):
    """Each stack of the log, frames innermost first, with the line that introduces it."""
    stacks = []
    title, frames = "", []
    for line in log.splitlines():
        if FRAME.match(line):
            frames.append(line)
            continue
        if frames:
            stacks.append((title, frames))
            frames = []
        if line.strip():
            title = line
    if frames:
        stacks.append((title, frames))
    return stacks


def is_ours(frame, root):
    return any(part in frame for part in ("../../src/", "../../tests/", f"{root}/src/", f"{root}/tests/"))


def lies_inside(frames, root):
    """Whether a stack reaches libhdf5 before our code, and our code through a call that reads no data. The frames
    before the first of libhdf5 are the sanitizers' own (malloc, memcpy, the alarm)."""
    if any(HANDED_OVER.search(frame) for frame in frames):
        return False
    inside = []
    for index, frame in enumerate(frames):
        if "libhdf5" in frame:
            inside.append(frame)
        elif is_ours(frame, root):
            # Our code called back from libhdf5 (an iteration's callback) is ours, whatever lies deeper.
            return bool(inside) and not any(DATA_READ.search(hdf5) for hdf5 in inside) and not calls_back(
                frames[index:], root)
    return False


def calls_back(frames, root):
    """Whether a stack, from the first frame of ours on, comes back into our code from inside libhdf5: a callback of
    ours that libhdf5 calls, with libhdf5 called again below it."""
    seen_hdf5 = False
    for frame in frames:
        if "libhdf5" in frame:
            seen_hdf5 = True
        elif seen_hdf5 and is_ours(frame, root):
            return True
    return False


def lies_inside_hdf5(log, root):
    """Whether every stack that the report shows, but those of thread starts, lies inside libhdf5."""
    if ALWAYS_OURS.search(log):
        return False
    stacks = [frames for title, frames in read_stacks(log) if not THREAD_START.search(title)]
    return bool(stacks) and all(lies_inside(frames, root) for frames in stacks)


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
