"""Checks that the system tests' scripts share."""

import host


def raises(action, *parts):
    """Runs the action, which must raise host.Error with every one of the parts in its text."""
    try:
        action()
    except host.Error as error:
        assert all(part in str(error) for part in parts), (str(error), parts)
        return str(error)
    raise AssertionError(f"no host.Error for {parts}")
