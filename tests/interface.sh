#!/usr/bin/env bash
# The library must export what its interface list says, name by name, and nothing else: a row
# misspelt or dropped in a table builds and passes every test that reads the tables, yet breaks
# each program that links the old name.    Usage: interface.sh LIBRARY LIST
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/../scripts/measure_file.sh"
library=$1 list=$2

listed=$(grep -v '^#' "$list")
sort -c -u -k1,1 <<<"$listed" || { echo "$list: not sorted by name, or a name twice"; exit 1; }

# What a call of a function does is the sweep's to check.
differences=$(awk 'FILENAME == ARGV[1] { listed[$1] = $2 ($2 == "data" ? " " $3 : ""); next }
                   { built[$1] = substr($0, length($1) + 2) }
                   END {
                     for (name in listed)
                       if (!(name in built)) print "missing: " name " (" listed[name] ")"
                       else if (built[name] != listed[name])
                         print "changed: " name " is " built[name] ", listed as " listed[name]
                     for (name in built)
                       if (!(name in listed)) print "added: " name " (" built[name] ")"
                   }' <(echo "$listed") <(interface "$library") | sort -k2)
if [[ -n $differences ]]; then
  echo "$differences"
  echo "$(wc -l <<<"$differences") differences from $list. If they are meant, run scripts/interface."
  exit 1
fi
echo "$(wc -l <<<"$listed") names, as listed"
