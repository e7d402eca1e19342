# Sourced: the runner's own new files, made by bash itself, since every run makes several and a
# mktemp is a process each time. new_file PREFIX [private] makes a file named PREFIX and eight
# random hex digits, as mktemp would (O_EXCL: never a name that exists, nor a link), puts its
# name in new_file and returns 0, or returns 1 when none can be made there. Its mode is what
# the umask gives, as for a file that a program had made itself; with "private", 0600.
[ -z "${runner_files_sourced:-}" ] || return 0
runner_files_sourced=1

# The umask as the kernel keeps it, without umask's subshell; $(umask) where it does not say.
files_umask=
if [ -r "/proc/self/status" ]; then
  while read -r files_key files_value; do
    if [ "$files_key" = Umask: ]; then
      files_umask=$files_value
      break
    fi
  done <"/proc/self/status"
fi
[ -n "$files_umask" ] || files_umask=$(umask)
unset files_key files_value
new_file=

new_file() {
  local tries=0 made=
  [ "${2:-}" != private ] || umask 077
  while [ -z "$made" ] && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    printf -v new_file '%s%08x' "$1" "$SRANDOM"
    # noclobber opens a name that does not exist with O_EXCL.
    set -C
    { : >"$new_file"; } 2>/dev/null && made=1
    set +C
    # Anything but a name taken already ends the tries: a missing or unwritable directory.
    [ -n "$made" ] || [ -e "$new_file" ] || [ -L "$new_file" ] || break
  done
  umask "$files_umask"
  [ -n "$made" ] || new_file=
  [ -n "$made" ]
}
