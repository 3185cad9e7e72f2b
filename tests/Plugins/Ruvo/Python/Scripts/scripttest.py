"""Runs the functions named test_* of a script's globals and raises one AssertionError that lists every failure."""

import traceback


def run(scope):
    failures = []
    for name, function in sorted(scope.items()):
        if name.startswith("test_") and callable(function):
            try:
                function()
            except Exception:
                failures.append(f"{name}:\n{traceback.format_exc()}")
    if failures:
        raise AssertionError("\n".join(failures))


def raises(kind, function, *arguments, **keywords):
    """The exception of the kind that the call raises; fails when it raises none."""
    try:
        function(*arguments, **keywords)
    except kind as error:
        return error
    raise AssertionError(f"{function} did not raise {kind.__name__}")
