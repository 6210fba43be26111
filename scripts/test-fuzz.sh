#!/usr/bin/env bash
# Builds the host-call fuzzer with clang and runs it for a bounded time from
# the committed seed corpus; any crash or broken invariant fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEX_FUZZ=ON -DKORVEX_SANITIZE=ON -DKORVEX_WARNINGS_AS_ERRORS=${KORVEX_WARNINGS_AS_ERRORS:-ON} >/dev/null
cmake --build "$build" --target host_calls_fuzzer fake_cncapi
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fuzz/corpus/* "$corpus"/
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/memcheck/lsan.supp}
"$build/bin/host_calls_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus" 2>&1 | tail -25
echo "fuzz: corpus of $(ls "$corpus" | wc -l) inputs"
