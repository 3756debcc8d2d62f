#!/usr/bin/env bash
# Sets up a fresh Debian machine, then builds and runs the whole test suite twice:
# once as released, once with AddressSanitizer and UndefinedBehaviorSanitizer, and the sound
# tests a third time with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
# Formatting and the include rules first: they take seconds and fail fast.
bash tools/check-source.sh

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DKESTRUNE_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    # Tests write "debug.txt" and save folders only inside their own temporary folders. A test
    # that fails is run once more, alone in its process: the real-window tests wait on an X
    # server and a window manager that a loaded machine can make miss a beat; a fault fails twice.
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2)
}

run_suite build -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
bash tools/check-source.sh build

# The benchmarks print their ratios; they never fail the suite. The five that measure the
# processor time of a game at rest sit through 10 to 14 s of rest each: they are left to a
# run of the benchmarks by hand (bench/kestrune_bench), which runs them all.
if [ -x build/bench/kestrune_bench ] && [ "${KESTRUNE_SKIP_BENCH:-}" != 1 ]; then
    build/bench/kestrune_bench --benchmark_min_time=0.05 \
        --benchmark_filter='-^(Idle|TextWaitSdl|QuizWaitSdl|CrossfadeTextWait)' ||
        echo "benchmarks did not finish (ignored)"
fi

# The sound, speech and threaded inflating tests again under ThreadSanitizer: the music
# stream's thread and the speaking thread against the main thread, the pieces of a picture's
# image data against each other (tools/tsan.supp: a race inside libspeechd).
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp \
    run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TSAN=ON -DKESTRUNE_BENCH=OFF

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp \
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BENCH=OFF

# Every fuzzing harness for a few seconds under the sanitizers, seeded from the demo.
bash tools/run-fuzz.sh 5
