#!/usr/bin/env bash
# Builds the fuzzing harnesses, replays every seed through its harness, then fuzzes each harness from its seeds.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]
#   SECONDS for each harness (default 5; 0 only replays the seeds), and all harnesses unless some are named.
# New inputs go to build/fuzz/corpus/<harness>, and an input that shows a fault to build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build.sh

all=(groom parameters chunks saved_hair delta stored_guides stored_delta alembic scene obj capture)
seconds=${1:-5}
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=("${all[@]}")
# Checked before the build, so that a slip in the arguments is said at once.
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "scripts/fuzz.sh: the seconds for each harness must come first, as a whole number, not \"$seconds\"" >&2
    echo "Usage: scripts/fuzz.sh [SECONDS] [HARNESS...], HARNESS among: ${all[*]}" >&2
    exit 2
fi
for harness in "${harnesses[@]}"; do
    if [[ " ${all[*]} " != *" $harness "* ]]; then
        echo "scripts/fuzz.sh: there is no harness \"$harness\"; there are: ${all[*]}" >&2
        exit 2
    fi
done

build fuzz
# The leak checker takes no roots from the thread-local blocks that it would follow through __tls_get_addr: with
# modules loaded at run time it reads a block of them that is not one now and then, and ends the process.
export ASAN_OPTIONS=use_sigaltstack=0:detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/leaks.supp:print_suppressions=0
bin=build/fuzz/bin
seeds=build/fuzz/seeds
# Written aside and moved into place, so that another run of this script may be reading them meanwhile.
fresh=$(mktemp -d build/fuzz/seeds.XXXXXX)
"$bin/plumara-fuzz-seeds" "$fresh" >/dev/null
(cd "$fresh" && find . -type f) | while read -r file; do
    mkdir -p "$(dirname "$seeds/$file")"
    mv "$fresh/$file" "$seeds/$file"
done
rm -rf "$fresh"

# A case may take 20 s and ask for 384 MB at once, as in the mutation test.
limits=(-timeout=20 -malloc_limit_mb=384 -rss_limit_mb=4096)
mkdir -p build/fuzz/findings

# The harnesses that read HDF5 files. The library loses some of its own memory on a damaged file, which
# tests/leaks.supp hides by the library's frames deeper than the first. Allocations are traced by frame pointers
# alone elsewhere, which stop at the first frame inside libhdf5, where no suppression can see whose the memory is;
# and a leak is found at the first case after it that ends with more allocations than it freed, not always at the
# case that made it, so a replay of that case alone need not show it. These harnesses trace whole stacks throughout,
# so that the library's own leaks are hidden in the process that meets them, and fuzzing goes on past them.
reads_hdf5=(alembic capture)

for harness in "${harnesses[@]}"; do
    unwind=
    [[ " ${reads_hdf5[*]} " == *" $harness "* ]] && unwind=:fast_unwind_on_malloc=0
    inputs=("$seeds/$harness")
    [[ -d tests/Fuzz/seeds/$harness ]] && inputs+=("tests/Fuzz/seeds/$harness")
    echo "== $harness: replaying $(find "${inputs[@]}" -type f | wc -l) seeds"
    ASAN_OPTIONS=$ASAN_OPTIONS$unwind "$bin/fuzz_$harness" "${limits[@]}" -runs=0 "${inputs[@]}" \
        2>"build/fuzz/$harness.log" ||
        { tail -n 40 "build/fuzz/$harness.log"; exit 1; }
    # The corpus is where a campaign of libFuzzer's own workers, started by hand, puts what it finds.
    mkdir -p "build/fuzz/corpus/$harness"
    ((seconds > 0)) || continue
    echo "== $harness: fuzzing for $seconds s"
    if ! ASAN_OPTIONS=$ASAN_OPTIONS$unwind "$bin/fuzz_$harness" "${limits[@]}" -max_total_time="$seconds" \
        -print_final_stats=1 \
        -artifact_prefix="build/fuzz/findings/$harness-" "build/fuzz/corpus/$harness" "${inputs[@]}" \
        2>"build/fuzz/$harness.log"; then
        # The case is run again with whole stacks, to see which call of ours led to it. Where allocations were traced
        # by frame pointers alone, which stop in a library built without them, the replay also shows whether a leak
        # is one of the library's own allocations, which tests/leaks.supp names by frames deeper than the first; where
        # whole stacks were traced, a leak reported is one that no suppression hides, and so ours.
        log=build/fuzz/$harness.log
        found=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        replayed=failed
        if [[ -f $found ]]; then
            ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 LSAN_OPTIONS=$LSAN_OPTIONS:print_suppressions=1 \
                "$bin/fuzz_$harness" "${limits[@]}" "$found" 2>"build/fuzz/$harness.replay.log" && replayed=clean
            grep -qE '^ +#[0-9]+ ' "build/fuzz/$harness.replay.log" && log=build/fuzz/$harness.replay.log
        fi
        # The suppressions of HDF5's own allocations are those that name its functions; the replay lists those used.
        own=$(sed -En 's/^leak:(\^?H5.*)$/\1/p' tests/leaks.supp)
        if [[ -z $unwind && $replayed == clean ]] && grep -q 'ERROR: LeakSanitizer' "build/fuzz/$harness.log" &&
            awk -v own="$own" 'BEGIN { for (n = split(own, names, "\n"); n > 0; --n) hdf5[names[n]] }
                NF == 3 && $1 ~ /^[0-9]+$/ && $3 in hdf5 { used = 1 } END { exit !used }' \
                "build/fuzz/$harness.replay.log"; then
            echo "== $harness: a case leaks only what HDF5 allocated for itself; it is kept in build/fuzz/findings"
        elif scripts/fuzz_finding.py "$log" >/dev/null; then
            echo "== $harness: a case fails inside HDF5, beyond our checks; it is kept in build/fuzz/findings"
        else
            tail -n 40 "$log"
            exit 1
        fi
        grep -m1 -E '^SUMMARY|ERROR: libFuzzer' "build/fuzz/$harness.log" || true
    fi
    grep -E '^stat::number_of_executed_units' "build/fuzz/$harness.log" || true
done
