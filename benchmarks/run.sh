#!/usr/bin/env bash
# Measures the poll: medians of five repetitions, the idle poll as a ratio to
# the floor of bare controller calls from the same run, and instructions per
# idle poll and per poll in which every read changes, counted by callgrind
# (stable on a noisy machine). Then the scan of a posted job for its highest
# Z: instructions per byte of the 10 MB job by callgrind, beside those of a
# pass that only finds its line ends, and its time for 1 MB and 10 MB on two
# cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench-release}
"$root/scripts/setup.sh"
BUILD_DIR=$build BUILD_TYPE=Release "$root/scripts/build.sh"
bench=$build/bin/poll_benchmarks
json=$(mktemp)
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json "$@"

python3 - "$json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
median = {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
idle, floor = median["BM_IdleLinkedPoll"]["real_time"], median["BM_Floor"]["real_time"]
print(f"\nidle linked poll {idle:.0f} ns, floor {floor:.0f} ns, ratio {idle / floor:.2f}")
PY
rm -f "$json"

# Idle polls, and polls in which every read answers otherwise than before.
polls=20000
for kind in idle every-read; do
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='StatusPoll::Poll()' \
    "$bench" --$kind-polls-only "$polls" 2>/dev/null
  total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  rm -f "$out"
  echo "instructions per $kind linked poll (callgrind, process check excluded): $((total / polls))"
done

scan=$build/bin/job_scan_benchmarks
per_byte() {
  local out bytes total
  out=$(mktemp)
  bytes=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$1" "$scan" --instruction-counts 2>/dev/null)
  total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  rm -f "$out"
  awk -v total="$total" -v bytes="$bytes" 'BEGIN { printf "%.2f", total / bytes }'
}
echo "job scan: $(per_byte 'ScanJobFile*') instructions per byte (callgrind, 10 MB job); line-end pass: $(per_byte '*LineEndPass*') instructions per byte"

# On two cores: the post's target is 200 ms for the 10 MB job.
taskset -c 0,1 "$scan" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
