#!/usr/bin/env bash
# Sets up, builds what playing needs (the program and the demo's assets, no
# tests or benchmarks) and plays the bundled demo headless. Extra arguments
# go to "brackenly run" (for example --frames 600). The demo's scripts are
# read from demo/assets: an edited script counts at the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$(bash "$root/scripts/build.sh" release demo_run)"
exec "$build/apps/brackenly/brackenly" run "$@"
