#!/usr/bin/env bash
# Sets up, builds and plays the bundled demo headless. Extra arguments go to
# "brackenly run" (for example --frames 600).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$(bash "$root/scripts/build.sh" release)"
exec "$build/apps/brackenly/brackenly" run "$@"
