# Sourced: kolory on a private Xvfb, for ./run without a display and for scripts/gallery.
# shoot DIR PNG FRAME saves the FRAMEth frame that kolory draws in DIR; turn DIR GIF makes an
# animation of one full turn. Each returns kolory's exit status and leaves its output in
# $kolory_log; a run that fails leaves no picture behind, so none is taken for the pair's.

headless_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kolory_log=$(mktemp)
child_pid=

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

# end_process PID: ends a child of this shell, whether it still runs or not.
end_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

stop_xvfb() {
  end_process "${xvfb_pid:-}"
  rm -f "${xvfb_fd_file:-}"
  xvfb_pid=
  return 0
}

# Ends what runs, Xvfb and what they left; for the EXIT trap of the script that sources this.
stop_headless() {
  end_process "$child_pid"
  stop_xvfb
  rm -f "$kolory_log"
}

# A command in the background, waited for, so that a signal to the script is handled at once.
in_background() {
  local status=0
  "$@" &
  child_pid=$!
  wait "$child_pid" || status=$?
  child_pid=
  return "$status"
}

# run_frames DIR FRAMES OUT: kolory in DIR with libkolory-frame, which saves FRAMES at OUT (a
# path seen from DIR) and ends it.
run_frames() {
  in_background env -C "$1" \
    LD_PRELOAD="$headless_root/build/tools/libkolory-frame.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    KOLORY_FRAMES="$2" KOLORY_FRAME_OUT="$3" "$headless_root/build/kolory" >"$kolory_log"
}

absolute() {
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

shoot() {
  local dir=$1 png frame=$3 part status=0
  png=$(absolute "$2")
  part=$(dirname "$png")/.$(basename "$png").part
  run_frames "$dir" "$frame" "$part" || status=$?
  if [ "$status" -eq 0 ] && [ -s "$part" ]; then
    mv -f "$part" "$png"
  else
    rm -f "$part" "$png"
    [ "$status" -ne 0 ] || status=1
  fi
  return "$status"
}

# One frame every 5 degrees: 50 steps of 0.1 degree apart, 72 of them.
turn() {
  local dir=$1 gif=$2 frames status=0 convert=convert
  frames=$(mktemp -d)
  run_frames "$dir" 1:50:72 "$frames" || status=$?
  rm -f "$gif"
  if [ "$status" -eq 0 ]; then
    command -v magick >/dev/null && convert=magick
    in_background "$convert" -delay 5 -loop 0 "$frames"/*.png -layers Optimize "$gif" || status=$?
  fi
  rm -rf "$frames"
  return "$status"
}
