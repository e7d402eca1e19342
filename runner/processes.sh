# Sourced: the child processes of ./run's scripts, each waited for and ended on every way out.
# in_background CMD... runs CMD in the background and waits for it, so that a signal to the
# script is handled at once, and returns CMD's status; end_background ends the one running, if
# any; end_process PID ends a child of this shell, whether it still runs or not.

background_pid=

in_background() {
  local status=0
  "$@" &
  background_pid=$!
  wait "$background_pid" || status=$?
  background_pid=
  return "$status"
}

end_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

end_background() {
  end_process "$background_pid"
  background_pid=
}
