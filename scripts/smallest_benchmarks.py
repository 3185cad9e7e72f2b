"""Reads benchmark names, one a line, and prints a filter that keeps the smallest size of each."""
import re
import sys

families = {}
for name in sys.stdin.read().split():
    sizes = [int(size) for size in re.findall(r"/(\d+)(?=/|$)", name)]
    families.setdefault(re.sub(r"/\d+(?=/|$)", "", name), []).append((sizes, name))
# A filter of no names would match no benchmark, and a pass of none would look like one that passed.
if not families:
    sys.exit("smallest_benchmarks.py: no benchmark names were read")
print("^(" + "|".join(re.escape(min(runs)[1]) for runs in families.values()) + ")$")
