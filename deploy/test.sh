#!/usr/bin/env bash
# The page where it lives: served by lighttpd on loopback, read by headless Chromium inside its
# parent frame, and under load.   Usage: deploy/test.sh <build-dir>   (<build-dir>/bin/qxprocesses)
#
# 1. Starts lighttpd (deploy/lighttpd.conf) on a free loopback port, logs in a temp directory.
# 2. Browser test: with copies of sleep named like suite programs running (qxmatch.cgi twice,
#    perl, java), Playwright drives Chromium to the parent page and checks what
#    SetPListSelectElem receives and what the parent sees of a selection. Screenshot:
#    <build-dir>/deploy/frame.png.
# 3. Load test: 1,000 requests at concurrency 16 with wrk while such programs start and stop;
#    every response 200 with a complete page, no errors, and afterwards no page process and no
#    stand-in program left running.
# The server and everything started here are stopped on every exit. Exit status 0 when all
# checks pass.
#
# When the host allows it, the whole test runs in a private PID namespace (unshare; as an
# ordinary user through a user namespace) so that the page sees exactly the processes started
# here, whatever else runs on the machine, and the kernel ends every process of the test with it.
# PTX_DEPLOY_SHARED_VIEW=1 runs it in the host's process view instead. PTX_LOAD_REQUESTS
# changes the number of requests of the load test (default 1000).
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
deploy=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cgi=$build/bin/qxprocesses
[ -x "$cgi" ] || { echo "deploy test: no page binary at $cgi (build it first)" >&2; exit 1; }
for tool in lighttpd node wrk; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "deploy test: $tool not found; run scripts/setup.sh all" >&2; exit 1; }
done
if [ ! -d "$deploy/browser/node_modules/playwright-core" ]; then
  (cd "$deploy/browser" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi

if [ -z "${PTX_DEPLOY_IN_NS:-}" ] && [ "${PTX_DEPLOY_SHARED_VIEW:-}" != 1 ]; then
  # Root needs no user namespace for this; an ordinary user does.
  ns_args=(--pid --fork --mount-proc)
  [ "$(id -u)" -eq 0 ] && unshare "${ns_args[@]}" true 2>/dev/null ||
    ns_args=(--user --map-root-user "${ns_args[@]}")
  if unshare "${ns_args[@]}" true 2>/dev/null; then
    export PTX_DEPLOY_IN_NS=1
    # --kill-child: when unshare ends, so does the namespace's first process (this script run
    # again inside), and with it every process of the namespace. unshare ignores SIGINT and
    # SIGTERM, so they are passed on to that inner run, which cleans up and exits.
    unshare "${ns_args[@]}" --kill-child -- "${BASH_SOURCE[0]}" "$build" &
    ns_pid=$!
    forward() {
      set +e
      local inner
      inner=$(cat "/proc/$ns_pid/task/$ns_pid/children" 2>/dev/null || true)
      if [ -n "$inner" ] && kill -TERM $inner 2>/dev/null; then
        for ((i = 0; i < 100; i++)); do kill -0 "$ns_pid" 2>/dev/null || break; sleep 0.1; done
      fi
      kill -KILL "$ns_pid" 2>/dev/null
      wait "$ns_pid" 2>/dev/null
      exit 130
    }
    trap forward INT TERM
    rc=0
    wait "$ns_pid" || rc=$?
    exit "$rc"
  fi
  echo "deploy test: no private process view here (unshare refused); using the host's." \
       "Other suite programs running on this host may appear in the list."
fi
exclusive=${PTX_DEPLOY_IN_NS:+--exclusive}

# shellcheck source=deploy/server.sh
. "$deploy/server.sh"
# shellcheck source=deploy/stand_ins.sh
. "$deploy/stand_ins.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ptx-deploy.XXXXXX")
procdir=$tmp/procs
sleepers=()
churn_pid=
wrk_pid=

cleanup() {
  local rc=$?
  set +e
  trap - EXIT INT TERM
  [ -n "$wrk_pid" ] && kill -KILL "$wrk_pid" 2>/dev/null
  [ -n "$churn_pid" ] && { : >"$tmp/churn.stop"; wait "$churn_pid" 2>/dev/null; }
  ptx_server_stop
  local p
  for p in "${sleepers[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "deploy test: FAIL: $*" >&2
  exit 1
}

