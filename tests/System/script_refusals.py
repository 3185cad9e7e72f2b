#!/usr/bin/env python3
"""The developers' scripts fail, saying why, where they cannot do what they are asked, and never pass by doing
nothing; a build of named targets keeps the tests of the tree, or takes them in for a target that only they make.

Usage: script_refusals.py ROOT HOST (the checkout and the plumara-host that gives the operators' defaults)."""

import os
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(sys.argv[1]).resolve()
HOST = Path(sys.argv[2]).resolve()


def run(command, input="", **options):
    """Runs the command to its end, or for a minute at most: a script that takes a wrong word for none may go on to
    build and test everything, which is ended with all that it started."""
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True, start_new_session=True, **options)
    try:
        stdout, stderr = process.communicate(input, timeout=60)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        stdout, stderr = process.communicate()
        stderr += "\n(still running after a minute, and ended)"
    return subprocess.CompletedProcess(command, process.returncode, stdout, stderr)


class Refusals(unittest.TestCase):
    def test_a_word_that_is_neither_preset_nor_option_stops_the_tests_before_they_build(self):
        for words in (["relase"], ["ImportedGrooms"], ["sanitize", "ImportedGrooms"]):
            with self.subTest(words=words):
                done = run([str(ROOT / "test")] + words)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(f'"{words[-1]}" is neither a preset', done.stderr)
                self.assertEqual(done.stdout, "")

    def test_no_benchmark_names_give_no_filter(self):
        done = run([sys.executable, str(ROOT / "scripts/smallest_benchmarks.py")])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("no benchmark names", done.stderr)

    def test_a_check_of_a_stale_operators_page_fails(self):
        page = ROOT / "docs/operators.md"
        committed, written = page.read_bytes(), page.stat().st_mtime_ns
        with tempfile.TemporaryDirectory() as folder:
            stale = Path(folder) / "operators.md"
            # The page checked is also the one written, as with --check docs/operators.md; or none is written.
            for options in (["--output", str(stale)], []):
                with self.subTest(options=options):
                    stale.write_bytes(committed + b"\nA line that the page does not have.\n")
                    done = run([sys.executable, str(ROOT / "scripts/make_operators_doc.py"), "--host", str(HOST),
                                "--check", str(stale)] + options)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn("is out of date", done.stderr)
                    self.assertEqual(stale.read_bytes() == committed, bool(options))
        self.assertEqual((page.read_bytes(), page.stat().st_mtime_ns), (committed, written))


# Stands in for cmake and ninja: says what it was asked, configures as cmake would, and knows the targets of the
# tree's targets.txt.
TOOL = """#!/usr/bin/env bash
echo "$(basename "$0") $*" >>"$CALLS"
if [[ $(basename "$0") == ninja ]]; then
    grep -qx "${@: -1}" "$2/targets.txt"
elif [[ $1 == --preset ]]; then
    mkdir -p build/$2 && touch build/$2/build.ninja
    tests=${DEFAULT_TESTS}
    for option in "$@"; do [[ $option == -DPLUMARA_TESTS=* ]] && tests=${option#*=}; done
    echo "PLUMARA_TESTS:BOOL=$tests" >build/$2/CMakeCache.txt
    if [[ $tests == ON ]]; then echo HostTests; fi >build/$2/targets.txt
    echo application >>build/$2/targets.txt
fi
"""


class NamedTargets(unittest.TestCase):
    def build(self, targets, tree):
        """What cmake and ninja were asked, and what was installed, when `build release TARGETS` runs in a checkout
        whose tree has its tests `tree` (ON, OFF or None for no tree); a new tree has them by default."""
        with tempfile.TemporaryDirectory() as folder:
            tools = Path(folder) / "tools"
            tools.mkdir()
            for name in ("cmake", "ninja"):
                (tools / name).write_text(TOOL)
                (tools / name).chmod(0o755)
            calls = Path(folder) / "calls"
            environment = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}", CALLS=str(calls),
                               DEFAULT_TESTS="ON")
            if tree:
                run([str(tools / "cmake"), "--preset", "release", f"-DPLUMARA_TESTS={tree}"], cwd=folder,
                    env=environment)
                calls.unlink()
            script = (f"source '{ROOT}/scripts/build.sh'; install_packages() {{ echo \"install $*\" >>\"$CALLS\"; }};"
                      f" build release {' '.join(targets)}")
            done = run(["bash", "-c", script], cwd=folder, env=environment)
            self.assertEqual(done.returncode, 0, done.stderr)
            lines = calls.read_text().splitlines()
            return [line for line in lines if not line.startswith("ninja")]

    def test_each_tree(self):
        configure = "cmake --preset release --log-level=WARNING"
        build = "cmake --build --preset release --parallel {} --target {}".format
        cpus = run(["nproc"]).stdout.strip()
        cases = [
            # A new tree takes the tests in where their packages are there, as CMake finds them.
            (["application"], None, ["install ", configure, build(cpus, "application")]),
            (["application"], "OFF", ["install ", build(cpus, "application")]),
            (["application"], "ON", ["install ", build(cpus, "application")]),
            (["HostTests"], "ON", ["install ", build(cpus, "HostTests")]),
            # Only the tests make it: they come in, with their packages.
            (["HostTests"], "OFF",
             ["install ", "install test", configure + " -DPLUMARA_TESTS=ON", build(cpus, "HostTests")]),
        ]
        for targets, tree, expected in cases:
            with self.subTest(targets=targets, tree=tree):
                self.assertEqual(self.build(targets, tree), expected)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
