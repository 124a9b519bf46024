#!/usr/bin/env bash
# Builds qxprocesses and serves it with lighttpd on loopback for a person to look at: the parent
# frame page at http://127.0.0.1:PORT/ shows the list and what it hands over. Ctrl-C stops it.
#
#   deploy/serve.sh [--demo] [PORT]
#
# PORT defaults to the first free one from 8080 on. --demo also starts stand-ins named like
# suite programs (copies of sleep: qxmatch.cgi twice, perl, java), so that the list is not empty;
# they stop with the server. The server runs as the calling user; logs go to build/serve/.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

demo=0
port=
for a in "$@"; do
  case $a in
    --demo) demo=1 ;;
    [0-9]*) port=$a ;;
    *) echo "usage: $0 [--demo] [PORT]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh serve
scripts/build_page.sh

# shellcheck source=deploy/server.sh
. deploy/server.sh
# shellcheck source=deploy/stand_ins.sh
. deploy/stand_ins.sh
rundir=$repo/build/serve
mkdir -p "$rundir"
stand_ins=()
stop_all() {
  set +e
  trap - EXIT INT TERM
  ptx_server_stop
  for p in "${stand_ins[@]}"; do kill -KILL "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$rundir/procs"
}
trap stop_all EXIT
trap 'echo; echo "Stopped."; exit 0' INT TERM

if [ "$demo" = 1 ]; then
  ptx_stand_ins_make "$rundir/procs"
  for name in qxmatch.cgi qxmatch.cgi perl java; do
    ptx_stand_in_start "$rundir/procs" "$name" 86400 ||
      echo "stand-in $name did not start" >&2
    stand_ins+=("$PTX_STAND_IN_PID")
  done
fi

started=1
if [ -n "$port" ]; then
  ptx_server_start build/page/bin/qxprocesses "$rundir" "$port" || started=0
else
  started=0
  for ((p = 8080; p < 8100; p++)); do
    if ptx_server_start build/page/bin/qxprocesses "$rundir" "$p" 2>/dev/null; then
      started=1
      break
    fi
  done
  [ "$started" = 1 ] || ptx_server_start build/page/bin/qxprocesses "$rundir" || true
  [ -n "$PTX_SERVER_PID" ] && started=1
fi
[ "$started" = 1 ] || { echo "lighttpd did not start (log: $rundir/error.log)" >&2; exit 1; }

echo
echo "Serving the process list at http://127.0.0.1:$PTX_SERVER_PORT/"
echo "  the list page alone:    http://127.0.0.1:$PTX_SERVER_PORT/cgi-bin/qxprocesses"
[ "$demo" = 1 ] && echo "  stand-ins running (pids): ${stand_ins[*]}"
echo "  logs: $rundir/   Ctrl-C stops the server."
wait "$PTX_SERVER_PID" || true
