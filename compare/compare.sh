# Sourced: ./run --compare's pieces, checked before anything runs and then
# run. tolerance_option OPTION VALUE returns 0 when VALUE suits the tolerance's OPTION, else
# prints what it takes and returns 2. reference_path REF prints REF as an absolute path when it
# is a file or a directory, else says why not and returns 2. difference_path PICTURE prints
# the path of the difference picture beside PICTURE.
# compare_pictures COMPARE REF PICTURE DIFF [OPTION...] runs kolory-compare (the executable
# COMPARE) on the reference picture REF and PICTURE with the tolerance's OPTIONs, writing the
# difference picture at DIFF; it prints the verdict's line and returns kolory-compare's status:
# 0 the same, 1 different, 2 not comparable.
[ -z "${compare_sourced:-}" ] || return 0
compare_sourced=1
# shellcheck source=runner/processes.sh
source "${BASH_SOURCE[0]%/*}/../runner/processes.sh"
# shellcheck source=runner/messages.sh
source "${BASH_SOURCE[0]%/*}/../runner/messages.sh"

tolerance_option() {
  case "$1" in
    --threshold | --gif-threshold)
      [[ "$2" =~ ^[0-9]{1,3}$ ]] && [ "$((10#$2))" -le 255 ] && return 0
      echo "$1 takes a channel difference from 0 to 255" ;;
    --share | --gif-share)
      [[ "$2" =~ ^[0-9]{1,3}(\.[0-9]{1,6})?$ ]] && [ "${2%%.*}" -le 100 ] &&
        { [ "${2%%.*}" -lt 100 ] || [[ "$2" =~ ^100(\.0*)?$ ]]; } && return 0
      echo "$1 takes a percentage from 0 to 100" ;;
  esac
  return 2
}

reference_path() {
  if [ ! -e "$1" ]; then
    complain "the reference $1 does not exist"
    return 2
  elif [ ! -d "$1" ] && [ ! -f "$1" ]; then
    complain "the reference $1 is neither a picture nor a pair's directory"
    return 2
  elif [ -d "$1" ]; then
    (cd -- "$1" && pwd)
  else
    echo "$(cd -- "$(dirname -- "$1")" && pwd)/$(basename -- "$1")"
  fi
}

difference_path() {
  local name=${1##*/}
  if [[ $name == ?*.* ]]; then
    echo "${1%.*}.diff.png"
  else
    echo "$1.diff.png"
  fi
}

compare_pictures() {
  local exe=$1 ref=$2 picture=$3 diff=$4
  shift 4
  in_background "$exe" --diff "$diff" "$@" -- "$ref" "$picture"
}
