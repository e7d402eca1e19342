# Sourced: the child processes of the runner's scripts, each waited for and ended on every way
# out. in_background CMD... runs CMD in the background and waits for it, so that a signal to
# the script is handled at once, and returns CMD's status; end_background ends the one running,
# if any; end_process PID ends a child of this shell, whether it still runs or not, with SIGTERM
# and, when it lingers, SIGKILL. In a child of the script (a function run with & or in <(...)),
# exec_guarded CMD... becomes CMD, which then ends with the script even when the script itself
# is killed. start_cleanup makes a clean-up run to its end. nap pauses for 2 ms; nap_ready
# opens what it reads, and is called before a child that is waited for is started (below).
[ -z "${runner_processes_sourced:-}" ] || return 0
runner_processes_sourced=1

background_pid=

# A parent-death signal: a killed script runs no clean-up, and its children would stay.
guard=()
if command -v setpriv >/dev/null; then
  guard=(setpriv --pdeathsig TERM --)
fi

exec_guarded() {
  exec "${guard[@]}" "$@"
}

in_background() {
  local status=0
  nap_ready
  exec_guarded "$@" &
  background_pid=$!
  # bash's own line for a child that a signal ended would name this script and line; the
  # caller says it in its own words.
  wait "$background_pid" 2>/dev/null || status=$?
  background_pid=
  return "$status"
}

# Whether PID is a living, unwaited child of this shell. Bash reaps its children by itself and
# keeps their status for wait, so a PID of a child already gone may belong to another process.
# A zombie with threads still ending counts as living: a process with threads (kolory, with
# Mesa's) shows its first thread as a zombie while the others end, and is gone only after them.
still_running() {
  local stat state ppid tasks
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  state=${stat%% *}
  ppid=${stat#* }
  ppid=${ppid%% *}
  [ "$ppid" = "$$" ] || return 1
  [ "$state" = Z ] || return 0
  tasks=("/proc/$1/task/"*)
  [ ${#tasks[@]} -gt 1 ]
}

# It never waits with bash's wait: once a wait that a signal interrupted has reaped the child,
# wait PID waits for any child instead, for ever when another one runs on. Bash reaps its
# children itself, so what has ended needs nothing more.
end_process() {
  [ -n "$1" ] || return 0
  local tries=0
  ! still_running "$1" || kill "$1" 2>/dev/null || true
  # Looked at every 2 ms: the end of a picture waits for its server's end.
  while still_running "$1"; do
    tries=$((tries + 1))
    # After some five seconds, SIGKILL, which it cannot outlast for long: it is waited for
    # too, so that nothing of it is left once the script has ended. On two busy cores a
    # server killed while it still starts took more than five seconds more to go: only a
    # process that a minute after SIGKILL is still there is given up.
    [ "$tries" -ne 2500 ] || kill -KILL "$1" 2>/dev/null || true
    [ "$tries" -lt 32500 ] || break
    nap
  done
}

# A pause without a process of its own: a read that times out on a pipe that never has data.
# bash keeps the status of its last background child for wait, but for an earlier one that a
# signal ended it writes a line of its own (this script's name and line) as soon as it reaps
# it: the pipe's process is started before a child that is waited for, never after it.
nap_fd=
nap_ready() {
  [ -n "$nap_fd" ] || exec {nap_fd}<> <(:)
}
nap() {
  nap_ready
  read -r -t 0.002 -u "$nap_fd" _ || true
}

end_background() {
  end_process "$background_pid"
  background_pid=
}

# A second Ctrl-C or SIGTERM would otherwise end the clean-up halfway, leaving what it had not
# ended yet.
start_cleanup() {
  trap '' INT TERM HUP
}
