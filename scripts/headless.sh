# Sourced: kolory on a private Xvfb, for ./run without a display and for scripts/gallery.
# capture DIR PNG SECONDS runs build/kolory in DIR, saves its window as PNG after the first
# frame and SECONDS more, ends it with Escape, and returns its exit status.

start_xvfb() {
  xvfb_fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xvfb_fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    if [ -s "$xvfb_fd_file" ]; then
      DISPLAY=":$(head -n 1 "$xvfb_fd_file")"
      export DISPLAY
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
  xvfb_pid=
  return 0
}

capture() {
  local root dir=$1 png=$2 seconds=$3 program camera first status=0
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  start_xvfb || return 1
  rm -f "$png"
  (cd "$dir" && exec "$root/build/kolory") &
  program=$!
  "$root/build/tools/kolory-shot" "$png" "$seconds" &
  camera=$!

  # Whichever ends first: the camera after pressing Escape, or the program on a failure.
  wait -n -p first "$program" "$camera" || true
  if [ "$first" = "$program" ]; then
    wait "$program" || status=$?
    kill "$camera" 2>/dev/null || true
    wait "$camera" 2>/dev/null || true
  elif wait "$camera"; then
    wait "$program" || status=$?
  else
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    status=1
  fi
  stop_xvfb
  return "$status"
}
