# Stand-ins for the suite's programs: copies of sleep whose image names, as the page sees them,
# are "qxmatch.cgi", "perl.exe" and "java.exe" (QX Match, Perl/CGI and Quillon in its list).
# Sourced by deploy/serve.sh and deploy/test.sh (bash).
#
#   ptx_stand_ins_make DIR
#       Copies sleep to DIR/qxmatch.cgi, DIR/perl and DIR/java (DIR is made when missing).
#   ptx_stand_in_start DIR NAME SECONDS
#       Starts DIR/NAME in the background for SECONDS seconds and waits until it runs as that
#       program, so that a scan started next sees it. Sets PTX_STAND_IN_PID; returns non-zero
#       when it does not come up within 2 s.

PTX_STAND_IN_NAMES=(qxmatch.cgi perl java)
PTX_STAND_IN_PID=

ptx_stand_ins_make() {
  local dir=$1 sleep_bin name
  sleep_bin=$(command -v sleep)
  mkdir -p "$dir"
  for name in "${PTX_STAND_IN_NAMES[@]}"; do cp "$sleep_bin" "$dir/$name"; done
}

ptx_stand_in_start() {
  local dir=$1 name=$2 seconds=$3 i
  "$dir/$name" "$seconds" &
  PTX_STAND_IN_PID=$!
  for ((i = 0; i < 100; i++)); do
    [ "$(readlink "/proc/$PTX_STAND_IN_PID/exe" 2>/dev/null)" = "$dir/$name" ] && return 0
    sleep 0.02
  done
  return 1
}
