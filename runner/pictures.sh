# Sourced after processes.sh: kolory on a private Xvfb, for ./run without a display and for
# scripts/gallery. start_xvfb starts the server, await_xvfb waits until it is ready and exports
# DISPLAY (what comes between runs beside its start); stop_pictures ends it and
# removes what a picture in progress left. picture_path FILE prints FILE as an absolute path
# when a picture may go there (a regular file or a new name, in a directory that exists), or
# says why not and returns 2.
# shoot DIR FILE FRAMES LOG [FINDINGS] saves what kolory draws in DIR at FILE: FRAMES is a
# frame's number for a PNG, or $turn_frames for an animation of one full turn. It returns
# kolory's exit status, writes kolory's output to the file LOG and what each frame showed to
# the file FINDINGS. The picture is written beside FILE and renamed over it once whole, so a
# run that fails leaves there what was there; drop_picture FILE removes a stale one.
# The frames are saved by libkolory-frame (runner/frame.h), which also writes FINDINGS.

pictures_root=$(cd "${BASH_SOURCE[0]%/*}/.." && pwd)
xvfb_pid=
xvfb_fd=
picture_temps=()

start_xvfb() {
  # The display's number comes through a pipe, which needs no room in TMPDIR.
  # Without a reset at the last client's end, the server has nothing to do before it quits.
  # kolory renders on its own side of GLX, with the driver of its own environment; the
  # server's copy of Mesa only answers GLX's questions, which softpipe does without loading
  # LLVM's code generator (some 5 ms of every start).
  exec {xvfb_fd}< <(GALLIUM_DRIVER=softpipe exec_guarded Xvfb -displayfd 3 \
    -screen 0 1280x1024x24 -nolisten tcp -noreset 3>&1 >/dev/null 2>&1)
  xvfb_pid=$!
}

await_xvfb() {
  local display=
  if read -r -t 10 -u "$xvfb_fd" display && [ -n "$display" ]; then
    export DISPLAY=":$display"
    return 0
  fi
  echo "Xvfb did not start" >&2
  return 1
}

stop_pictures() {
  end_process "$xvfb_pid"
  [ -z "$xvfb_fd" ] || exec {xvfb_fd}<&-
  [ ${#picture_temps[@]} -eq 0 ] || rm -rf -- "${picture_temps[@]}"
  xvfb_pid=
  xvfb_fd=
  picture_temps=()
}

picture_path() {
  local file=$1 dir name
  if [ -L "$file" ]; then
    echo "run: $file is a symbolic link; --out takes the file itself" >&2
    return 2
  elif [ -d "$file" ]; then
    echo "run: $file is a directory; --out takes a file name" >&2
    return 2
  elif [ -e "$file" ] && [ ! -f "$file" ]; then
    echo "run: $file is not a regular file (a device or a FIFO); nothing is written there" >&2
    return 2
  elif [[ $file == */ ]]; then
    echo "run: $file names a directory; --out takes a file name" >&2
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
  if ! dir=$(cd -- "$dir" 2>/dev/null && pwd); then
    echo "run: $file cannot be written: its directory $named does not exist" >&2
    return 2
  fi
  echo "${dir%/}/$name"
}

# replace PART FILE: PART renamed over FILE, unless FILE has become something other than a
# regular file since it was checked; PART is gone either way.
replace() {
  if [ -L "$2" ] || { [ -e "$2" ] && [ ! -f "$2" ]; }; then
    echo "run: $2 is no longer a regular file; nothing was written there" >&2
    rm -f -- "$1"
    return 1
  fi
  mv -fT -- "$1" "$2"
}

drop_picture() {
  [ -L "$1" ] || [ ! -f "$1" ] || rm -f -- "$1"
}

# One frame every 5 degrees: 50 steps of 0.1 degree apart, 72 of them, as one animation.
# shellcheck disable=SC2034  # for the scripts that source this one
turn_frames=1:50:72

# capture_frames DIR FRAMES OUT LOG [FINDINGS]: kolory in DIR with libkolory-frame, which saves
# FRAMES at OUT (a path seen from DIR), notes what they show in FINDINGS, and ends it.
capture_frames() {
  in_background env -C "$1" \
    LD_PRELOAD="$pictures_root/build/runner/libkolory-frame.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    KOLORY_FRAMES="$2" KOLORY_FRAME_OUT="$3" ${5:+"KOLORY_FINDINGS_FILE=$5"} \
    "$pictures_root/build/kolory" >"$4"
}

# The temporary file sits beside the picture, so that the rename is atomic, under a short name
# whatever the picture's is.
shoot() {
  local dir=$1 file frames=$3 log=$4 findings=${5:-} part status=0
  file=$(picture_path "$2") || return 2
  # The path is absolute: its directory is what comes before its last slash.
  part=$(mktemp -p "${file%/*}/" .kolory-XXXXXXXX) || return 1
  picture_temps=("$part")
  # As a file the library had made itself, not mktemp's private one.
  chmod "$(printf '%o' $((0666 & ~8#$(umask))))" -- "$part"
  [ -z "$findings" ] || : >"$findings"
  capture_frames "$dir" "$frames" "$part" "$log" "$findings" || status=$?
  if [ "$status" -eq 0 ] && [ -s "$part" ]; then
    replace "$part" "$file" || status=1
  else
    rm -f -- "$part"
    [ "$status" -ne 0 ] || status=1
  fi
  picture_temps=()
  return "$status"
}
