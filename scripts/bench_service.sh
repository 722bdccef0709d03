#!/usr/bin/env bash
# Measures corvada-service where members wait most, side by side with nginx serving the same
# bytes as static files, in one run on loopback:
#   - index fetch of a ~10,000-post (index10k) and of a 1,000-post (index1k) forum vs nginx
#     (new connection per request and keep-alive, 16 and 64 connections);
#   - gateway fetch of a 500 KB post vs nginx (16 connections new and kept-alive, 64 kept-alive),
#     and a 3-byte answer on kept-alive connections;
#   - for each: requests per second, p99 latency, the server's CPU time per request (user and
#     system, nginx's workers included) and wrk's time-outs and errors;
#   - registration cost at the ~10,000th post vs the ~100th;
#   - a member's latency while 200 connections trickle one header byte per second;
#   - 1,000 simultaneous connects;
#   - a burst of 256 KB of pipelined requests in 16 KB writes (answers counted, time) vs nginx.
# nginx runs as a throw-away instance of this script's own (own configuration in a temporary
# folder, unprivileged, 127.0.0.1 only) and is stopped at the end.
#
# Usage: scripts/bench_service.sh [BUILD_DIR]   (needs wrk, nginx and python3: scripts/setup.sh)
# Environment: DURATION (seconds per wrk run, default 5), ROUNDS (turns of each side, default 3),
#              SERVICE_PORT (18470), NGINX_PORT (18490), CASES (an extended regular expression:
#              only comparisons whose label matches, e.g. 'gateway|index1k', and neither the
#              trickle nor the connect storm; default all),
#              SERVICE_ARGS (further options for corvada-service, e.g. '--threads 4'),
#              TLS=1 (the comparisons over HTTPS: service and nginx on one throw-away
#              self-signed certificate and the same protocols, TLS 1.2 and 1.3; no trickle
#              or connect storm)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
service_bin=$build/service/corvada-service
clients=(python3 "$here/bench_service_clients.py")
secrets=$root/src/storage/sharedsecrets.h
duration=${DURATION:-5}
port=${SERVICE_PORT:-18470}
api_port=$((port + 1))
nginx_port=${NGINX_PORT:-18490}
scheme=http
large=BenchForumLarge1
small=BenchForumSmall1
thousand=BenchForumK1

for tool in wrk nginx python3 curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
[[ -x $service_bin ]] || { echo "build corvada-service first ($service_bin)" >&2; exit 1; }

