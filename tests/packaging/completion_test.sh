#!/usr/bin/env bash
# The bash completion of brassfinch-convert, as bash-completion runs it:
# the options the program's --help lists, the words of -f, folders for -o.
#   completion_test.sh COMPLETION_FILE PROGRAM_FOLDER
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"
PATH=$(cd "$2" && pwd):$PATH
status=0
# What completing the line (its last word, empty after a space) offers.
offers() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _brassfinch_convert brassfinch-convert "${COMP_WORDS[COMP_CWORD]}" \
    "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
  local got
  got=$(offers "$1")
  if [[ " $got" != *" $2 "* ]]; then
    echo "completion: '$1' offers '$got', not '$2'" >&2
    status=1
  fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir logos && touch tune.txt
expect "brassfinch-convert -f " "3210 auto group startup"
expect "brassfinch-convert --format st" "startup"
expect "brassfinch-convert --st" "--stretch"
expect "brassfinch-convert -o " "logos"
expect "brassfinch-convert -q tu" "tune.txt"
for option in --format --output-dir --quiet --midi --wav --help --version; do
  expect "brassfinch-convert --" "$option"
done
# The output types, once the program takes them: each one its help names.
help=$(brassfinch-convert --help)
if [[ $help == *--to* ]]; then
  for type in $(offers "brassfinch-convert -t "); do
    [[ $help =~ [^a-z]$type[^a-z] ]] ||
      { echo "completion: -t offers $type, which --help does not name" >&2; status=1; }
  done
  expect "brassfinch-convert --to w" "wav"
fi
[ $status = 0 ] && echo "bash completion: options, -f words, folders and files"
exit $status
