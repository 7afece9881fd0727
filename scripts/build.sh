#!/usr/bin/env bash
# Configures and builds one configuration: "release" (default) or "asan"
# (AddressSanitizer + UndefinedBehaviorSanitizer). Prints the build folder.
# Further arguments name the targets to build (default: all of them).
# BRK_JOBS limits the parallel jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
config="${1:-release}"
targets=("${@:2}")
case "$config" in
  # Line tables only here too: every test program links the whole host, and
  # full debug information made each of them about 230 MB.
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRK_SANITIZE=OFF
                  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
  # Line tables only: sanitizer reports keep file and line, while the build
  # stays a third of its size on disk and links faster.
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DBRK_SANITIZE=ON -DBRK_BUILD_BENCH=OFF
                  "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1") ;;
  *) echo "build: unknown configuration '$config' (release|asan)" >&2; exit 2 ;;
esac
build="${BRK_BUILD_DIR:-$root/build/$config}"
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >&2
cmake --build "$build" -j "${BRK_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"} >&2
echo "$build"
