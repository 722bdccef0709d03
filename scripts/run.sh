#!/usr/bin/env bash
# One command for a newcomer: installs what is missing, builds, starts the local reference
# service with its embedded storage, seeds the sample forum "TheZanyJournal" on first start,
# prints a few Quib codes, writes the client's corvada.ini and starts the client (under Xvfb
# when there is no display). Everything lives under run/ and survives a restart.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVADA_BUILD_DIR:-$root/build}"
state="${CORVADA_RUN_DIR:-$root/run}"
port="${CORVADA_SERVICE_PORT:-8470}"
ipfs_port="${CORVADA_IPFS_API_PORT:-5001}"

"$root/scripts/setup.sh"
# Only the three programs run here are built, so the window comes up without waiting for the
# tests and benchmarks. A build folder configured before (by scripts/test.sh, with its own
# options) is used as it is, not configured again.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target corvada corvada-service corvadactl

service_bin="$build/service/corvada-service"
ctl_bin="$build/src/cli/corvadactl"
client_bin="$build/src/app/corvada"
client_home="$state/client"
db="$state/service/corvada-service.db"
mkdir -p "$client_home" "$state/service" "$state/sample-creator"

"$service_bin" --host 127.0.0.1 --port "$port" --ipfs-api-port "$ipfs_port" --db "$db" \
  2>>"$state/service/service.log" &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true' EXIT

base="http://127.0.0.1:$port"
for _ in $(seq 1 100); do
  curl -fsS "$base/minfee.txt" >/dev/null 2>&1 && break
  kill -0 "$service_pid" 2>/dev/null || { echo "The service did not start; see $state/service/service.log" >&2; exit 1; }
  sleep 0.1
done

ini="$client_home/corvada.ini"
if [[ ! -f "$ini" ]]; then
  editor="/usr/bin/abiword"
  cat > "$ini" <<INI
; Written by scripts/run.sh for the local reference service. Edit freely; it is not rewritten.
[EXTERNALAPPS]
WordPad=$editor

[URLS]
ServiceHost=$base
WebSite=$base
PinataAPI=$base
InfuraAPI=http://127.0.0.1:$ipfs_port
IPFS_gateway=$base/ipfs/
PaymentPage=$base/quibs
Documentation=$base/credits/
FAQ=$base/credits/
Pricing=$base/quibs
SupportEmail=support@localhost

[MINIMDIALOG]
showminimwarn=1
INI
fi

# The welcome document of a complete installation, linking the web site named in corvada.ini.
site="$(sed -n 's/^WebSite=//p' "$ini" | head -n 1)"
"$root/scripts/install-welcome.sh" "$client_home" "${site:-$base}"

mint() { "$service_bin" mint-quibs --db "$db" "$1"; }

if [[ ! -f "$state/sample-seeded" ]]; then
  seed_codes=("$(mint 20000)" "$(mint 10000)" "$(mint 10000)")
  CORVADA_HOME="$client_home" "$ctl_bin" seed-sample \
    --creator-home "$state/sample-creator" \
    --credentials-out "$client_home/TheZanyJournal-credentials.txt" \
    "${seed_codes[@]}"
  touch "$state/sample-seeded"
fi

echo
echo "Corvada is running against the local service at $base"
echo "Quib codes you can use (10000 Quibs = 100 rupees each):"
for _ in 1 2 3; do echo "  $(mint 10000)"; done
echo "To join the sample forum, type TheZanyJournal as forum id, one Quib code above, and paste"
echo "the credential text from: $client_home/TheZanyJournal-credentials.txt"
echo

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  CORVADA_HOME="$client_home" "$client_bin"
else
  echo "No display found: the client runs under Xvfb."
  CORVADA_HOME="$client_home" xvfb-run -a -s "-screen 0 1280x1024x24" "$client_bin"
fi
