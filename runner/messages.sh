# Sourced: the runner's own lines, each beginning with the command's name ("run: " for ./run,
# "kolory-run: " for an installed kolory-run), so that they stand apart from kolory's and the
# checker's. say TEXT... writes one such line on standard output, complain TEXT... on standard
# error; runner_name is the name itself.
[ -z "${runner_messages_sourced:-}" ] || return 0
runner_messages_sourced=1

runner_name=${0##*/}

say() {
  echo "$runner_name: $*"
}

complain() {
  echo "$runner_name: $*" >&2
}
