"""Runs the functions named test_* of a script's globals and raises one AssertionError that lists every failure."""

import traceback


class Skipped(Exception):
    """Raised by a test that cannot run here, with the reason."""


def skip_unless(condition, reason):
    if not condition:
        raise Skipped(reason)


def run(scope):
    """Runs the tests; the lines that name those skipped and why, empty when none was."""
    failures, skipped = [], []
    for name, function in sorted(scope.items()):
        if name.startswith("test_") and callable(function):
            try:
                function()
            except Skipped as reason:
                skipped.append(f"{name}: {reason}")
            except Exception:
                failures.append(f"{name}:\n{traceback.format_exc()}")
    if failures:
        raise AssertionError("\n".join(failures))
    return "\n".join(skipped)


def raises(kind, function, *arguments, **keywords):
    """The exception of the kind that the call raises; fails when it raises none."""
    try:
        function(*arguments, **keywords)
    except kind as error:
        return error
    raise AssertionError(f"{function} did not raise {kind.__name__}")
