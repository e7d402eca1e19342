# Sourced: where the runner's pieces are, found from this script's own place. In a clone they
# are the clone's own and its build tree's; an installation puts installed.sh beside this
# script, which says where it keeps the rest. Sets layout_installed (1 when installed, else
# empty), layout_program (kolory), layout_checker, layout_frame_library, layout_place (the
# window helper), layout_keymap (the private Xvfb's keymap directory in a clone, once the build
# made it; empty when installed), layout_probe and layout_probe_library (--probe's rewriter
# and its preloaded library), layout_compare (--compare's), layout_grade_report (the grader's
# report writer), layout_pair (the shipped pair's directory), layout_docs (the directory of
# shaders.md and the rest), layout_shared (the installation's data directory, where nothing
# is written; empty in a clone) and layout_build (the clone's build tree, which scripts/build
# makes; empty when installed). layout_version prints the version of kolory that this is.
# shellcheck disable=SC2034  # for the scripts that source this one
[ -z "${runner_layout_sourced:-}" ] || return 0
runner_layout_sourced=1

# Every ./run comes here: an absolute path without . or .. (as ./run gives it) is what cd and
# pwd would make of it, so the root is cut from it without a subshell.
layout_source=${BASH_SOURCE[0]}
if [[ $layout_source == /?*/runner/layout.sh && $layout_source != *//* &&
  $layout_source != */./* && $layout_source != */../* ]]; then
  layout_root=${layout_source%/runner/layout.sh}
elif [[ $layout_source == */* ]]; then
  layout_root=$(cd -- "${layout_source%/*}/.." && pwd)
else
  layout_root=$(cd -- .. && pwd)
fi
# shellcheck disable=SC2154  # installed_*: set by installed.sh
if [ -f "$layout_root/runner/installed.sh" ]; then
  # shellcheck source=/dev/null  # written at installation
  source "$layout_root/runner/installed.sh"
  layout_installed=1
  layout_program=$(cd -- "$layout_root/$installed_bindir" && pwd)/kolory
  layout_checker=${layout_program%/kolory}/kolory-check
  layout_frame_library=$layout_root/runner/libkolory-frame.so
  layout_place=$layout_root/runner/kolory-place
  layout_keymap=
  layout_probe=$layout_root/probe/kolory-probe
  layout_compare=$layout_root/compare/kolory-compare
  layout_grade_report=$layout_root/grader/kolory-grade-report
  layout_probe_library=$layout_root/probe/libkolory-probe.so
  layout_shared=$(cd -- "$layout_root/$installed_datadir" && pwd)
  layout_pair=$layout_shared/shaders
  layout_docs=$(cd -- "$layout_root/$installed_docdir" && pwd)/docs
  layout_build=
else
  layout_installed=
  layout_build=$layout_root/build
  layout_program=$layout_build/kolory
  layout_checker=$layout_build/check/kolory-check
  layout_frame_library=$layout_build/runner/libkolory-frame.so
  layout_place=$layout_build/runner/kolory-place
  layout_keymap=$layout_build/runner/xkb
  layout_probe=$layout_build/probe/kolory-probe
  layout_compare=$layout_build/compare/kolory-compare
  layout_grade_report=$layout_build/grader/kolory-grade-report
  layout_probe_library=$layout_build/probe/libkolory-probe.so
  layout_shared=
  layout_pair=$layout_root/shaders
  layout_docs=$layout_root/docs
fi

# Read only when asked for; in a clone the project's one version, as CMake reads it.
# shellcheck disable=SC2154  # installed_version: set by installed.sh
layout_version() {
  if [ -n "$layout_installed" ]; then
    echo "$installed_version"
    return 0
  fi
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ^project\(kolory\ VERSION\ ([0-9.]*) ]]; then
      echo "${BASH_REMATCH[1]}"
      return 0
    fi
  done <"$layout_root/CMakeLists.txt"
}
