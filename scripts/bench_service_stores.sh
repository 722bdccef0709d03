#!/usr/bin/env bash
# Index fetches and registrations per second of corvada-service on its two stores:
#   sqlite   one instance on a SQLite file;
#   pg-1     one instance on PostgreSQL;
#   pg-2     two instances on one PostgreSQL database, the load split between them.
# Index fetches: wrk on kept-alive connections (16 in all) asking for the index of a forum
# with POSTS posts. Registrations: 8 client threads registering posts in 4 forums at once.
# PostgreSQL is a throw-away server of this script's own (initdb into a temporary folder, Unix
# socket only, run as nobody when started as root, synchronous_commit=off to match SQLite's
# synchronous=NORMAL), stopped and removed at the end.
#
# Usage: scripts/bench_service_stores.sh [BUILD_DIR]   (needs wrk, python3, PostgreSQL 15)
# Environment: DURATION (seconds per wrk run, default 5), POSTS (default 1000),
#              PER_THREAD (registrations per client thread, default 50), SERVICE_PORT (18570),
#              RUNS (turns of sqlite and pg-1, default 1; pg-2 runs once)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
service_bin=$build/service/corvada-service
secrets=$root/src/storage/sharedsecrets.h
clients=(python3 "$here/bench_service_clients.py")
load=(python3 "$here/bench_service_stores.py")
pgbin=/usr/lib/postgresql/15/bin
duration=${DURATION:-5}
posts=${POSTS:-1000}
per_thread=${PER_THREAD:-50}
runs=${RUNS:-1}
base_port=${SERVICE_PORT:-18570}

for tool in wrk python3 curl "$pgbin/initdb"; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
[[ -x $service_bin ]] || { echo "build corvada-service first ($service_bin)" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-stores-XXXXXX)
chmod 755 "$work"
pids=()
pg_pid=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  [[ -n $pg_pid ]] && kill -INT "$pg_pid" 2>/dev/null && wait "$pg_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 65536 2>/dev/null || true

unprivileged() {  # PostgreSQL refuses to run as root
  if [[ $(id -u) -eq 0 ]]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}

mkdir "$work/pg"
[[ $(id -u) -eq 0 ]] && chown nobody "$work/pg"
unprivileged "$pgbin/initdb" -D "$work/pg/data" -U corvada --auth=trust --no-locale -E UTF8 \
  >"$work/pg/initdb.log" 2>&1
# Started directly (not through a function) so that $! is the server itself, which the cleanup
# stops.
pg_args=(-D "$work/pg/data" -k "$work/pg" -c listen_addresses= -c synchronous_commit=off
  -c max_connections=200)
if [[ $(id -u) -eq 0 ]]; then
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$pgbin/postgres" "${pg_args[@]}" \
    >"$work/pg/server.log" 2>&1 &
else
  "$pgbin/postgres" "${pg_args[@]}" >"$work/pg/server.log" 2>&1 &
fi
pg_pid=$!
for _ in $(seq 100); do
  "$pgbin/pg_isready" -q -h "$work/pg" -U corvada && break
  sleep 0.1
done
"$pgbin/pg_isready" -q -h "$work/pg" -U corvada || { cat "$work/pg/server.log" >&2; exit 1; }

wait_for() {
  for _ in $(seq 100); do
    curl -sf -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "no answer from $1" >&2
  exit 1
}

printf '[SERVICE]\nPinning=infura\n' >"$work/service.ini"
ports=()
start_instances() {  # STORE COUNT
  local store=$1 count=$2
  ports=()
  for i in $(seq 0 $((count - 1))); do
    local port=$((base_port + 10 * i))
    "$service_bin" --config "$work/service.ini" --port "$port" --ipfs-api-port $((port + 1)) \
      --db "$store" --max-connections-per-client 0 2>>"$work/service.log" &
    pids+=($!)
    wait_for "http://127.0.0.1:$port/minfee.txt"
    ports+=("$port")
  done
}
stop_instances() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  pids=()
}

# CPU time (clock ticks) of the service instances and the PostgreSQL server's processes so far:
# on a loaded machine fetches per CPU second are steadier than fetches per second.
cpu_ticks() {
  local pid total=0 stat
  for pid in "${pids[@]}" $(pgrep -P "$pg_pid" 2>/dev/null); do
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }  # the fields after the command name
    total=$((total + $(awk '{print $12 + $13}' <<<"$stat")))
  done
  echo "$total"
}

