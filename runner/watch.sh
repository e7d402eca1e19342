# Sourced after processes.sh: watch_loop DIR ACTION... runs ACTION once and again on every save
# of kolor.vert or kolor.frag in DIR, until DIR can no longer be watched. reopen_window DIR, an
# action of its own, opens the pair's window where the last one stood and returns 0 once it
# shows a frame, or kolory's status when it ended first. stop_watch ends what they started.

watch_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
watch_pid=
window_pid=
window_file=$(mktemp)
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
    geometry=$("$watch_root/build/runner/kolory-place" "$win") || geometry=
  fi
  end_process "$window_pid"
  window_pid=
}

# libkolory-frame, asked for no frame, only names the window once the first frame is drawn;
# until then, or until kolory ends on a failure, the loop takes no new save.
reopen_window() {
  local status=0
  end_window
  : >"$window_file"
  env -C "$1" KOLORY_WINDOW_FILE="$window_file" \
    LD_PRELOAD="$watch_root/build/runner/libkolory-frame.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$watch_root/build/kolory" ${geometry:+-geometry "$geometry"} &
  window_pid=$!
  while [ ! -s "$window_file" ] && kill -0 "$window_pid" 2>/dev/null; do
    sleep 0.01
  done
  [ -s "$window_file" ] && return 0
  wait "$window_pid" || status=$?
  window_pid=
  return "$status"
}

# rerun DIR ACTION...: ACTION when both files are there; otherwise says once what is gone.
rerun() {
  local dir=$1 missing=() f
  shift
  for f in kolor.vert kolor.frag; do
    [ -f "$dir/$f" ] || missing+=("$f")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "${missing[*]}" != "$gone" ]; then
      if [ ${#missing[@]} -eq 1 ]; then
        echo "$dir/${missing[0]} is gone (deleted or renamed away); waiting for it to come back"
      else
        echo "$dir: kolor.vert and kolor.frag are gone; waiting for them to come back"
      fi
    fi
    gone=${missing[*]}
    return 0
  fi
  gone=
  "$@" || true
}

watch_loop() {
  local dir=$1 line
  shift
  coproc WATCH {
    exec inotifywait -m -e close_write,moved_to,moved_from,create,delete --format '%e %f' "$dir" 2>&1
  }
  watch_pid=${WATCH_PID:?}
  # A save before the watch is in place would be missed, and inotifywait says when it is.
  while read -r -u "${WATCH[0]}" line && [ "$line" != "Watches established." ]; do :; done
  echo "Watching $dir: every save of kolor.vert or kolor.frag runs it again; Ctrl-C ends."
  rerun "$dir" "$@"
  while read -r -u "${WATCH[0]}" line; do
    case "$line" in
      *" kolor.vert" | *" kolor.frag") ;;
      *) continue ;;
    esac
    # One save can take several events (a new file renamed over the old one, both files
    # saved at once): those that follow within a moment count as the same save.
    while read -r -t 0.05 -u "${WATCH[0]}" line; do :; done
    rerun "$dir" "$@"
  done
  echo "$dir can no longer be watched (was it removed?)" >&2
  return 1
}
