#!/usr/bin/env python3
"""The figures script fails when a figure is not met, and only then, once it has printed and written its table.

Usage: bench_figures_exit.py ROOT (the checkout). A stand-in for the benchmark program answers every benchmark that it
is asked for: fast enough for every figure, but for the benchmark named in SLOW."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.getcwd()
SCRIPT = os.path.join(ROOT, "scripts", "bench_figures.py")

FAKE_BENCH = r'''#!/usr/bin/env python3
import json, os, re, sys
options = dict(argument[2:].split("=", 1) for argument in sys.argv[1:] if "=" in argument)
names = re.match(r"\^\((.*)\)\(/", options["benchmark_filter"]).group(1).split("|")
slow = os.environ.get("SLOW")
# Each "on one thread" benchmark is the slow side of a speedup figure.
def milliseconds(name):
    return 1e9 if name == slow else 1e6 if "OneThread" in name else 1e-3
entries = [{"run_name": re.sub(r"\\(.)", r"\1", name), "aggregate_name": "median", "real_time": milliseconds(name),
            "time_unit": "ms", "items_per_second": 1e12, "peakMiB": 1, "made": 1e6} for name in names]
json.dump({"benchmarks": entries}, open(options["benchmark_out"], "w"))
'''


class FiguresExit(unittest.TestCase):
    def run_script(self, folder, slow=None):
        bench = os.path.join(folder, "bench")
        with open(bench, "w") as out:
            out.write(FAKE_BENCH)
        os.chmod(bench, os.stat(bench).st_mode | stat.S_IXUSR)
        document = os.path.join(folder, "performance.md")
        with open(document, "w") as out:
            out.write("before\n<!-- figures -->\nA STALE TABLE\n<!-- /figures -->\nafter\n")
        environment = dict(os.environ, **({"SLOW": slow} if slow else {}))
        done = subprocess.run([sys.executable, SCRIPT, "--bench", bench, "--repetitions", "1", "--no-scaling",
                               "--write", document], capture_output=True, text=True, env=environment)
        return done, open(document).read()

    def test_every_figure_met_exits_0(self):
        with tempfile.TemporaryDirectory() as folder:
            done, document = self.run_script(folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn("**no**", done.stdout)
            self.assertNotIn("A STALE TABLE", document)

    def test_a_figure_not_met_fails_after_the_table_is_written(self):
        with tempfile.TemporaryDirectory() as folder:
            done, document = self.run_script(folder, slow="Host/FullGroom/1000000")
            self.assertEqual(done.returncode, 1, done.stdout)
            self.assertIn("1 figure of 91 not met: Host/FullGroom/1000000", done.stderr)
            self.assertIn("| `Host/FullGroom/1000000` | 900 ms | 1e+06 s | **no** |", document)
            self.assertIn("| `Host/FullGroom/1000000` | 1907 MiB | 1 MiB | yes |", document)
            self.assertNotIn("A STALE TABLE", document)

if __name__ == "__main__":
    unittest.main()
