#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (no display needed:
# GUI tests use Qt's offscreen platform).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# Warnings fail the build here, so the code stays warning-free.
"$root/scripts/build.sh" -DCORVADA_WERROR=ON
cd "${CORVADA_BUILD_DIR:-$root/build}"
# The service's pages are tried in headless Chromium (installed above): here a missing browser
# fails those tests instead of skipping them.
export CORVADA_REQUIRE_BROWSER=1
# Likewise the metrics are checked by promtool and scraped by a real Prometheus.
export CORVADA_REQUIRE_PROMETHEUS=1
# And npm's Kubo RPC client is driven against the IPFS node role (installed into a cache).
export CORVADA_REQUIRE_NPM=1
ctest --output-on-failure --timeout 900

# The Debian packages, linted and installed with dpkg into a throw-away root (a minute).
CORVADA_REQUIRE_LINTIAN=1 "$root/scripts/check-packages.sh"

# The fuzz targets' seeds and every past finding, replayed under the sanitizers (fuzz/).
"$root/scripts/fuzz-replay.sh"

# The RTF reader takes documents from outside: its damaged-input tests also run under
# AddressSanitizer and UBSan, built with the fuzz targets above.
QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "${CORVADA_FUZZ_BUILD_DIR:-$root/build-fuzz}/fuzz/test_rtf_malformed"
