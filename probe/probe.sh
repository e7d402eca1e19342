# Sourced: ./run --probe, the value of a shader's expression at each pixel of a frame.
# probe_pair DIR NAMED SPEC FRAME PICTURE [X,Y...] probes the pair in DIR (NAMED: DIR as the
# user gave it, for the checker's lines): SPEC is EXPR,
# kolor.frag:LINE:EXPR or kolor.vert:LINE:EXPR, FRAME the frame drawn. With pixels, it prints a
# line on the value and one for each pixel; without, the range in one line, then writes the
# picture of the value beside the frame at PICTURE (a path that picture_path accepted) and
# prints its path. It returns 0, 1 when the expression or the pair does not build or cannot
# be probed (the reasons printed), or kolory's status when kolory failed otherwise. The
# learner's files are only read: the probe runs kolory on a rewritten copy in a temporary
# directory of its own, which stop_probe removes if a signal came first. kolory is started as
# the runner starts it (runner/kolory.sh), on the display that DISPLAY names.
[ -z "${probe_sourced:-}" ] || return 0
probe_sourced=1
# shellcheck source=runner/kolory.sh
source "${BASH_SOURCE[0]%/*}/../runner/kolory.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/../runner/messages.sh"
# shellcheck source=runner/pictures.sh
source "${BASH_SOURCE[0]%/*}/../runner/pictures.sh"

probe_temps=()

stop_probe() {
  [ ${#probe_temps[@]} -eq 0 ] || rm -rf -- "${probe_temps[@]}"
  probe_temps=()
}

# probe_kolory COPY FRAME: kolory in COPY with libkolory-probe preloaded after
# libkolory-frame, which lets only FRAME through to it and ends kolory after it; the values go
# to COPY/values, kolory's output to COPY/log.
probe_kolory() {
  LD_PRELOAD="$layout_probe_library${LD_PRELOAD:+:$LD_PRELOAD}" \
    KOLORY_PROBE_FILE="$1/values" run_kolory "$1" "$1/log" "frames=$2" "out=$1/frame.png"
}

# probe_failed COPY NAMED SPEC DIR: why the copy did not build. When the pair itself does not,
# there is nothing to probe, and the checker shows the pair's own faults; otherwise they are
# the expression's, at its column.
probe_failed() {
  local checked=0
  in_background "$layout_checker" -- "$2" >"$1/pair-check" || checked=$?
  if [ "$checked" -eq 1 ]; then
    say "the pair does not build, so there is nothing to probe; its faults:"
    cat -- "$1/pair-check"
    return 1
  elif [ "$checked" -ne 0 ]; then
    cat -- "$1/pair-check"
    complain "kolory-check could not check the pair (status $checked)"
    return 1
  fi
  checked=0
  in_background "$layout_checker" -- "$1" >"$1/copy-check" || checked=$?
  if [ "$checked" -gt 1 ]; then
    complain "kolory-check could not check the probe's copy (status $checked)"
    return 1
  fi
  "$layout_probe" explain "$3" "$4" <"$1/copy-check"
  return 1
}

probe_pair() {
  local dir=$1 named=$2 spec=$3 frame=$4 picture=$5 copy part status=0 at
  shift 5
  local report
  if ! copy=$(mktemp -d 2>/dev/null); then
    complain "cannot write in the temporary directory ${TMPDIR:-/tmp}"
    return 1
  fi
  probe_temps=("$copy")
  "$layout_probe" rewrite "$spec" "$dir" "$copy" || status=$?
  if [ "$status" -eq 0 ]; then
    probe_kolory "$copy" "$frame" || status=$?
    report=("$layout_probe" report "$spec" "$copy/values" "$frame")
    if [ ! -s "$copy/values" ]; then
      if [ "$status" -eq 0 ] || [ "$status" -eq 1 ]; then
        probe_failed "$copy" "$named" "$spec" "$dir" || status=$?
      else
        cat -- "$copy/log"
        kolory_end_said "$status" || true
      fi
    elif [ $# -gt 0 ]; then
      for at in "$@"; do
        report+=(--at "$at")
      done
      "${report[@]}" || status=$?
    else
      # The picture is written beside its place and renamed over it once whole.
      if part=$(mktemp -p "${picture%/*}/" .kolory-XXXXXXXX 2>&1); then
        probe_temps+=("$part")
        chmod "$(printf '%o' $((0666 & ~8#$(umask))))" -- "$part"
        "${report[@]}" --picture "$part" || status=$?
        if [ "$status" -eq 0 ] && replace "$part" "$picture"; then
          echo "$picture"
        else
          rm -f -- "$part"
          [ "$status" -ne 0 ] || status=1
        fi
      else
        complain "cannot write $picture: ${part##*: }"
        status=1
      fi
    fi
  fi
  stop_probe
  return "$status"
}
