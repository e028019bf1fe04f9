#!/usr/bin/env bash
# Installs the Debian packages that a group of tasks needs and that are not
# installed yet. Groups: "window" (build and open the converter window) and
# "test" (build everything and run every test).
set -euo pipefail
group=${1:-test}
here=$(cd "$(dirname "$0")" && pwd)

packages=$(sed -n "s/^$group[[:space:]]\+//p; s/^all[[:space:]]\+//p" "$here/packages.txt")
missing=()
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
