# Sourced: watch_loop DIR ACTION... runs ACTION once and again on every save of kolor.vert or
# kolor.frag in DIR; when DIR goes, it waits for DIR to come back and watches the new one. It
# returns 1 when DIR cannot be watched. reopen_window DIR FINDINGS, an action of its own, opens
# the pair's window where the last one stood and returns 0 once it shows a frame, the last
# window ending only then, or kolory's status when it ended first, the last window staying;
# FINDINGS receives what the first frame showed. stop_watch ends what they started.
# When KOLORY_WATCH_STATE names a file (a regular one, or a new name), the loop adds a line to
# it at each change of what it does: "running" (a save is taken), "idle" (it waits for the next
# save, with none pending, or for DIR to come back) and "done" (stop_watch); its last line is
# the loop's state.
# watch_ahead, when set (an array: a command and its arguments), runs each time the loop
# becomes idle, before it says so: it makes the next run ready (hold_kolory of kolory.sh),
# which stop_watch ends.
[ -z "${runner_watch_sourced:-}" ] || return 0
runner_watch_sourced=1
# shellcheck source=runner/kolory.sh
source "${BASH_SOURCE[0]%/*}/kolory.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/messages.sh"

watch_pid=
watch_fd=
window_pid=
window_id=
window_file=
gone=
watch_ahead=()
watching=

# watch_state STATE: a line for whoever drives the loop, when it asked for them; only ever
# added to a regular file, or to a new one, never to a device or a FIFO that would block.
watch_state() {
  local file=${KOLORY_WATCH_STATE:-}
  [ -n "$file" ] || return 0
  [ ! -e "$file" ] || [ -f "$file" ] || return 0
  echo "$1" 2>/dev/null >>"$file" || true
}

