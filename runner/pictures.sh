# Sourced: pictures of what kolory draws, for ./run and scripts/gallery, on the display that
# DISPLAY names; without one, or while the private Xvfb launched still starts, shoot starts it
# (start_xvfb of runner/xvfb.sh), which stop_xvfb ends.
# picture_path FILE prints FILE as an absolute path when a picture may go there (a regular file
# or a new name, in a directory that exists), or says why not and returns 2.
# shoot DIR FILE FRAMES LOG [FINDINGS] saves what kolory draws in DIR at FILE: FRAMES is a
# frame's number for a PNG, or $turn_frames (runner/kolory.sh) for an animation of one full
# turn. It returns kolory's exit status, or 1 when the picture could not be written, said in
# one line with its reason (given FINDINGS, also when kolory could not write it); it writes
# kolory's output to the file LOG and what each frame showed to the file FINDINGS. The picture
# is written beside FILE and renamed over it once whole, so a run that fails leaves there what
# was there; drop_picture FILE removes a stale one. stop_pictures removes what a picture in
# progress left, on the way out.
# The frames are saved by libkolory-frame (runner/frame.h), which also writes FINDINGS.
[ -z "${runner_pictures_sourced:-}" ] || return 0
runner_pictures_sourced=1
# shellcheck source=runner/kolory.sh
source "${BASH_SOURCE[0]%/*}/kolory.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/messages.sh"
# shellcheck source=runner/xvfb.sh
source "${BASH_SOURCE[0]%/*}/xvfb.sh"
# shellcheck source=runner/files.sh
source "${BASH_SOURCE[0]%/*}/files.sh"

picture_temps=()