work=$(mktemp -d /tmp/corvada-bench-XXXXXX)
chmod 755 "$work"
service_pid=""
nginx_pid=""
cleanup() {
  [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null || true
  [[ -n $nginx_pid ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

wait_for() {  # URL: until it answers 200
  for _ in $(seq 100); do
    curl -skf -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "no answer from $1" >&2
  exit 1
}

printf '[SERVICE]\nPinning=infura\n' >"$work/service.ini"
read -ra service_args <<<"${SERVICE_ARGS:-}"
start_service() {
  # Every benchmark client comes from 127.0.0.1, so the per-address limit is lifted.
  "$service_bin" --config "$work/service.ini" --port "$port" --ipfs-api-port "$api_port" \
    --db "$work/service.db" --max-connections-per-client 0 "${service_args[@]}" 2>>"$work/service.log" &
  service_pid=$!
  wait_for "$scheme://127.0.0.1:$port/minfee.txt"
}

stop_service() {
  kill "$service_pid"
  wait "$service_pid" || true
  service_pid=""
}

mint() { "$service_bin" mint-quibs --db "$work/service.db" "$1"; }

echo "== preparing forums (posts written straight into the store)"
start_service
declare -A phash
for forum in $large $small $thousand; do
  line=$("${clients[@]}" forum-setup "$port" "$secrets" "$forum" \
    "$(mint 1000000000)" "$(mint 10000)" "$(mint 10000)")
  phash[$forum]=$(sed -n 's/.*phash=\([0-9a-f]*\).*/\1/p' <<<"$line")
  uhash=$(sed -n 's/.*uhash=\([0-9a-f]*\).*/\1/p' <<<"$line")
done
stop_service
"${clients[@]}" fill-posts "$work/service.db" $large 9990 >/dev/null
"${clients[@]}" fill-posts "$work/service.db" $small 90 >/dev/null
"${clients[@]}" fill-posts "$work/service.db" $thousand 1000 >/dev/null
start_service

echo "== registration: posts 91-110 of a small forum, posts 9991-10010 of a large one"
reg_small=$("${clients[@]}" register "$port" "$secrets" $small "${phash[$small]}" 20 "$api_port")
reg_large=$("${clients[@]}" register "$port" "$secrets" $large "${phash[$large]}" 20 "$api_port")
echo "small forum: $reg_small"
echo "large forum: $reg_large"

mkdir -p "$work/www"
index_body="u=$uhash&ph=${phash[$large]}&fid=$large&now=bench"
curl -sf -X POST -H 'Content-Type: application/x-www-form-urlencoded' --data "$index_body" \
  -o "$work/www/index.txt" "http://127.0.0.1:$port/getcompiledIndex.php"
posts=$(( ($(wc -l <"$work/www/index.txt") - 1) / 5 ))
index1k_body="u=$uhash&ph=${phash[$thousand]}&fid=$thousand&now=bench"
curl -sf -X POST -H 'Content-Type: application/x-www-form-urlencoded' --data "$index1k_body" \
  -o "$work/www/index1k.txt" "http://127.0.0.1:$port/getcompiledIndex.php"
head -c 512000 /dev/urandom >"$work/post.bin"
cid=$(curl -sf -F "file=@$work/post.bin" "http://127.0.0.1:$api_port/api/v0/add?quiet" |
  sed -n 's/.*"Hash":"\([A-Za-z0-9]*\)".*/\1/p')
curl -sf -o "$work/www/post.bin" "http://127.0.0.1:$port/ipfs/$cid"
cmp -s "$work/post.bin" "$work/www/post.bin" || { echo "gateway returned other bytes" >&2; exit 1; }
curl -sf -o "$work/www/minfee.txt" "http://127.0.0.1:$port/minfee.txt"
echo "index: $posts posts, $(stat -c %s "$work/www/index.txt") bytes;" \
  "small index: 1000 posts, $(stat -c %s "$work/www/index1k.txt") bytes; post: 512000 bytes"

nginx_tls=""
if [[ ${TLS:-0} == 1 ]]; then
  openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
  chmod 644 "$work/key.pem"
  stop_service
  service_args+=(--cert "$work/cert.pem" --key "$work/key.pem")
  scheme=https
  start_service
  # nginx 1.22 offers only TLS 1.2 and older unless told: wrk then resumes each new
  # connection's session by a TLS 1.2 ticket, with no key exchange at all, while a TLS 1.3
  # resumption still makes one. Both sides offer what the service offers.
  nginx_tls=" ssl; ssl_certificate $work/cert.pem; ssl_certificate_key $work/key.pem;"
  nginx_tls+=" ssl_protocols TLSv1.2 TLSv1.3"
fi

mkdir -p "$work/nginx/tmp"
cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 8192; }
http {
  # One line per request, as the service logs (nginx's default too).
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_requests 1000000;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096$nginx_tls;
    root $work/www;
  }
}
EOF
if [[ $(id -u) -eq 0 ]]; then
  chown -R nobody "$work/nginx"
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
else
  nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
fi
nginx_pid=$!
wait_for "$scheme://127.0.0.1:$nginx_port/index.txt"

index_lua() {  # BODY: a wrk script posting it as a form
  printf 'wrk.method = "POST"\nwrk.body = "%s"\n' "$1"
  printf 'wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"\n'
}
index_lua "$index_body" >"$work/index.lua"
index_lua "$index1k_body" >"$work/index1k.lua"

# CPU time (user and system, in clock ticks) the given processes and their children (nginx's
# workers) have used so far: on a machine shared with other work the CPU a request costs is
# steadier than the requests per second.
cpu_ticks() {  # PID...
  local pids=("$@") p
  for p in "$@"; do
    mapfile -t -O "${#pids[@]}" pids < <(pgrep -P "$p")
  done
  for p in "${pids[@]}"; do cat "/proc/$p/stat" 2>/dev/null; done |
    awk '{ sub(/^.*\) /, ""); n += $12 + $13 } END { print n + 0 }'
}
ticks_per_second=$(getconf CLK_TCK)

# One wrk run: prints "requests/s p99_ms failures cpu_us_per_request" (failures: time-outs,
# socket errors and answers other than 2xx); the whole output goes to the log.
run_wrk() {  # NAME CONNECTIONS close|keep URL LUA PID
  local name=$1 connections=$2 mode=$3 url=$4 lua=${5:-} pid=$6
  local args=(-t2 -c"$connections" -d"${duration}s" --latency --timeout 2s)
  [[ $mode == close ]] && args+=(-H "Connection: close")
  [[ -n $lua ]] && args+=(-s "$lua")
  local out before after
  before=$(cpu_ticks "$pid")
  out=$(wrk "${args[@]}" "$url" 2>&1)
  after=$(cpu_ticks "$pid")
  echo "--- $name c=$connections $mode" >>"$work/wrk.log"
  echo "$out" >>"$work/wrk.log"
  local rps errors p99 failures cpu
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  cpu=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" \
          '/requests in/ { printf "%.1f", ($1 > 0 ? t * 1e6 / hz / $1 : 0) }' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {printf "%s ", $0}' <<<"$out")
  p99=$(awk '$1 == "99%" {v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v);
                          f = (u == "us" ? 0.001 : u == "s" ? 1000 : u == "m" ? 60000 : 1);
                          printf "%.3f", v * f}' <<<"$out")
  failures=$(awk '/Socket errors/ { gsub(/,/, ""); n += $4 + $6 + $8 + $10 }
                  /Non-2xx/ { n += $NF } END { print n + 0 }' <<<"$out")
  printf '%-16s %-5s c=%-3s %10s req/s  p99 %9s ms  cpu %7s us/request %s\n' "$name" "$mode" \
    "$connections" "$rps" "$p99" "$cpu" "$errors" >&2
  echo "$rps ${p99:-0} $failures ${cpu:-0}"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
min_of() { printf '%s\n' "$@" | sort -g | head -n1; }
max_of() { printf '%s\n' "$@" | sort -g | tail -n1; }

# The machine may be shared: service and nginx take turns, ROUNDS times, and the medians are
# compared, so a burst of outside load does not land on one side only.
rounds=${ROUNDS:-3}
summary=()
cases=${CASES:-.}
compare() {  # LABEL CONNECTIONS close|keep SERVICE_URL SERVICE_LUA NGINX_URL
  local label=$1 connections=$2 mode=$3 service_url=$4 lua=$5 nginx_url=$6
  grep -Eq "$cases" <<<"$label" || return 0
  local s=() n=() sp=() np=() sc=() nc=() sf=0 nf=0 run
  for _ in $(seq "$rounds"); do
    read -ra run <<<"$(run_wrk "service-$label" "$connections" "$mode" "$service_url" "$lua" "$service_pid")"
    s+=("${run[0]}") sp+=("${run[1]}") sc+=("${run[3]}") sf=$((sf + run[2]))
    read -ra run <<<"$(run_wrk "nginx-$label" "$connections" "$mode" "$nginx_url" "" "$nginx_pid")"
    n+=("${run[0]}") np+=("${run[1]}") nc+=("${run[3]}") nf=$((nf + run[2]))
  done
  local sm nm spm npm scm ncm
  sm=$(median "${s[@]}")
  nm=$(median "${n[@]}")
  spm=$(median "${sp[@]}")
  npm=$(median "${np[@]}")
  scm=$(median "${sc[@]}")
  ncm=$(median "${nc[@]}")
  # The range pairs each side's worst round with the other's best.
  summary+=("$(printf '%-9s %-5s c=%-3s service %9s req/s, nginx %9s req/s, ratio %s (%s..%s); p99 service %s ms, nginx %s ms, ratio %s; CPU per request service %s us, nginx %s us, ratio %s; failures service %s, nginx %s' \
    "$label" "$mode" "$connections" "$sm" "$nm" "$(ratio "$sm" "$nm")" \
    "$(ratio "$(min_of "${s[@]}")" "$(max_of "${n[@]}")")" \
    "$(ratio "$(max_of "${s[@]}")" "$(min_of "${n[@]}")")" \
    "$spm" "$npm" "$(ratio "$spm" "$npm")" "$scm" "$ncm" "$(ratio "$scm" "$ncm")" "$sf" "$nf")")
}

echo "== index fetch ($posts and 1000 posts), gateway fetch (500 KB), small answers; ${duration}s runs, $rounds rounds"
for mode in close keep; do
  for connections in 16 64; do
    compare index10k "$connections" $mode "$scheme://127.0.0.1:$port/getcompiledIndex.php" \
      "$work/index.lua" "$scheme://127.0.0.1:$nginx_port/index.txt"
    compare index1k "$connections" $mode "$scheme://127.0.0.1:$port/getcompiledIndex.php" \
      "$work/index1k.lua" "$scheme://127.0.0.1:$nginx_port/index1k.txt"
  done
done
for mode in close keep; do
  compare gateway 16 $mode "$scheme://127.0.0.1:$port/ipfs/$cid" "" \
    "$scheme://127.0.0.1:$nginx_port/post.bin"
done
compare gateway 64 keep "$scheme://127.0.0.1:$port/ipfs/$cid" "" \
  "$scheme://127.0.0.1:$nginx_port/post.bin"
# Small answers on kept-alive connections show whether they wait for acknowledgements (Nagle).
compare small 16 keep "$scheme://127.0.0.1:$port/minfee.txt" "" \
  "$scheme://127.0.0.1:$nginx_port/minfee.txt"

# A pipelined burst on one connection: 256 KB of small requests in 16 KB writes.
pipeline="(not run)"
if [[ $scheme == http ]] && grep -Eq "$cases" <<<"pipeline"; then
  echo "== a pipelined burst (256 KB of requests in 16 KB writes)"
  pipeline="service $("${clients[@]}" pipeline "$port"); nginx $("${clients[@]}" pipeline "$nginx_port")"
  echo "$pipeline"
fi

trickle="(not run)" storm="(not run)"
if [[ -z ${CASES:-} && $scheme == http ]]; then
  echo "== a member's requests while 200 connections trickle one header byte per second"
  trickle=$("${clients[@]}" trickle "$port" 15)
  echo "$trickle"
  echo "== 1,000 simultaneous connects"
  storm=$("${clients[@]}" connect-storm "$port" 1000)
  echo "$storm"
fi

small_ms=$(sed -n 's/^median_ms=\([0-9.]*\).*/\1/p' <<<"$reg_small")
large_ms=$(sed -n 's/^median_ms=\([0-9.]*\).*/\1/p' <<<"$reg_large")
small_head=$(sed -n 's/.*median_head_ms=\([0-9.]*\).*/\1/p' <<<"$reg_small")
large_head=$(sed -n 's/.*median_head_ms=\([0-9.]*\).*/\1/p' <<<"$reg_large")
small_fetch=$(sed -n 's/.*fetch_median_ms=\([0-9.]*\).*/\1/p' <<<"$reg_small")
large_fetch=$(sed -n 's/.*fetch_median_ms=\([0-9.]*\).*/\1/p' <<<"$reg_large")
small_work=$(awk -v a="$small_ms" -v b="$small_fetch" 'BEGIN { printf "%.3f", a - b }')
large_work=$(awk -v a="$large_ms" -v b="$large_fetch" 'BEGIN { printf "%.3f", a - b }')
echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "registration median to the last byte: ~100th post $small_ms ms, ~10,000th post $large_ms ms, ratio $(ratio "$large_ms" "$small_ms")"
echo "registration median to the answer's head: ~100th post $small_head ms, ~10,000th post $large_head ms, ratio $(ratio "$large_head" "$small_head")"
echo "fetching the same index alone: small $small_fetch ms, large $large_fetch ms"
echo "registration beyond copying its answer (registration - fetch): ~100th $small_work ms, ~10,000th $large_work ms, ratio $(ratio "$large_work" "$small_work")"
echo "pipeline: $pipeline"
echo "trickle: $trickle"
echo "connect storm: $storm"
echo "(cores: $(nproc), load before the end: $(cut -d' ' -f1-3 /proc/loadavg))"
