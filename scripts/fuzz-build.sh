#!/usr/bin/env bash
# Configures and builds the libFuzzer targets (clang, AddressSanitizer, UBSan) into
# build-fuzz/ (or CORVADA_FUZZ_BUILD_DIR): only the libraries they need, no app or tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVADA_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j "${CORVADA_JOBS:-$(nproc)}" >/dev/null
