# Sourced: start_xvfb starts a private Xvfb and exports its DISPLAY; stop_xvfb ends it.

start_xvfb() {
  xvfb_fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 200); do
    if [ -s "$xvfb_fd_file" ]; then
      export DISPLAY=":$(head -n 1 "$xvfb_fd_file")"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start" >&2
  return 1
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -f "${xvfb_fd_file:-}"
  return 0
}
