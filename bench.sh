#!/usr/bin/env bash
# Builds and runs the benchmarks; each prints its figures and a ratio line.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
for b in build/bench/*; do
  if [ -x "$b" ] && [ -f "$b" ]; then
    echo "== $(basename "$b")"
    "$b" "$@"
  fi
done