# Pids of the running processes whose executable is the file $1 or lies below the directory $1.
running_from() {
  local d t
  for d in /proc/[0-9]*; do
    t=$(readlink "$d/exe" 2>/dev/null) || continue
    t=${t% (deleted)}
    case $t in "$1" | "$1"/*) echo "${d#/proc/}" ;; esac
  done
}
cgi_real=$(readlink -f "$cgi")

# Stand-ins for suite programs (deploy/stand_ins.sh), and what the page shows for each.
ptx_stand_ins_make "$procdir"
declare -A image=([qxmatch.cgi]=qxmatch.cgi [perl]=perl.exe [java]=java.exe)
declare -A description=([qxmatch.cgi]="QX Match" [perl]="Perl/CGI" [java]="Quillon")

# Starts stand-in $1 for $2 seconds, kept in sleepers until the end.
start_sleeper() {
  local rc=0
  ptx_stand_in_start "$procdir" "$1" "$2" || rc=$?
  sleepers+=("$PTX_STAND_IN_PID")
  [ "$rc" -eq 0 ] || fail "stand-in $1 did not start"
}

ptx_server_start "$cgi" "$tmp/run" || fail "lighttpd did not start"
base=http://127.0.0.1:$PTX_SERVER_PORT
echo "deploy test: lighttpd $PTX_SERVER_PID serving $base/ (page $cgi)"

# --- Browser test ----------------------------------------------------------------------------
# Perl is started last, so that its id is the highest: the page must still list it first.
rows=()
for name in qxmatch.cgi java qxmatch.cgi perl; do
  start_sleeper "$name" 600
  pid=${sleepers[-1]}
  group=1
  [ "$name" = perl ] && group=0
  rows+=("$group $pid $name")
done
{
  echo "["
  sep=""
  while read -r group pid name; do
    printf '%s  {"pid": %d, "name": "%s", "description": "%s"}' \
      "$sep" "$pid" "${image[$name]}" "${description[$name]}"
    sep=$',\n'
  done < <(printf '%s\n' "${rows[@]}" | sort -k1,1n -k2,2n)
  printf '\n]\n'
} >"$tmp/expected.json"

echo "== Browser test (headless Chromium via Playwright)"
mkdir -p "$build/deploy"
node "$deploy/browser/frame-test.js" --base "$base" --expect "$tmp/expected.json" \
  --screenshot "$build/deploy/frame.png" $exclusive || fail "browser test"

# --- Load test -------------------------------------------------------------------------------
echo "== Load test: 1000 requests at concurrency 16 while suite programs start and stop"
# Churn: every round starts three short-lived stand-ins and one that is killed in the next
# round, as fast as the shell can fork, so the page's scans meet processes that appear, exit and
# vanish between its reads. (Its job messages about killed stand-ins go to /dev/null.)
# It stops when churn.stop appears, then kills its long stand-in and waits for every stand-in it
# started. (It used to stop on a TERM trap, and under set -e a kill of an already finished job
# inside that trap ended the subshell before it had waited, leaving a stand-in behind.)
churn() {
  local rounds=0 k=
  while [ ! -e "$tmp/churn.stop" ]; do
    "$procdir/qxmatch.cgi" 0.05 &
    "$procdir/perl" 0.02 &
    "$procdir/java" 0.1 &
    [ -z "$k" ] || kill -KILL "$k" 2>/dev/null || true
    "$procdir/qxmatch.cgi" 30 &
    k=$!
    rounds=$((rounds + 1))
    [ "$rounds" -eq 20 ] && : >"$tmp/churn.started"
    # Keep the number of stand-ins bounded when the machine is slow to reap them.
    while [ "$(jobs -p | wc -l)" -gt 60 ]; do wait -n 2>/dev/null || true; done
  done
  [ -z "$k" ] || kill -KILL "$k" 2>/dev/null || true
  wait || true
  echo "$rounds" >"$tmp/churn.rounds"
}
churn 2>/dev/null &
churn_pid=$!
for ((i = 0; i < 200; i++)); do
  [ -e "$tmp/churn.started" ] && break
  sleep 0.02
done
[ -e "$tmp/churn.started" ] || fail "the churn of stand-ins did not start"

mkdir "$tmp/wrk-marks"
wrk -t 2 -c 16 -d 120s --timeout 10s -s "$deploy/load/count.lua" "$base/cgi-bin/qxprocesses" \
  -- ${PTX_LOAD_REQUESTS:-1000} 2 "$tmp/wrk-marks" "${#sleepers[@]}" >"$tmp/wrk.out" 2>&1 &
wrk_pid=$!
wait "$wrk_pid" || true
wrk_pid=
cat "$tmp/wrk.out"

: >"$tmp/churn.stop"
wait "$churn_pid" || true
churn_pid=
echo "load: $(cat "$tmp/churn.rounds" 2>/dev/null || echo '?') churn rounds (4 stand-ins each) during the run"
grep -qx 'load: PASS' "$tmp/wrk.out" || fail "load test"
kill -0 "$PTX_SERVER_PID" 2>/dev/null || fail "lighttpd died under load"

# Nothing left behind: the page processes of the requests wrk abandoned when it stopped finish
# within moments, and no stand-in but the browser test's four runs.
left=
for ((i = 0; i < 50; i++)); do
  left=$(running_from "$cgi_real")
  [ -z "$left" ] && break
  sleep 0.1
done
[ -z "$left" ] || fail "page processes still running after the load: $left"
mapfile -t still < <(running_from "$procdir")
[ "${#still[@]}" -eq "${#sleepers[@]}" ] ||
  fail "stand-ins left running after the churn: ${still[*]} (expected only ${sleepers[*]})"
for p in "${sleepers[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
wait "${sleepers[@]}" 2>/dev/null || true
sleepers=()
ptx_server_stop
left=$(running_from "$cgi_real"; running_from "$procdir")
[ -z "$left" ] || fail "processes left after stopping the server: $left"
if grep -v -e 'server started' -e 'server stopped' "$tmp/run/error.log" | grep -q .; then
  echo "lighttpd error log:"
  cat "$tmp/run/error.log"
fi
echo "deploy test: all passed (screenshot $build/deploy/frame.png)"
