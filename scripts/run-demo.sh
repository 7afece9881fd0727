#!/usr/bin/env bash
# Sets up, builds what playing needs (the program and the demo's assets, no
# tests or benchmarks) and plays the bundled demo headless along its scripted
# path (demo/scripted-path.input): a character is created, years pass with
# their events and choices, the language switches to Chinese, the family
# view, the investment map and the achievements come by, the life is saved
# and the game quits by itself. Extra arguments go to "brackenly run" and
# replace the defaults they name (for example --frames 600, or --input
# another.input). The demo's scripts are read from demo/assets: an edited
# script counts at the next run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$(bash "$root/scripts/build.sh" release demo_run)"
defaults=()
has() { local option="$1"; shift; for arg in "$@"; do [[ "$arg" == "$option" || "$arg" == "$option="* ]] && return 0; done; return 1; }
has --input "$@" || defaults+=(--input "$root/demo/scripted-path.input")
has --dt "$@" || defaults+=(--dt 0.0333333)
has --frames "$@" || defaults+=(--frames 2400)
# The saves stay beside the build: a second run counts run #2 and, the first
# life having ended, begins a new one.
has --persistent "$@" || defaults+=(--persistent "$build/demo-save")
exec "$build/apps/brackenly/brackenly" run "${defaults[@]}" "$@"
