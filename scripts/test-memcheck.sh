#!/usr/bin/env bash
# The unit suite under Valgrind's memcheck: no errors, no definite leaks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
valgrind -q --error-exitcode=9 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --suppressions="$root/tests/memcheck/valgrind.supp" \
  "$build/bin/unit_tests" --gtest_brief=1 \
  --gtest_filter=-ProcessList.SystemListSeesRealControllerProcesses:SafetyPathView.*:HandBackSweep.EveryActAtEveryHandBack
# That one test runs real processes in a private process namespace, which
# the tool cannot follow; the other suites run it. The hand-back sweep runs
# here as its fixed sample (HandBackSweep.AFixedSampleOfIt), whole natively.
# The drawing tests run on Mesa's off-screen context, whose driver keeps
# allocations it never frees: they are checked for memory errors only.
valgrind -q --error-exitcode=9 --leak-check=no --suppressions="$root/tests/memcheck/valgrind.supp" \
  "$build/bin/unit_tests" --gtest_brief=1 --gtest_filter='SafetyPathView.*'
echo "memcheck: unit suite clean"
