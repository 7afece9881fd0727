#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer) and runs each for a few
# seconds from its seed corpus, so a parser crash found once stays fixed.
# A fixed mutation seed makes a run a prefix of any longer run on the same
# tree: what passed here passes in CI. Longer, random runs: docs/fuzzing.md.
# Usage: scripts/fuzz-smoke.sh [SECONDS_PER_TARGET]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-5}"
build="${BRK_FUZZ_BUILD_DIR:-$root/build/fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRK_BUILD_FUZZ=ON -DBRK_BUILD_BENCH=OFF >/dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-smoke: no fuzz targets found" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
for target in "${targets[@]}"; do
  exe="$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)"
  [ -n "$exe" ] || continue  # a helper target (schemas), not a fuzzer
  corpus="$(mktemp -d)"
  # Seeds live in corpus/<name without "fuzz_"> of the target's folder, or in
  # corpus/ itself when a folder has one target.
  seeds="$root/fuzz/$(basename "$(dirname "$exe")")/corpus"
  dirs=("$corpus")
  if [ -d "$seeds/${target#fuzz_}" ]; then
    dirs+=("$seeds/${target#fuzz_}")
  elif [ -d "$seeds" ] && [ -n "$(find "$seeds" -maxdepth 1 -type f | head -n 1)" ]; then
    dirs+=("$seeds")
  fi
  echo "fuzz-smoke: $target for ${seconds}s"
  "$exe" -seed="${BRK_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -print_final_stats=0 -artifact_prefix="$corpus.crash-" "${dirs[@]}" >"$corpus.log" 2>&1 || {
    tail -n 40 "$corpus.log" >&2
    echo "fuzz-smoke: $target failed; the input is kept as $corpus.crash-*" >&2
    exit 1
  }
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz-smoke: every fuzz target ran clean"