watch_idle() {
  [ ${#watch_ahead[@]} -eq 0 ] || "${watch_ahead[@]}" || true
  watch_state idle
}

end_inotify() {
  end_process "$watch_pid"
  [ -z "$watch_fd" ] || exec {watch_fd}<&-
  watch_pid=
  watch_fd=
}

# The last window, which may stand still while the next one starts (reopen_window): a
# SIGTERM takes effect only once it goes on.
end_window() {
  [ -n "$window_pid" ] || return 0
  if still_running "$window_pid"; then
    kill "$window_pid" 2>/dev/null || true
    kill -CONT "$window_pid" 2>/dev/null || true
  fi
  end_process "$window_pid"
}

stop_watch() {
  end_inotify
  drop_held
  end_process "$kolory_pid"
  end_window
  kolory_pid=
  window_pid=
  [ -z "$window_file" ] || rm -f -- "$window_file"
  window_file=
  [ -z "$watching" ] || watch_state "done"
  watching=
}

# libkolory-frame, asked for no frame, only names the window once the first frame is drawn;
# until then, or until kolory ends on a failure, the loop takes no new save. The new window
# opens where the last one stands, over it, so that a teapot is always on the screen; the last
# one stands still meanwhile, since its frames would take the machine from the new one's
# start, and turns on when the new one fails.
reopen_window() {
  local status=0 place_of=
  if [ -z "$window_file" ]; then
    window_file=$(mktemp) || { complain "cannot write in the temporary directory"; return 1; }
  fi
  if [ -n "$window_id" ] && still_running "$window_pid"; then
    place_of=$window_id
    kill -STOP "$window_pid" 2>/dev/null || true
  fi
  : >"$window_file"
  : >"$2"
  start_kolory "$1" - "window=$window_file" "findings=$2" "place_of=$place_of"
  while [ ! -s "$window_file" ] && still_running "$kolory_pid"; do
    nap
  done
  if [ -s "$window_file" ]; then
    end_window
    window_pid=$kolory_pid
    read -r window_id <"$window_file"
    kolory_pid=
    return 0
  fi
  ! still_running "$window_pid" || kill -CONT "$window_pid" 2>/dev/null || true
  wait_kolory "$kolory_pid" || status=$?
  kolory_pid=
  return "$status"
}

# Once the window has ended by itself (Escape, or closed, or killed), says so, once.
window_ended() {
  local status=0
  [ -n "$window_pid" ] && ! still_running "$window_pid" || return 0
  wait_kolory "$window_pid" || status=$?
  window_pid=
  window_id=
  kolory_end_said "$status" ||
    say "the window was closed (Escape ends kolory); the next save opens a new one"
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
        say "$dir/${missing[0]} is gone (deleted or renamed away); waiting for it to come back"
      else
        say "$dir: kolor.vert and kolor.frag are gone; waiting for them to come back"
      fi
    fi
    gone=${missing[*]}
    return 0
  fi
  gone=
  watch_state running
  "$@" || true
}

# Starts inotifywait on DIR and returns once its watch is in place, since a save before that
# would be missed; when it cannot watch, says what it said and returns 1.
start_inotify() {
  local line said=()
  exec {watch_fd}< <(exec_guarded inotifywait -m --format '%e %f' \
    -e close_write,moved_to,moved_from,create,delete,delete_self,move_self -- "$1" 2>&1)
  watch_pid=$!
  while read -r -u "$watch_fd" line; do
    [ "$line" != "Watches established." ] || return 0
    [ "$line" = "Setting up watches." ] || said+=("$line")
  done
  end_inotify
  [ ${#said[@]} -eq 0 ] || printf '%s\n' "${said[@]}" >&2
  complain "cannot watch $1"
  return 1
}

# Follows the watch of DIR, with ACTION on every save; returns 0 when DIR itself went (deleted,
# or renamed away), 1 when the watch ended.
follow_inotify() {
  local dir=$1 line part save quiet
  shift
  while :; do
    # Idle only with no event waiting to be read.
    read -r -t 0 -u "$watch_fd" || watch_idle
    # A signal that comes just before bash blocks in a read of the pipe waits there for the
    # next event, its trap with it: a timed read lets the trap run within a second. A line cut
    # by the timeout is completed by the next read.
    line=
    until IFS= read -r -t 1 -u "$watch_fd" part; do
      [ $? -gt 128 ] || return 1
      line+=$part
      window_ended
    done
    line+=$part
    save=
    while :; do
      # One save can take several events (the old file renamed away as a backup and a new one
      # written, both files saved at once): those that follow within a moment count as the
      # same save. Within one save they came at most 2.5 ms apart here (a backup's rename and
      # the new file, both files copied at once): after a file written whole the loop waits
      # 10 ms for more; after one renamed away, deleted or only just made, 200 ms, so that a
      # backup's new file is not taken for a file gone.
      case "$line" in
        DELETE_SELF* | MOVE_SELF* | UNMOUNT*) return 0 ;;
        CLOSE_WRITE*" kolor.vert" | CLOSE_WRITE*" kolor.frag" | MOVED_TO" kolor.vert" | \
          MOVED_TO" kolor.frag") save=1; quiet=0.01 ;;
        *" kolor.vert" | *" kolor.frag") save=1; quiet=0.2 ;;
      esac
      if [ -z "$save" ] || ! read -r -t "$quiet" -u "$watch_fd" line; then
        break
      fi
    done
    [ -z "$save" ] || rerun "$dir" "$@"
  done
  return 1
}

watch_loop() {
  local dir=$1 status
  shift
  watching=1
  while start_inotify "$dir"; do
    say "watching $dir: every save of kolor.vert or kolor.frag runs it again; Ctrl-C ends."
    rerun "$dir" "$@"
    status=0
    follow_inotify "$dir" "$@" || status=$?
    end_inotify
    if [ "$status" -ne 0 ]; then
      complain "$dir can no longer be watched"
      return 1
    fi
    say "$dir is gone (deleted or renamed away); waiting for it to come back"
    gone="kolor.vert kolor.frag"  # said with the directory
    watch_state idle
    # Its parent may go too, and come back with it; a short poll sees either.
    until [ -d "$dir" ]; do
      sleep 0.1
    done
  done
  return 1
}