summary=()
measure() {  # NAME STORE INSTANCES
  local name=$1 store=$2 count=$3
  start_instances "$store" "$count"
  local mint=("$service_bin" mint-quibs --db "$store")
  local forums=() phash="" line
  for f in 1 2 3 4; do
    local forum=BenchStores${name//-/}F$f
    line=$("${clients[@]}" forum-setup "${ports[0]}" "$secrets" "$forum" \
      "$("${mint[@]}" 1000000000)" "$("${mint[@]}" 10000)" "$("${mint[@]}" 10000)")
    [[ $f == 1 ]] && phash=$(sed -n 's/.*phash=\([0-9a-f]*\).*/\1/p' <<<"$line")
    forums+=("$forum")
  done
  local uhash
  uhash=$(sed -n 's/.*uhash=\([0-9a-f]*\).*/\1/p' <<<"$line")
  # The fetched forum gets its posts through the service, so every store holds them alike.
  "${load[@]}" register-load "$secrets" "${forums[0]}" "${ports[0]}" $((ports[0] + 1)) 1 "$posts" >/dev/null
  local reg
  reg=$("${load[@]}" register-load "$secrets" "$(IFS=,; echo "${forums[*]}")" \
    "$(IFS=,; echo "${ports[*]}")" $((ports[0] + 1)) 8 "$per_thread")
  cat >"$work/index.lua" <<LUA
wrk.method = "POST"
wrk.body = "u=$uhash&ph=$phash&fid=${forums[0]}&now=bench"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
  local outs=() total=0 per=$((16 / count)) requests=0 cpu_before cpu_after
  cpu_before=$(cpu_ticks)
  for port in "${ports[@]}"; do
    wrk -t1 -c"$per" -d"${duration}s" -s "$work/index.lua" \
      "http://127.0.0.1:$port/getcompiledIndex.php" >"$work/wrk-$port.log" 2>&1 &
    outs+=($!)
  done
  for pid in "${outs[@]}"; do wait "$pid"; done
  cpu_after=$(cpu_ticks)
  for port in "${ports[@]}"; do
    grep -q "Non-2xx" "$work/wrk-$port.log" && { cat "$work/wrk-$port.log" >&2; exit 1; }
    total=$(awk -v t="$total" '/Requests\/sec/ {printf "%.0f", t + $2}' "$work/wrk-$port.log")
    requests=$(awk -v t="$requests" '/requests in/ {printf "%.0f", t + $1}' "$work/wrk-$port.log")
  done
  stop_instances
  local per_cpu
  per_cpu=$(awk -v r="$requests" -v t=$((cpu_after - cpu_before)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf("%.0f", t > 0 ? r * hz / t : 0)}')
  summary+=("$(printf '%-7s index fetches %8s /s %8s /CPU-s   %s' "$name" "$total" "$per_cpu" "$reg")")
  echo "${summary[-1]}"
}

fetches_of() { sed -n 's/.*index fetches *\([0-9]*\) .*/\1/p' <<<"$1"; }
per_cpu_of() { sed -n 's/.* \([0-9]*\) \/CPU-s.*/\1/p' <<<"$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf("%.2f", b > 0 ? a / b : 0)}'; }

echo "== $posts-post index, ${duration}s of fetches; 8 threads x $per_thread registrations in 4 forums"
# SQLite and one instance on PostgreSQL take turns, so that a change of the machine's load
# meets both alike; each run has a store of its own.
ratios=() cpu_ratios=()
for run in $(seq "$runs"); do
  measure sqlite "$work/service-$run.db" 1
  unprivileged "$pgbin/psql" -q -h "$work/pg" -U corvada -d postgres -c "CREATE DATABASE one_$run"
  measure pg-1 "postgresql:///one_$run?host=$work/pg&user=corvada" 1
  ratios+=("$(ratio "$(fetches_of "${summary[-1]}")" "$(fetches_of "${summary[-2]}")")")
  cpu_ratios+=("$(ratio "$(per_cpu_of "${summary[-1]}")" "$(per_cpu_of "${summary[-2]}")")")
done
unprivileged "$pgbin/psql" -q -h "$work/pg" -U corvada -d postgres -c "CREATE DATABASE two"
measure pg-2 "postgresql:///two?host=$work/pg&user=corvada" 2
echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "pg-1 / sqlite index fetches per run: ${ratios[*]}"
echo "pg-1 / sqlite index fetches per CPU second (service and database) per run: ${cpu_ratios[*]}"
echo "(cores: $(nproc), load at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
