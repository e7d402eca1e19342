# Sourced: the one place where the runner starts kolory, in every mode (a picture, a turn, a
# window on the desktop, a plain run there, the watch's windows), with libkolory-frame
# preloaded (runner/frame.h) and its environment.
#
# run_kolory DIR LOG [SETTING...] runs kolory in DIR and waits for it, a signal to the
#   script still handled at once, and returns kolory's status (128 + N when signal N ended it).
#   kolory's standard output goes to the file LOG, which it replaces, or stays the caller's
#   when LOG is "-"; its standard error stays the caller's.
# start_kolory DIR LOG [SETTING...] starts it the same way and returns at once, its pid in
#   kolory_pid; end it with end_process (runner/processes.sh), or wait for its status with
#   wait_kolory PID.
# A SETTING is one of:
#   frames=SPEC      the frames to save: "N" (a PNG), or "N:EVERY:COUNT" (an animated GIF)
#   out=FILE         where they go, seen from DIR
#   final=FILE       where the picture at out goes once whole, renamed by kolory itself as it
#                    ends (runner/frame.h): out is gone after a run that placed it
#   findings=FILE    receives a line for each frame saved, or for the first frame without any
#   window=FILE      receives the X window's id once the first frame is drawn
#   geometry=+X+Y    where the window opens
#   place_of=WINDOW  where the window opens: where WINDOW, another one on the display, stands
#                    (as kolory-place says it; where the toolkit puts it once that has gone)
#   display_fd=N     kolory starts before its display is known, and waits for its line on the
#                    pipe at descriptor N of this shell (runner/display_wait.h)
# An empty value leaves that setting out.
# hold_kolory LOG starts a kolory ahead, for the next run_kolory or start_kolory with the same
#   LOG on the same display: it waits, the driver, its window (not mapped) and GLEW made and
#   the pair not yet read, and that run then releases it in its directory as it is by then,
#   which spares the run most of kolory's start. drop_held ends the one waiting, if any; a run that
#   cannot take it (another LOG or display, or it has ended) starts kolory as before.
# kolory_end_said STATUS: when a signal ended kolory (STATUS above 128), says so in one line
#   on standard error, in the runner's words, and returns 0; otherwise returns 1.
# turn_frames is the SPEC of one full turn, turn_frame_count its number of frames;
# runner_build is the clone's build tree (empty when installed); runner/layout.sh says where
# the rest is.
[ -z "${runner_kolory_sourced:-}" ] || return 0
runner_kolory_sourced=1
# shellcheck source=runner/processes.sh
source "${BASH_SOURCE[0]%/*}/processes.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/messages.sh"
# shellcheck source=runner/layout.sh
source "${BASH_SOURCE[0]%/*}/layout.sh"
# shellcheck source=runner/files.sh
source "${BASH_SOURCE[0]%/*}/files.sh"

# shellcheck disable=SC2034  # for the scripts that source this one
runner_build=$layout_build

# One frame every 5 degrees: 50 steps of 0.1 degree apart, 72 of them, as one animation.
turn_frame_count=72
# shellcheck disable=SC2034  # for the scripts that source this one
turn_frames=1:50:$turn_frame_count

# shellcheck disable=SC2034  # for the scripts that source this one
kolory_pid=

# kolory_command DIR SETTING...: the command in the array kolory_args.
kolory_command() {
  local dir=$1 setting value geometry=
  shift
  kolory_args=(env -C "$dir"
    "LD_PRELOAD=$layout_frame_library${LD_PRELOAD:+:$LD_PRELOAD}")
  for setting in "$@"; do
    value=${setting#*=}
    [ -n "$value" ] || continue
    case "$setting" in
      frames=*) kolory_args+=("KOLORY_FRAMES=$value") ;;
      out=*) kolory_args+=("KOLORY_FRAME_OUT=$value") ;;
      final=*) kolory_args+=("KOLORY_FRAME_FINAL=$value") ;;
      findings=*) kolory_args+=("KOLORY_FINDINGS_FILE=$value") ;;
      window=*) kolory_args+=("KOLORY_WINDOW_FILE=$value") ;;
      geometry=*) geometry=$value ;;
      place_of=*) geometry=$("$layout_place" "$value") || geometry= ;;
      display_fd=*) kolory_args+=("KOLORY_DISPLAY_FD=$value") ;;
      *) complain "kolory.sh: unknown setting $setting"; return 2 ;;
    esac
  done
  kolory_args+=("$layout_program")
  [ -z "$geometry" ] || kolory_args+=(-geometry "$geometry")
}

held_pid=
held_key=
held_file=
held_fd=

