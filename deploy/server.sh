# Shell functions that start and stop lighttpd with deploy/lighttpd.conf as an ordinary process
# on a loopback port. Sourced by deploy/serve.sh and deploy/test.sh (bash).
#
#   ptx_server_start CGI RUNDIR [PORT]
#       Starts lighttpd in the background with the page binary CGI, logs in RUNDIR. Without PORT
#       it takes a free port above 20000 (trying again when another program takes the port
#       first). Sets PTX_SERVER_PID and PTX_SERVER_PORT; returns non-zero, with the error log on
#       standard error, when the server does not come up.
#   ptx_server_stop
#       Stops that server (SIGTERM, then SIGKILL after 5 s) and waits for it.

PTX_DEPLOY_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PTX_SERVER_PID=
PTX_SERVER_PORT=

ptx_lighttpd() {
  local bin
  bin=$(command -v lighttpd || true)
  [ -n "$bin" ] || { [ -x /usr/sbin/lighttpd ] && bin=/usr/sbin/lighttpd; }
  [ -n "$bin" ] || { echo "lighttpd not found (Debian package lighttpd)" >&2; return 1; }
  echo "$bin"
}

# Starts lighttpd on one port; 0 when it serves, 2 when the port was taken, 1 otherwise.
ptx_server_try() {
  local lighttpd=$1 cgi=$2 rundir=$3 port=$4 i
  : >"$rundir/error.log"
  PTX_PORT=$port PTX_DOCROOT="$PTX_DEPLOY_DIR/htdocs" PTX_CGI=$cgi PTX_RUNDIR=$rundir \
    "$lighttpd" -D -f "$PTX_DEPLOY_DIR/lighttpd.conf" </dev/null >>"$rundir/stdout.log" 2>&1 &
  PTX_SERVER_PID=$!
  for ((i = 0; i < 100; i++)); do
    if grep -q 'server started' "$rundir/error.log" 2>/dev/null; then
      PTX_SERVER_PORT=$port
      return 0
    fi
    if ! kill -0 "$PTX_SERVER_PID" 2>/dev/null; then
      wait "$PTX_SERVER_PID" 2>/dev/null || true
      PTX_SERVER_PID=
      if grep -qi 'address already in use' "$rundir/error.log" "$rundir/stdout.log"; then
        return 2
      fi
      return 1
    fi
    sleep 0.1
  done
  ptx_server_stop
  return 1
}

ptx_server_start() {
  local cgi=$1 rundir=$2 port=${3:-} lighttpd rc tries
  lighttpd=$(ptx_lighttpd) || return 1
  [ -x "$cgi" ] || { echo "no page binary at $cgi" >&2; return 1; }
  case $cgi in /*) ;; *) cgi=$(cd "$(dirname "$cgi")" && pwd)/$(basename "$cgi") ;; esac
  mkdir -p "$rundir"
  for ((tries = 0; tries < 20; tries++)); do
    local p=${port:-$((20000 + RANDOM % 40000))}
    rc=0
    ptx_server_try "$lighttpd" "$cgi" "$rundir" "$p" || rc=$?
    [ "$rc" -eq 0 ] && return 0
    if [ "$rc" -ne 2 ] || [ -n "$port" ]; then break; fi
  done
  echo "lighttpd did not start; its log:" >&2
  cat "$rundir/error.log" "$rundir/stdout.log" >&2 2>/dev/null || true
  return 1
}

ptx_server_stop() {
  local pid=$PTX_SERVER_PID i
  PTX_SERVER_PID=
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