stop_pictures() {
  end_process "$early_pid"
  early_pid=
  [ ${#picture_temps[@]} -eq 0 ] || rm -f -- "${picture_temps[@]}"
  picture_temps=()
}

picture_path() {
  picture_at "$1" || return
  echo "$picture_file"
}

# picture_at FILE: picture_path's check, with the path in picture_file instead of printed, and
# without a process when FILE is absolute already, as every picture of the watch loop is.
picture_file=
picture_at() {
  local file=$1 dir name
  picture_file=
  if [ -L "$file" ]; then
    complain "$file is a symbolic link; --out takes the file itself"
    return 2
  elif [ -d "$file" ]; then
    complain "$file is a directory; --out takes a file name"
    return 2
  elif [ -e "$file" ] && [ ! -f "$file" ]; then
    complain "$file is not a regular file (a device or a FIFO); nothing is written there"
    return 2
  elif [[ $file == */ ]]; then
    complain "$file names a directory; --out takes a file name"
    return 2
  fi
  # dirname and basename without their processes: every picture of the watch loop comes here.
  dir=.
  name=$file
  if [[ $file == */* ]]; then
    dir=${file%/*}
    dir=${dir:-/}
    name=${file##*/}
  fi
  local named=$dir
  if [[ $dir == /* && $dir != *//* && /$dir/ != */./* && /$dir/ != */../* ]]; then
    # Absolute, without . or .. or a doubled slash: what cd and pwd would make of it.
    [ -d "$dir" ] || dir=
  elif ! dir=$(cd -- "$dir" 2>/dev/null && pwd); then
    dir=
  fi
  if [ -z "$dir" ]; then
    complain "$file cannot be written: its directory $named does not exist"
    return 2
  fi
  picture_file=${dir%/}/$name
}

# replace PART FILE: PART renamed over FILE, unless FILE has become something other than a
# regular file since it was checked; PART is gone either way, and a failure is said with its
# reason, not with PART's name.
replace() {
  local said
  if [ -L "$2" ] || { [ -e "$2" ] && [ ! -f "$2" ]; }; then
    complain "$2 is no longer a regular file; nothing was written there"
    rm -f -- "$1"
    return 1
  fi
  if ! said=$(mv -fT -- "$1" "$2" 2>&1); then
    rm -f -- "$1"
    complain "cannot write $2: ${said##*: }"
    return 1
  fi
}

drop_picture() {
  [ -L "$1" ] || [ ! -f "$1" ] || rm -f -- "$1"
}

# make_part FILE: a new file beside FILE (an absolute path), its name in made_part, with the
# mode that the umask gives, as a file the library had made itself would have; when it cannot,
# returns 1 with why (as mktemp says it) in part_fault.
made_part=
part_fault=
make_part() {
  if new_file "${1%/*}/.kolory-"; then
    made_part=$new_file
  elif ! made_part=$(mktemp -p "${1%/*}/" .kolory-XXXXXXXX 2>&1); then
    part_fault="cannot write $1: ${made_part##*: }"
    made_part=
    return 1
  else
    chmod "$(printf '%o' $((0666 & ~8#$(umask))))" -- "$made_part"
  fi
  picture_temps=("$made_part")
}

# unwritten_said FILE FINDINGS: when libkolory-frame could not write a frame, says so of FILE
# with the reason (a full disk, say) and returns 0.
unwritten_said() {
  local state reason
  while read -r _ state reason; do
    if [ "$state" = unwritten ]; then
      complain "cannot write $1: $reason"
      return 0
    fi
  done <"$2"
  return 1
}

# kolory_ahead DIR LOG SETTING... starts kolory for the private server while it still starts
# (launched first when it is not yet): kolory waits for its display, so that its own start goes
# on beside the server's; its pid is in kolory_pid. kolory_ahead_wait then waits for the
# display and for kolory, and returns kolory's status, or 1 when the server did not start
# (said by start_xvfb; kolory is ended then).
kolory_ahead() {
  [ -n "$xvfb_fd" ] || launch_xvfb
  xvfb_waiter
  start_kolory "$@" "display_fd=$xvfb_waiter_fd"
  xvfb_waiting "$kolory_pid"
}

kolory_ahead_wait() {
  local status=0
  background_pid=$kolory_pid
  kolory_pid=
  start_xvfb || status=1
  [ "$status" -ne 0 ] || wait_kolory "$background_pid" || status=$?
  background_pid=
  return "$status"
}

# shoot_early DIR FILE FRAMES LOG [FINDINGS] starts the kolory of that shoot already, before
# the private server has said its display; the shoot with the same arguments takes it, unless
# drop_early has ended it (after a build that changed kolory, say). What it cannot do it leaves
# to the shoot, which says it.
early_pid=
early_key=
early_part=
shoot_early() {
  picture_at "$2" 2>/dev/null || return 0
  make_part "$picture_file" || return 0
  early_part=$made_part
  printf -v early_key '%s\n' "$1" "$picture_file" "$3" "$4" "${5:-}"
  [ -z "${5:-}" ] || : >"$5"
  kolory_ahead "$1" "$4" "frames=$3" "out=$early_part" "final=$picture_file" "findings=${5:-}"
  early_pid=$kolory_pid
  kolory_pid=
}

drop_early() {
  [ -n "$early_pid" ] || return 0
  end_process "$early_pid"
  xvfb_forget "$early_pid"
  rm -f -- "$early_part"
  early_pid=
  early_key=
  early_part=
}

# The temporary file sits beside the picture, so that the rename is atomic, under a short name
# whatever the picture's is. Without a display yet, kolory starts before the private server
# has said its display.
shoot() {
  local dir=$1 file frames=$3 log=$4 findings=${5:-} part status=0 said ahead='' key
  picture_at "$2" || { drop_early; return 2; }
  file=$picture_file
  if [ -z "${DISPLAY:-}" ] || xvfb_pending; then
    ahead=1
  fi
  printf -v key '%s\n' "$dir" "$file" "$frames" "$log" "$findings"
  if [ -n "$ahead" ] && [ "$key" = "$early_key" ] && still_running "$early_pid"; then
    part=$early_part
    kolory_pid=$early_pid
    early_pid=
    early_key=
    early_part=
  else
    drop_early
    if ! make_part "$file"; then
      [ -z "$ahead" ] || start_xvfb || return 1
      complain "$part_fault"
      return 1
    fi
    part=$made_part
    [ -z "$findings" ] || : >"$findings"
    set -- "frames=$frames" "out=$part" "final=$file" "findings=$findings"
    if [ -n "$ahead" ]; then
      kolory_ahead "$dir" "$log" "$@"
    else
      run_kolory "$dir" "$log" "$@" || status=$?
    fi
  fi
  [ -z "$ahead" ] || kolory_ahead_wait || status=$?
  # kolory renames a whole picture into place itself; one that it left is renamed here, or
  # said.
  if [ "$status" -eq 0 ] && [ ! -e "$part" ]; then
    picture_temps=()
    return 0
  fi
  if [ "$status" -eq 0 ] && [ -s "$part" ]; then
    replace "$part" "$file" || status=1
  else
    rm -f -- "$part"
    [ "$status" -ne 0 ] || status=1
    [ -z "$findings" ] || ! unwritten_said "$file" "$findings" || status=1
  fi
  picture_temps=()
  return "$status"
}
