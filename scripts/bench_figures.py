"""Runs the benchmarks that carry a speed or memory figure, and shows how the main ones grow with strands and threads.

    python3 scripts/bench_figures.py [--bench build/release/bin/plumara-bench] [--repetitions 3] [--write docs/performance.md]

Every run is pinned to the first CPUs with `taskset`: the figures to eight of them, the scaling runs to one, two, four and
eight. The tables are printed as markdown; with `--write` they also replace those between the markers of the document
(`<!-- figures -->` ... `<!-- /figures -->` and `<!-- scaling -->` ... `<!-- /scaling -->`). The machine, and the load
average before and after each run, go with them: figures from a busy machine say so. The script exits 1 when a figure
is not met, after the tables are printed and written.
"""
import argparse
import json
import os
import platform
import re
import subprocess
import sys
import tempfile
import time

FIGURE_CPUS = 8
THREAD_COUNTS = (1, 2, 4, 8)
STRAND_COUNTS = (10_000, 100_000, 1_000_000)
SCALED = ("Host/FullGroom", "Engine/Generate", "Engine/Curl")


def time_at_most(limit_ms):
    return ("time", limit_ms)


# Each figure: the issue that asks it, what it measures, and how it is judged from the medians:
#   ("time", ms): the median time at most so much;
#   ("rate", per_second): items a second at least so many;
#   ("peak", MiB): the counter peakMiB at most so much;
#   ("speedup", other, x): the other benchmark (on one thread) at least x times slower;
#   ("growth", other, x): at most x times the time of the other (the smaller size);
#   ("overhead", other, x): at most x times the time of the other (the engine's operator);
#   ("per_million", ms): at most so many milliseconds per million strands made (the counter "made").
FIGURES = [
    (2, "RandomFloats/1000000", ("rate", 200e6)),
    (3, "SphereTreeBuild/100000", time_at_most(100)),
    (3, "SphereTreeQueries/1000000", time_at_most(1000)),
    (3, "SurfaceOverPoints/NearestNeighbourFaces/10000", time_at_most(2000)),
    (3, "SurfaceOverPoints/FilteredNeighbourhoodFaces/10000", time_at_most(2000)),
    (4, "HairCopyFrom/1000000", time_at_most(0.01)),
    (4, "HairChangeCoordinateSpace/1000000", time_at_most(40)),
    (4, "HairDeleteEverySecondStrand/1000000", time_at_most(300)),
    (4, "HairSetEqualIds/1000000", time_at_most(300)),
    (5, "Engine/Generate/1000000", time_at_most(300)),
    (5, "Engine/Generate/1000000", ("peak", 600 * 1000**2 / 1024**2)),
    (5, "Engine/Generate/1000000", ("speedup", "Engine/GenerateOnOneThread/1000000", 5)),
    (5, "Engine/Generate/1000000", ("growth", "Engine/Generate/100000", 12)),
    (5, "Engine/GenerateEven/100000", time_at_most(1000)),
    (5, "Engine/GenerateEven/1000000", ("growth", "Engine/GenerateEven/100000", 15)),
    (5, "Engine/RibbonMesh/100000", time_at_most(150)),
    *[(6, f"Engine/{name}/1000000", time_at_most(150)) for name in ("Curl", "Frizz", "Length", "Gravity")],
    *[(6, f"Engine/{name}/1000000", time_at_most(400)) for name in ("Noise", "Detail", "Clump")],
    *[
        (6, f"Engine/{name}/1000000", ("speedup", f"Engine/{name}OnOneThread/1000000", 5))
        for name in ("Curl", "Frizz", "Length", "Gravity", "Noise", "Detail", "Clump")
    ],
    (7, "Delta/Diff/10000", time_at_most(30)),
    (7, "Delta/Apply/10000", time_at_most(30)),
    (7, "Delta/CreateRoots/100000", ("growth", "Delta/CreateRoots/10000", 10 * 1.5)),
    (9, "Host/UnchangedEvaluation/1000000", time_at_most(1)),
    (10, "Host/GenerateCurl/1000000", time_at_most(500)),
    (10, "Host/GenerateCurl/1000000", ("peak", 1.2 * 1000**3 / 1024**2)),
    (10, "Host/CurlTweak/1000000", time_at_most(160)),
    (10, "Host/ArnoldExport/1000000", time_at_most(250)),
    (11, "AlembicExport/1000000", time_at_most(600)),
    (11, "AlembicImport/1000000", time_at_most(600)),
    (11, "ArchiveWrite/1000000", time_at_most(600)),
    (11, "ArchiveRead/1000000", time_at_most(600)),
    (12, "Solver/Distance/10000", time_at_most(5)),
    (12, "Solver/Rods/10000", time_at_most(12)),
    (12, "Solver/Capsules/50000", time_at_most(100)),
    *[
        (13, f"Engine/{name}/100000", time_at_most(50))
        for name in ("SurfaceComb", "Rotate", "ChangeWidth", "Symmetry")
    ],
    (13, "Engine/PushAway/100000", time_at_most(1000)),
    (13, "Engine/ResolveCollisionsStiff/100000", time_at_most(1000)),
    (13, "Engine/Propagate/100000", ("per_million", 500)),
    *[(13, f"Engine/Scatter{shape}/100000", ("per_million", 500)) for shape in ("Input", "Reference", "AdoptInputShape")],
    (14, "Engine/NoiseExpression/100000", time_at_most(300)),
    (14, "Engine/ApplyGrounding/100000", time_at_most(50)),
    (14, "Engine/DetectStrips/10000", time_at_most(1000)),
    *[
        (15, f"Brush/{name}/10000", time_at_most(10))
        for name in (
            "Select", "Move", "Rotate", "Scale", "Cut", "GrowShrink", "Paint", "Grab", "Smooth", "Revert", "Pull",
            "ElasticGrab", "ElasticRotate", "ElasticScale", "ElasticGrabMirroredMultiscale",
            "ElasticRotateMirroredMultiscaleRK4",
        )
    ],
    (16, "DefaultDynamicsScriptFrame", time_at_most(40)),
    *[
        (17, f"Host/{host}", ("overhead", f"Engine/{engine}", 1.2))
        for host, engine in (
            ("Noise/1000000", "Noise/1000000"),
            ("ChangeWidth/1000000", "ChangeWidth/1000000"),
            ("Frizz/1000000", "Frizz/1000000"),
            ("Gravity/1000000", "Gravity/1000000"),
            ("Length/1000000", "Length/1000000"),
            ("CurlTweak/1000000", "Curl/1000000"),
            ("Clump/1000000", "Clump/1000000"),
            ("ResolveCollisionsStiff/1000000", "ResolveCollisionsStiff/1000000"),
            ("PropagateReshape/100000", "PropagateReshape/100000"),
            ("GenerateStrandDataByNoiseExpression/100000", "GenerateStrandDataByNoiseExpression/100000"),
        )
    ],
    (18, "Host/RibbonMesh/100000", time_at_most(500)),
    (18, "Host/HairSpline/100000", time_at_most(200)),
    (19, "Host/CombMove/10000", time_at_most(16)),
    (20, "Host/DynamicsModifierFrame/1000", ("overhead", "Host/DynamicsScriptFrame/1000", 1.3)),
    (21, "Host/FullGroom/1000000", time_at_most(900)),
    (21, "Host/FullGroom/1000000", ("peak", 2 * 1000**3 / 1024**2)),
]


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as meminfo:
        memory = int(meminfo.readline().split()[1]) / 1024**2
    return {"cpus": os.cpu_count(), "model": model, "memory": f"{memory:.0f} GiB", "system": platform.platform()}


