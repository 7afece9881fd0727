#!/usr/bin/env bash
# Sets up, builds with sanitizers, runs every test, plays the demo headless
# for a few hundred frames, then gives every fuzz target a short run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$(bash "$root/scripts/build.sh" asan)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
persistent="$(mktemp -d)"
trap 'rm -rf "$persistent"' EXIT
"$build/apps/brackenly/brackenly" run --frames 300 --dt 0.0166667 --persistent "$persistent" --lua-watchdog 10
echo "demo: played (at most 300 frames)"
"$build/apps/brackenly/brackenly" test --persistent "$persistent" --lua-watchdog 10
bash "$root/scripts/fuzz-smoke.sh" 5
