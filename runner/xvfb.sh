# Sourced: the private Xvfb of a run without a display, for ./run and scripts/gallery.
# start_xvfb starts the server and exports DISPLAY, or says why it cannot and returns 1;
# launch_xvfb only starts it, so that other work goes on beside its start, and start_xvfb then
# waits for that one; xvfb_pending tells whether one is launched and has not said its display
# yet; xvfb_running tells whether it still runs; stop_xvfb ends it, and
# xvfb_let_end asks it to end already, so that the clean-up before stop_xvfb goes on beside
# its end.
# A process may start while the server is pending and wait for its display
# (runner/display_wait.h): xvfb_waiter makes its pipe, at descriptor xvfb_waiter_fd, before it
# starts; xvfb_waiting PID then has start_xvfb write the display there once said, or end PID
# when none comes; xvfb_forget PID closes the pipe of one ended otherwise.
[ -z "${runner_xvfb_sourced:-}" ] || return 0
runner_xvfb_sourced=1
# shellcheck source=runner/processes.sh
source "${BASH_SOURCE[0]%/*}/processes.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/messages.sh"
# shellcheck source=runner/layout.sh
source "${BASH_SOURCE[0]%/*}/layout.sh"

xvfb_pid=
xvfb_fd=
xvfb_said=
xvfb_waiter_fd=
xvfb_waiter_fds=()
xvfb_waiter_pids=()

# In a session of its own: a SIGHUP to the script's process group (a closed terminal) would
# only reset the server, which then stays; the script ends it with SIGTERM, which it takes as
# an exit. The display's number comes through a pipe, which needs no room in TMPDIR. Without a
# reset at the last client's end, the server has nothing to do before it quits. kolory draws
# on its own side of GLX, with the driver of its own environment; the server's copy of Mesa
# only answers GLX's questions, which softpipe does without starting LLVM.
# The keymap that the build resolved (runner/keymap.cmake) spares the server most of its
# keymap's compile; the server hands its directory to xkbcomp inside a shell's command line, so
# only a path without a character that the shell would read is given.
launch_xvfb() {
  local keymap=()
  if [[ $layout_keymap =~ ^[A-Za-z0-9/._+-]+$ ]] && [ -f "$layout_keymap/rules/evdev" ]; then
    keymap=(-xkbdir "$layout_keymap")
  fi
  exec {xvfb_fd}< <(GALLIUM_DRIVER=softpipe exec_guarded setsid Xvfb -displayfd 3 \
    -screen 0 1280x1024x24 -nolisten tcp -noreset "${keymap[@]}" 3>&1 >/dev/null 2>&1)
  xvfb_pid=$!
}

# On two busy cores a server took more than ten seconds to say its display: it is waited for
# until it says it or ends (its pipe then closes), a minute at most, a second at a time so that
# a signal is handled at once meanwhile; a line cut by a timeout is completed by the next read.
start_xvfb() {
  local display='' part='' waited=0 status fd
  [ -n "$xvfb_fd" ] || launch_xvfb
  until IFS= read -r -t 1 -u "$xvfb_fd" part; do
    status=$?
    display+=$part
    if [ "$status" -le 128 ] || [ "$waited" -ge 60 ]; then
      display=''
      part=''
      break
    fi
    waited=$((waited + 1))
  done
  display+=$part
  if [ -n "$display" ]; then
    export DISPLAY=":$display"
    xvfb_said=1
    for fd in "${xvfb_waiter_fds[@]}"; do
      printf '%s\n' "$DISPLAY" >&"$fd" || true
    done
    xvfb_drop_waiters
    return 0
  fi
  complain "the private Xvfb did not start"
  stop_xvfb
  return 1
}

xvfb_waiter() {
  exec {xvfb_waiter_fd}<> <(:)
}

xvfb_waiting() {
  xvfb_waiter_fds+=("$xvfb_waiter_fd")
  xvfb_waiter_pids+=("$1")
}

xvfb_forget() {
  local i fd
  for i in "${!xvfb_waiter_pids[@]}"; do
    [ "${xvfb_waiter_pids[i]}" = "$1" ] || continue
    fd=${xvfb_waiter_fds[i]}
    exec {fd}>&-
    unset 'xvfb_waiter_pids[i]' 'xvfb_waiter_fds[i]'
  done
}

# Each one ended first: a waiter whose pipe closed without a display would say so.
xvfb_drop_waiters() {
  local pid fd
  [ -n "$xvfb_said" ] || for pid in "${xvfb_waiter_pids[@]}"; do end_process "$pid"; done
  for fd in "${xvfb_waiter_fds[@]}"; do
    exec {fd}>&-
  done
  xvfb_waiter_fds=()
  xvfb_waiter_pids=()
}

xvfb_pending() {
  [ -n "$xvfb_fd" ] && [ -z "$xvfb_said" ]
}

xvfb_running() {
  [ -n "$xvfb_pid" ] && still_running "$xvfb_pid"
}

xvfb_let_end() {
  ! xvfb_running || kill "$xvfb_pid" 2>/dev/null || true
}

stop_xvfb() {
  xvfb_drop_waiters
  end_process "$xvfb_pid"
  [ -z "$xvfb_fd" ] || exec {xvfb_fd}<&-
  xvfb_pid=
  xvfb_fd=
  xvfb_said=
}
