# Sourced by ./run after headless.sh: watch_loop DIR picture|window runs the pair in DIR again
# on every save of kolor.vert or kolor.frag, either as a picture (the caller's make_picture) or
# as a window that opens where the last one stood; the caller's explain_failure STATUS tells a
# failure. stop_watch ends what the loop started.

watch_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
watch_dir=
watch_pid=
window_pid=
window_file=$(mktemp)
watch_as=
geometry=
gone=

stop_watch() {
  end_process "$watch_pid"
  end_process "$window_pid"
  watch_pid=
  window_pid=
  rm -f "$window_file"
}

# Ends the window of the last run; where it stood is kept for the next one.
end_window() {
  local win
  [ -n "$window_pid" ] || return 0
  win=$(cat "$window_file")
  if [ -n "$win" ] && kill -0 "$window_pid" 2>/dev/null; then
    geometry=$("$watch_root/build/tools/kolory-place" "$win") || geometry=
  fi
  end_process "$window_pid"
  window_pid=
}

# libkolory-frame, asked for no frame, only names the window once the first frame is drawn;
# until then, or until kolory ends on a failure, the loop takes no new save.
open_window() {
  local status=0
  : >"$window_file"
  env -C "$watch_dir" KOLORY_WINDOW_FILE="$window_file" \
    LD_PRELOAD="$watch_root/build/tools/libkolory-frame.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$watch_root/build/kolory" ${geometry:+-geometry "$geometry"} &
  window_pid=$!
  while [ ! -s "$window_file" ] && kill -0 "$window_pid" 2>/dev/null; do
    sleep 0.01
  done
  [ -s "$window_file" ] && return 0
  wait "$window_pid" || status=$?
  window_pid=
  explain_failure "$status" || true
}

rerun() {
  local missing=() f
  for f in kolor.vert kolor.frag; do
    [ -f "$watch_dir/$f" ] || missing+=("$f")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "${missing[*]}" != "$gone" ]; then
      if [ ${#missing[@]} -eq 1 ]; then
        echo "$watch_dir/${missing[0]} is gone (deleted or renamed away); waiting for it to come back"
      else
        echo "$watch_dir: kolor.vert and kolor.frag are gone; waiting for them to come back"
      fi
    fi
    gone=${missing[*]}
    return 0
  fi
  gone=
  if [ "$watch_as" = picture ]; then
    make_picture || true
  else
    end_window
    open_window
  fi
}

watch_loop() {
  local line
  watch_dir=$1
  watch_as=$2
  coproc WATCH {
    exec inotifywait -m -e close_write,moved_to,moved_from,create,delete --format '%e %f' "$watch_dir" 2>&1
  }
  watch_pid=${WATCH_PID:?}
  # A save before the watch is in place would be missed, and inotifywait says when it is.
  while read -r -u "${WATCH[0]}" line && [ "$line" != "Watches established." ]; do :; done
  echo "Watching $watch_dir: every save of kolor.vert or kolor.frag runs it again; Ctrl-C ends."
  rerun
  while read -r -u "${WATCH[0]}" line; do
    case "$line" in
      *" kolor.vert" | *" kolor.frag") ;;
      *) continue ;;
    esac
    # One save can take several events (a new file renamed over the old one, both files
    # saved at once): those that follow within a moment count as the same save.
    while read -r -t 0.05 -u "${WATCH[0]}" line; do :; done
    rerun
  done
  echo "$watch_dir can no longer be watched (was it removed?)" >&2
  return 1
}
