"""Writes, as JSON, the value that each parameter of each modifier has when the modifier is made on a new hair object.

    plumara-host scripts/operator_defaults.py OUTPUT.json CLASS_ID...

scripts/make_operators_doc.py runs it to give each parameter's default: the values are in the modifiers' code, not in
their descriptions. Links, shaders, ramps and other values that are not plain are left out, and so is a value that
each new modifier makes afresh, such as a name of its own: two modifiers are made, and what they differ in is none.
"""

import json
import math
import sys

import host

PLAIN = (bool, int, float, str, tuple)


def plain(value):
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, tuple):
        return list(value) if all(isinstance(part, (int, float)) for part in value) else None
    return value if isinstance(value, PLAIN) else None


def values_of_new(class_id):
    host.new_document()
    hair = host.add_object("Plumara Hair")
    modifier = host.add_object(class_id, parent=hair)
    values = {}
    for key in modifier.parameters():
        if isinstance(key, int):
            try:
                value = plain(modifier[key])
            except host.Error:
                continue
            if value is not None:
                values[key] = value
    return values


def defaults(class_id):
    first, second = values_of_new(class_id), values_of_new(class_id)
    return {key: value for key, value in first.items() if second.get(key) == value}


output, class_ids = sys.argv[1], [int(text) for text in sys.argv[2:]]
with open(output, "w", encoding="utf-8") as file:
    json.dump({class_id: defaults(class_id) for class_id in class_ids}, file)