def load():
    return "{:.2f} {:.2f} {:.2f}".format(*os.getloadavg())


def base_name(run_name):
    """The name without the suffixes that the timing options add."""
    return re.sub(r"(/(real|process|manual)_time)+$", "", run_name)


def run(bench, names, cpus, repetitions, min_time):
    """Runs the benchmarks on the first `cpus` CPUs: their medians by name, and the load before and after."""
    pattern = "^(" + "|".join(re.escape(name) for name in sorted(set(names))) + ")(/[a-z_]+)*$"
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = [bench, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}", f"--benchmark_min_time={min_time}",
                   "--benchmark_report_aggregates_only=true", f"--benchmark_out={out.name}",
                   "--benchmark_out_format=json"]
        if cpus < os.cpu_count():
            command = ["taskset", "-c", f"0-{cpus - 1}"] + command
        before, start = load(), time.monotonic()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(done.stderr)
        elapsed, after = time.monotonic() - start, load()
        report = json.load(open(out.name))
    medians = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name", "median") == "median":
            medians[base_name(entry["run_name"])] = entry
    missing = set(names) - set(medians)
    if missing:
        sys.exit("No such benchmark: " + ", ".join(sorted(missing)))
    return medians, {"before": before, "after": after, "seconds": elapsed}


def milliseconds(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[entry["time_unit"]]
    return entry["real_time"] * scale


def show_time(ms):
    if ms < 0.1:
        return f"{ms * 1000:.1f} us"
    return f"{ms:.3g} ms" if ms < 1000 else f"{ms / 1000:.3g} s"


def judge(name, check, medians):
    """What is asked, what was measured, and whether that meets it."""
    kind, *arguments = check
    entry = medians[name]
    if kind == "time":
        (limit,) = arguments
        measured = milliseconds(entry)
        return show_time(limit), show_time(measured), measured <= limit
    if kind == "rate":
        (least,) = arguments
        measured = entry["items_per_second"]
        return f"{least / 1e6:.0f} M/s", f"{measured / 1e6:.0f} M/s", measured >= least
    if kind == "peak":
        (limit,) = arguments
        measured = entry["peakMiB"]
        return f"{limit:.0f} MiB", f"{measured:.0f} MiB", measured <= limit
    if kind == "per_million":
        (limit,) = arguments
        measured = milliseconds(entry) / (entry["made"] / 1e6)
        return f"{limit} ms per million made", f"{measured:.0f} ms per million ({entry['made'] / 1e6:.2g} M)", \
            measured <= limit
    other, factor = arguments
    ratio = milliseconds(medians[other]) / milliseconds(entry)
    if kind == "speedup":
        return f"{factor}x over `{other}`", f"{ratio:.1f}x", ratio >= factor
    ratio = 1 / ratio
    return f"at most {factor}x `{other}`", f"{ratio:.2f}x ({show_time(milliseconds(entry))})", ratio <= factor


def figures_table(bench, repetitions, min_time):
    names = [name for _, name, _ in FIGURES]
    names += [check[1] for _, _, check in FIGURES if check[0] in ("speedup", "growth", "overhead")]
    # A peak is taken in a process of its own: the allocator keeps some of what earlier benchmarks held.
    alone = sorted({name for _, name, check in FIGURES if check[0] == "peak"})
    medians, loads = run(bench, [name for name in names if name not in alone], FIGURE_CPUS, repetitions, min_time)
    for name in alone:
        median, alone_loads = run(bench, [name], FIGURE_CPUS, repetitions, min_time)
        medians.update(median)
        loads["after"] = alone_loads["after"]
        loads["seconds"] += alone_loads["seconds"]
    lines = ["| issue | benchmark | asked | measured (median) | met |", "|---|---|---|---|---|"]
    unmet = []
    for issue, name, check in FIGURES:
        asked, measured, met = judge(name, check, medians)
        lines.append(f"| {issue} | `{name}` | {asked} | {measured} | {'yes' if met else '**no**'} |")
        if not met:
            unmet.append(name)
    lines += ["", f"{repetitions} repetitions of at least {min_time} s on {FIGURE_CPUS} CPUs; load average {loads['before']} before and "
              f"{loads['after']} after; {loads['seconds']:.0f} s."]
    return lines, unmet


def plural(count, noun):
    return f"{count} {noun}" + ("" if count == 1 else "s")


def scaling_tables(bench, repetitions, min_time):
    """Time by strands on eight CPUs, and by threads at a million strands: each thread count is a run of its own."""
    sizes = {}
    runs = []
    for cpus in THREAD_COUNTS:
        counts = STRAND_COUNTS if cpus == FIGURE_CPUS else STRAND_COUNTS[-1:]
        names = [f"{family}/{count}" for family in SCALED for count in counts]
        medians, loads = run(bench, names, cpus, repetitions, min_time)
        runs.append(f"{plural(cpus, 'CPU')}: load average {loads['before']} before and {loads['after']} after, "
                    f"{loads['seconds']:.0f} s")
        for name, entry in medians.items():
            sizes[(name, cpus)] = milliseconds(entry)

    lines = ["| benchmark | " + " | ".join(f"{count:,}" for count in STRAND_COUNTS) + " | 1M over 100k |",
             "|---|" + "---|" * (len(STRAND_COUNTS) + 1)]
    for family in SCALED:
        times = [sizes[(f"{family}/{count}", FIGURE_CPUS)] for count in STRAND_COUNTS]
        lines.append(f"| `{family}` | " + " | ".join(show_time(t) for t in times) + f" | {times[-1] / times[-2]:.1f}x |")
    lines += ["", "| benchmark, 1,000,000 strands | " + " | ".join(plural(n, "thread") for n in THREAD_COUNTS)
              + " | 8 over 1 |", "|---|" + "---|" * (len(THREAD_COUNTS) + 1)]
    for family in SCALED:
        times = [sizes[(f"{family}/{STRAND_COUNTS[-1]}", cpus)] for cpus in THREAD_COUNTS]
        lines.append(f"| `{family}` | " + " | ".join(show_time(t) for t in times) + f" | {times[0] / times[-1]:.1f}x |")
    lines += ["", f"Medians of {repetitions} repetitions of at least {min_time} s, the first CPUs taken with `taskset`. " + "; ".join(runs) + "."]
    return lines


def replace_between(text, marker, lines):
    begin, end = f"<!-- {marker} -->", f"<!-- /{marker} -->"
    if begin not in text or end not in text:
        sys.exit(f"The document has no {begin} ... {end}")
    head, rest = text.split(begin, 1)
    return head + begin + "\n" + "\n".join(lines) + "\n" + end + rest.split(end, 1)[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", default="build/release/bin/plumara-bench")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--min-time", type=float, default=0.1, help="seconds of iterations in each repetition")
    parser.add_argument("--write", metavar="DOCUMENT", help="replace the tables between the markers of this file")
    parser.add_argument("--no-scaling", action="store_true", help="only the figures")
    arguments = parser.parse_args()

    info = machine()
    header = [f"{info['model']}, {info['cpus']} CPUs, {info['memory']}; {info['system']}; "
              f"load average {load()} at the start, {time.strftime('%Y-%m-%d %H:%M')}."]
    table, unmet = figures_table(arguments.bench, arguments.repetitions, arguments.min_time)
    figures = header + [""] + table
    print("\n".join(figures) + "\n")
    scaling = [] if arguments.no_scaling else scaling_tables(arguments.bench, arguments.repetitions, arguments.min_time)
    if scaling:
        print("\n".join(scaling))
    print(f"\nload average {load()} at the end")

    if arguments.write:
        text = open(arguments.write).read()
        text = replace_between(text, "figures", figures)
        if scaling:
            text = replace_between(text, "scaling", scaling)
        open(arguments.write, "w").write(text)

    if unmet:
        sys.exit(f"{plural(len(unmet), 'figure')} of {len(FIGURES)} not met: " + ", ".join(unmet))


if __name__ == "__main__":
    main()
