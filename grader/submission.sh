#!/usr/bin/env bash
# ./grade's worker: grades one submission on an Xvfb of its own, in a directory of its own.
# Usage: grader/submission.sh RECORD SUBMISSION
# Reads kolor.vert and kolor.frag of the directory SUBMISSION (copied first, never run, never
# written), and writes into the new directory RECORD: state (built, broken, missing or
# too-large; unfinished until it is done, and timeout when ./grade ended it), why (for all but
# built), check.txt (the checker's lines), check.json (the checker's record of the pair, as
# its --format json writes it), kolory.txt (kolory's lines, when the pair does not build),
# undefined (when the checker warns of values left undefined), blank (when every picture
# shows only the background), and for each frame FRAME.png, FRAME.diff.png and a line of
# frames: "FRAME VERDICT SHARE LARGEST X Y" (kolory-compare --record). From the environment:
# GRADE_REFERENCE (a directory of FRAME.png), GRADE_FRAMES (the frames, space-separated),
# GRADE_WRITE_LIMIT (bytes that it may write in RECORD) and GRADE_TOLERANCE (kolory-compare's
# options, space-separated).
set -euo pipefail
root=$(cd -- "$(dirname -- "$0")/.." && pwd)
# shellcheck source=runner/layout.sh
source "$root/runner/layout.sh"
# shellcheck source=runner/processes.sh
source "$root/runner/processes.sh"
# shellcheck source=runner/xvfb.sh
source "$root/runner/xvfb.sh"
# shellcheck source=runner/pictures.sh
source "$root/runner/pictures.sh"
record=$1
submission=$2

# shellcheck disable=SC2317,SC2329  # run by the trap on the way out
stop_all() {
  start_cleanup
  end_process "${checker:-}"
  end_process "${json_checker:-}"
  end_background
  stop_pictures
  stop_xvfb
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -- "$record"
cd -- "$record"
echo unfinished >state
# Nothing of another submission, nor of the grader's user, reaches this one's programs: its
# own temporary directory, home and shader cache.
mkdir tmp pair
# A cache of its own still spares the second and third pictures the compile.
export TMPDIR=$record/tmp HOME=$record/tmp MESA_SHADER_CACHE_DIR=$record/tmp/mesa-shader-cache
# A file larger than the bound ends what writes it. The cache's index, which Mesa makes at its
# full size at once, is the grader's own and counts for nothing.
cache_room=$((4 * 1024 * 1024))
ulimit -f $(((GRADE_WRITE_LIMIT + cache_room) / 1024))

finish() {  # finish STATE [WHY]
  [ -z "${2:-}" ] || printf '%s\n' "$2" >why
  echo "$1" >state
  exit 0
}

# bounded FILE: standard input into FILE, cut at a share of the bound, so that logs leave room
# for the pictures.
bounded() {
  head -c $((GRADE_WRITE_LIMIT / 8)) >"$1"
}

too_large() {
  local used
  used=$(du -sb --apparent-size --exclude=./tmp . | cut -f1)
  [ "$used" -gt "$GRADE_WRITE_LIMIT" ]
}

for f in kolor.vert kolor.frag; do
  file=$submission/$f
  if [ -L "$file" ]; then
    finish missing "$f is a symbolic link; only the files themselves are read"
  elif [ ! -e "$file" ]; then
    finish missing "$f is missing"
  elif [ ! -f "$file" ]; then
    finish missing "$f is not a regular file"
  elif [ ! -r "$file" ]; then
    finish missing "$f cannot be read"
  elif [ "$(stat -c %s -- "$file")" -gt $((GRADE_WRITE_LIMIT / 4)) ]; then
    finish too-large "$f is larger than $((GRADE_WRITE_LIMIT / 4)) bytes"
  fi
  cp -- "$file" "pair/$f"
done

start_xvfb || finish broken "the grader's private Xvfb did not start"
read -ra tolerance <<<"${GRADE_TOLERANCE:-}"
read -ra frames <<<"$GRADE_FRAMES"

# The checker looks while the pictures are made, once for its lines and once for tools; its
# verdict counts only at the end.
exec_guarded env -C pair "$layout_checker" . >check.raw 2>&1 &
checker=$!
exec_guarded env -C pair "$layout_checker" --format json . >check-json.raw \
  2>/dev/null &
json_checker=$!
checked=
check_done() {
  [ -z "$checked" ] || return 0
  checked=0
  wait "$checker" || checked=$?
  wait "$json_checker" || true
  checker=
  json_checker=
  # The lines name the files as the submission has them, whatever this directory is called.
  sed 's|^\./||' check.raw | bounded check.txt
  # The pair's own object of the document, kept only whole.
  if [ "$(stat -c %s check-json.raw)" -le $((GRADE_WRITE_LIMIT / 8)) ] &&
    [ "$(head -c 1 check-json.raw)" = '{' ]; then
    sed '1d;$d' check-json.raw >check.json
  fi
  rm -f check.raw check-json.raw
  if grep -E '^[^:]+:[0-9]+:[0-9]+: warning: .*(uninitiali[sz]ed|undefined)' check.txt \
    >/dev/null; then
    : >undefined
  fi
}

blank=1
for frame in "${frames[@]}"; do
  status=0
  shoot pair "$frame.png" "$frame" "$record/kolory.raw" "$record/findings" || status=$?
  if [ "$status" -ne 0 ]; then
    bounded kolory.txt <kolory.raw
    rm -f kolory.raw findings "$frame.png"
    check_done
    if [ "$status" -eq 1 ] && [ "$checked" -eq 1 ]; then
      finish broken "the pair does not build"
    elif [ "$status" -eq $((128 + 25)) ]; then  # SIGXFSZ: a file beyond the bound
      finish too-large "it made kolory write a file larger than the bound"
    fi
    finish broken "kolory ended with status $status"
  fi
  grep ' blank ' findings >/dev/null || blank=
  status=0
  in_background "$layout_compare" --record --diff "$frame.diff.png" \
    "${tolerance[@]}" -- "$GRADE_REFERENCE/$frame.png" "$frame.png" >compared || status=$?
  [ "$status" -le 1 ] || finish broken "its picture at frame $frame cannot be compared"
  read -r verdict _ share largest x y <compared
  echo "$frame $verdict $share $largest $x $y" >>frames
  ! too_large || finish too-large "it made more than $GRADE_WRITE_LIMIT bytes of output"
done
rm -f kolory.raw findings compared
check_done
[ -z "$blank" ] || : >blank
rm -rf tmp
finish built
