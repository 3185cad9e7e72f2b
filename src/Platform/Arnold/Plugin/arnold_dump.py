"""Reads the dump of nodes that host.render(path, "Arnold") writes."""

import json
from dataclasses import dataclass, field

_ELEMENT_TYPES = {
    "INT": (int, 1),
    "UINT": (int, 1),
    "FLOAT": (float, 1),
    "VECTOR2": (float, 2),
    "VECTOR": (float, 3),
    "MATRIX": (float, 16),
}


@dataclass
class Node:
    """node["points"] is a parameter: a string, a float, or a list of numbers or tuples that runs key after key."""

    entry: str
    name: str
    parameters: dict = field(default_factory=dict, repr=False)

    def __getitem__(self, name):
        return self.parameters[name]

    def __contains__(self, name):
        return name in self.parameters


def read(path):
    """The nodes of a dump, in its order. Raises ValueError for a malformed one."""
    nodes = []
    with open(path, encoding="utf-8", errors="replace") as lines:
        try:
            for line in lines:
                word, rest = line.strip().split(" ", 1)
                if not line.startswith(" "):
                    nodes.append(Node(word, json.loads(rest)))
                elif word != "declare":
                    nodes[-1].parameters[word] = _read_value(rest, lines)
        except (ValueError, LookupError, StopIteration) as error:
            raise ValueError(f"{path} is not a complete dump of nodes") from error
    return nodes


def _read_value(text, lines):
    if text.startswith('"'):
        return json.loads(text)
    if " " not in text:
        return float(text)
    element_count, key_count, element_type = text.split()
    number, width = _ELEMENT_TYPES[element_type]
    numbers = []
    while len(numbers) < int(element_count) * int(key_count) * width:
        numbers.extend(map(number, next(lines).split()))
    return numbers if width == 1 else list(zip(*[iter(numbers)] * width))
