"""A ramp holds at most the knots that its editor takes, each within 0 to 1, whichever way it is filled: a script's write
beyond that is refused, naming the parameter, and leaves the ramp as it was."""

import math

import host
from host_checks import raises

MOST_KNOTS = 1000

hair = host.add_object("Plumara Hair")
curl = host.add_object("Curl", parent=hair)
before = [(0.0, 0.25), (1.0, 0.5)]
curl["Magnitude Ramp"] = before

full = [(i / (MOST_KNOTS - 1), 0.5) for i in range(MOST_KNOTS)]
curl["Magnitude Ramp"] = full
assert curl["Magnitude Ramp"] == full
curl["Magnitude Ramp"] = before

REFUSED = [
    ("one knot too many", full + [(1.0, 0.5)], ["Magnitude Ramp", str(MOST_KNOTS)]),
    ("five million knots", [(0.5, 0.5)] * 5_000_000, ["Magnitude Ramp", str(MOST_KNOTS)]),
    ("position above 1", [(0.0, 0.0), (1.5, 0.5)], ["Magnitude Ramp", "0 to 1"]),
    ("position below 0", [(-0.25, 0.0), (1.0, 0.5)], ["Magnitude Ramp", "0 to 1"]),
    ("value above 1", [(0.0, 0.0), (1.0, 2.0)], ["Magnitude Ramp", "0 to 1"]),
    ("value below 0", [(0.0, -1e-9), (1.0, 0.5)], ["Magnitude Ramp", "0 to 1"]),
    ("position not a number", [(math.nan, 0.0), (1.0, 0.5)], ["Magnitude Ramp", "0 to 1"]),
    ("value infinite", [(0.0, math.inf), (1.0, 0.5)], ["Magnitude Ramp", "0 to 1"]),
]
for case, knots, parts in REFUSED:

    def write(knots=knots):
        curl["Magnitude Ramp"] = knots

    raises(write, *parts)
    assert curl["Magnitude Ramp"] == before, case
