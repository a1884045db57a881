#!/usr/bin/env bash
# Set up, build and run every test; then the same tests once more under ASan and UBSan, and the
# fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
# The three build trees and the tests' scratch files take about 5 GB; a disk short of that fails
# later with errors that do not say why, so it is said first.
free_mb=$(df -Pm . | awk 'NR == 2 {print $4}')
if [ "${free_mb:-0}" -lt 5120 ]; then
    echo "Warning: ${free_mb} MB free on this disk; the builds and tests need about 5 GB." >&2
fi
export QT_QPA_PLATFORM=offscreen

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

build build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

# The fuzz targets (libFuzzer, clang, ASan and UBSan): each runs for 30 seconds from its seed
# corpus in tests/fuzz/corpus; any crash, leak or sanitizer report fails the run.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_FUZZ=ON -DORV_BUILD_GUI=OFF -DORV_BUILD_BENCH=OFF
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz
fuzz_one() { # target: new inputs go to build-fuzz/corpus, a crashing one to build-fuzz/artifacts
    mkdir -p "build-fuzz/corpus/$1" build-fuzz/artifacts build-fuzz/tmp
    # The targets' scratch files go into the build folder, not the system's /tmp.
    if ! TMPDIR="$PWD/build-fuzz/tmp" "build-fuzz/bin/$1" -max_total_time=30 -timeout=20 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$1-" \
        "build-fuzz/corpus/$1" "tests/fuzz/corpus/$1" \
        >"build-fuzz/$1.log" 2>&1; then
        tail -n 60 "build-fuzz/$1.log"
        echo "Fuzz target $1 failed (build-fuzz/$1.log)."
        return 1
    fi
    echo "$1: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "build-fuzz/$1.log" | grep -o '[0-9]*$') runs"
}
export -f fuzz_one
ls tests/fuzz/corpus | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one "$1"' _ {}
echo "All tests passed."
