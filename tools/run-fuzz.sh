#!/usr/bin/env bash
# Builds the fuzzing harnesses (tests/fuzz) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, replays the kept reproducers, then runs each harness for a
# while, seeded from the demo game's files. Prints each harness's rate; fails on any finding.
#
#   bash tools/run-fuzz.sh              # every harness, 5 seconds each (the test command)
#   bash tools/run-fuzz.sh 3600 script  # one harness for an hour
#
# Corpora grow in build-fuzz/corpus/<harness> and are kept between runs; findings are
# written to build-fuzz/findings/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
shift || true
all=(archive textfile png rowfilters script expression params flags config saveslot textline typing kestpack
     ogg anime map quiz saveload readdata window playevents lint)
if [ $# -gt 0 ]; then harnesses=("$@"); else harnesses=("${all[@]}"); fi

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed; the harnesses were not run"
    exit 0
fi

dir=build-fuzz
# Light optimisation and line tables only: quick to build, still fast, still readable traces.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DKESTRUNE_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DCMAKE_C_FLAGS="-O1 -gline-tables-only" \
    -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzzers kestpack >/dev/null

# Seeds from the demo as it is packed: Shift-JIS texts, generated pictures, the archive.
python3 tools/build_demo.py --source demo --work "$dir/demo-work" --kestpack "$dir/kestpack" \
    --out "$dir/demo.dat" >/dev/null
rm -rf "$dir/seeds"
python3 tools/fuzz_seeds.py --work "$dir/demo-work" --archive "$dir/demo.dat" --out "$dir/seeds"
# Small real Ogg Vorbis files, with and without loop comments.
# (libvorbisenc keeps a block of its set-up for some channel counts: no leak check here.)
ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz/kestrune_ogg_seeds" "$dir/seeds/ogg"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp

# One harness: its reproducers, then its timed run. What it says goes to "$dir/fuzz-<h>.said"
# and its status to "$dir/fuzz-<h>.failed", so that harnesses can run side by side and still
# report in order.
run_harness() {
    local h=$1
    local program="$dir/fuzz/fuzz_$h"
    local corpus="$dir/corpus/$h"
    local findings="$dir/findings/$h"
    local said="$dir/fuzz-$h.said"
    mkdir -p "$corpus" "$findings" "$dir/seeds/$h"
    local flags=(-print_final_stats=1 -artifact_prefix="$findings/" -max_len=65536 -timeout=10 -rss_limit_mb=4096)
    # kestpack prints a line per entry; its output is closed, the harness's reports are not.
    [ "$h" = kestpack ] && flags+=(-close_fd_mask=3)
    # An archive's work grows with its entries: keep inputs to a few thousand of them.
    case "$h" in archive) flags+=(-max_len=16384) ;; kestpack) flags+=(-max_len=4096) ;; esac
    # The glyph cache grows with every character not drawn before, by design, so libFuzzer's
    # check after each input would run about half of them twice and scan the heap; leaks
    # are still reported (and fail the run) by LeakSanitizer when the harness exits.
    [ "$h" = textline ] && flags+=(-detect_leaks=0)
    local log="$dir/fuzz-$h.log"
    rm -f "$dir/fuzz-$h.failed"
    : >"$said"

    # Every kept reproducer runs clean first.
    if compgen -G "tests/fuzz/reproducers/$h/*" >/dev/null; then
        if ! "$program" "${flags[@]}" tests/fuzz/reproducers/"$h"/* >"$log" 2>&1; then
            { echo "fuzz_$h: a reproducer fails again"; tail -n 40 "$log"; } >>"$said"
            touch "$dir/fuzz-$h.failed"
            return
        fi
    fi
    if "$program" "${flags[@]}" -max_total_time="$seconds" "$corpus" "$dir/seeds/$h" >"$log" 2>&1; then
        local runs rate
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        rate=$(grep -o 'exec/s: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || true)
        echo "fuzz_$h: ${runs:-?} runs in ${seconds} s, ${rate:-?} runs a second, clean" >>"$said"
    else
        { echo "fuzz_$h: FOUND A FAULT (input kept in $findings)"; grep -v '^#\|^INFO' "$log" | tail -n 40; } >>"$said"
        touch "$dir/fuzz-$h.failed"
    fi
}

# Each harness is one process on one core: as many run side by side as there are cores.
slots=$(nproc)
running=0
for h in "${harnesses[@]}"; do
    if [ "$running" -ge "$slots" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_harness "$h" &
    running=$((running + 1))
done
wait

failed=0
for h in "${harnesses[@]}"; do
    cat "$dir/fuzz-$h.said"
    [ -e "$dir/fuzz-$h.failed" ] && failed=1
done
exit $failed
