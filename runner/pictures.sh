# Sourced after processes.sh: kolory on a private Xvfb, for ./run without a display and for
# scripts/gallery. start_xvfb starts the server and exports DISPLAY; stop_xvfb ends it.
# shoot DIR PNG FRAME LOG saves the FRAMEth frame that kolory draws in DIR; turn DIR GIF LOG
# makes an animation of one full turn. Each returns kolory's exit status and writes its output
# to the file LOG; a run that fails leaves no picture behind, so none is taken for the pair's.
# The frames are saved by libkolory-frame (runner/frame.h).

pictures_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
xvfb_pid=
xvfb_fd_file=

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
  end_process "$xvfb_pid"
  [ -z "$xvfb_fd_file" ] || rm -f "$xvfb_fd_file"
  xvfb_pid=
  xvfb_fd_file=
}

# capture_frames DIR FRAMES OUT LOG: kolory in DIR with libkolory-frame, which saves FRAMES at
# OUT (a path seen from DIR) and ends it.
capture_frames() {
  in_background env -C "$1" \
    LD_PRELOAD="$pictures_root/build/runner/libkolory-frame.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    KOLORY_FRAMES="$2" KOLORY_FRAME_OUT="$3" "$pictures_root/build/kolory" >"$4"
}

absolute() {
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

shoot() {
  local dir=$1 png frame=$3 log=$4 part status=0
  png=$(absolute "$2")
  part=$(dirname "$png")/.$(basename "$png").part
  capture_frames "$dir" "$frame" "$part" "$log" || status=$?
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
  local dir=$1 gif=$2 log=$3 frames status=0 convert=convert
  frames=$(mktemp -d)
  capture_frames "$dir" 1:50:72 "$frames" "$log" || status=$?
  rm -f "$gif"
  if [ "$status" -eq 0 ]; then
    command -v magick >/dev/null && convert=magick
    in_background "$convert" -delay 5 -loop 0 "$frames"/*.png -layers Optimize "$gif" || status=$?
  fi
  rm -rf "$frames"
  return "$status"
}