hold_kolory() {
  local log=$1
  if [ -n "$held_pid" ] && [ "$held_key" = "$log ${DISPLAY:-}" ] && still_running "$held_pid"
  then
    return 0
  fi
  drop_held
  # A file of its own: the one released last may still be reading its file.
  new_file "${TMPDIR:-/tmp}/kolory-hold-" private || return 0
  held_file=$new_file
  # In / until released: the pair's directory may go and come back meanwhile. What it says
  # before the release goes nowhere (a display that has gone, or no OpenGL 2.0, say: the run
  # that would take it starts a kolory of its own, which says it); the library then gives it
  # the standard output and error kept on descriptors 20 and 19.
  kolory_args=(env -C / "LD_PRELOAD=$layout_frame_library${LD_PRELOAD:+:$LD_PRELOAD}"
    "KOLORY_HOLD_FILE=$held_file" KOLORY_HOLD_FD=18 KOLORY_HOLD_STDOUT_FD=20
    KOLORY_HOLD_STDERR_FD=19 "$layout_program")
  # The release is a byte on a pipe of its own, on its descriptor 18: this shell keeps both
  # ends (so a write never fails, even once the kolory has gone), and one written before the
  # kolory reads it waits there.
  exec {held_fd}<> <(:)
  if [ "$log" = - ]; then
    exec_guarded "${kolory_args[@]}" 18<&"$held_fd" 19>&2 2>/dev/null 20>&1 >/dev/null &
  else
    exec_guarded "${kolory_args[@]}" 18<&"$held_fd" 19>&2 2>/dev/null 20>"$log" >/dev/null &
  fi
  held_pid=$!
  held_key="$log ${DISPLAY:-}"
}

drop_held() {
  end_process "$held_pid"
  [ -z "$held_fd" ] || exec {held_fd}>&-
  held_fd=
  # Its status taken now, or bash would print a line of its own for a held kolory that died of
  # a signal, at its next command.
  [ -z "$held_pid" ] || still_running "$held_pid" || wait "$held_pid" 2>/dev/null || true
  [ -z "$held_file" ] || rm -f -- "$held_file"
  held_pid=
  held_key=
  held_file=
}

# take_held DIR LOG SETTING...: the kolory held for LOG released to run in DIR with SETTINGS,
# its pid in kolory_pid; returns 1, ending it, when it cannot be.
take_held() {
  local dir=$1 log=$2 setting value lines
  shift 2
  [ -n "$held_pid" ] || return 1
  if [ "$held_key" != "$log ${DISPLAY:-}" ] || ! still_running "$held_pid"; then
    drop_held
    return 1
  fi
  lines=("KOLORY_HOLD_DIR=$dir")
  for setting in "$@"; do
    value=${setting#*=}
    [ -n "$value" ] || continue
    case "$setting" in
      frames=*) lines+=("KOLORY_FRAMES=$value") ;;
      out=*) lines+=("KOLORY_FRAME_OUT=$value") ;;
      final=*) lines+=("KOLORY_FRAME_FINAL=$value") ;;
      findings=*) lines+=("KOLORY_FINDINGS_FILE=$value") ;;
      window=*) lines+=("KOLORY_WINDOW_FILE=$value") ;;
      geometry=*) lines+=("KOLORY_HOLD_GEOMETRY=$value") ;;
      place_of=*) lines+=("KOLORY_HOLD_PLACE_OF=$value") ;;
      *) complain "kolory.sh: unknown setting $setting"; return 2 ;;
    esac
  done
  # One setting a line: a name with a line break in it goes to a kolory of its own.
  if [[ ${lines[*]} == *$'\n'* ]] || ! printf '%s\n' "${lines[@]}" >"$held_file" ||
    ! printf x >&"$held_fd"; then
    drop_held
    return 1
  fi
  exec {held_fd}>&-
  kolory_pid=$held_pid
  held_pid=
  held_fd=
  held_key=
}

run_kolory() {
  local dir=$1 log=$2 status=0
  shift 2
  if take_held "$dir" "$log" "$@"; then
    background_pid=$kolory_pid
    wait "$background_pid" 2>/dev/null || status=$?
    background_pid=
    return "$status"
  fi
  kolory_command "$dir" "$@" || return
  if [ "$log" = - ]; then
    in_background "${kolory_args[@]}" || status=$?
  else
    in_background "${kolory_args[@]}" >"$log" || status=$?
  fi
  return "$status"
}

start_kolory() {
  local dir=$1 log=$2
  shift 2
  ! take_held "$dir" "$log" "$@" || return 0
  kolory_command "$dir" "$@" || return
  nap_ready
  if [ "$log" = - ]; then
    exec_guarded "${kolory_args[@]}" &
  else
    exec_guarded "${kolory_args[@]}" >"$log" &
  fi
  # shellcheck disable=SC2034  # for the scripts that source this one
  kolory_pid=$!
}

wait_kolory() {
  local status=0
  # bash's own line for a child that a signal ended names its script and line; the runner
  # says it in its own words instead.
  wait "$1" 2>/dev/null || status=$?
  return "$status"
}

kolory_end_said() {
  [ "$1" -gt 128 ] || return 1
  local signal
  signal=SIG$(kill -l "$1" 2>/dev/null) || signal="signal $(($1 - 128))"
  case "$signal" in
    SIGSEGV | SIGBUS | SIGILL | SIGFPE | SIGABRT | SIGTRAP | SIGSYS)
      complain "kolory crashed ($signal, status $1)" ;;
    *) complain "kolory was ended by $signal (status $1)" ;;
  esac
  return 0
}
