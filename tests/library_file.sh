#!/usr/bin/env bash
# What libqvr.so must be as a file.    Usage: library_file.sh LIBRARY VERSION_SCRIPT
set -euo pipefail
export LC_ALL=C
library=$1
source "$(dirname "$0")/../scripts/measure_file.sh"

failed=0
expect() {  # expect WHAT ACTUAL OPERATOR WANTED
  echo "$1: $2"
  test "$2" "$3" "$4" || { echo "  FAILED: wanted $3 $4"; failed=1; }
}
count() { grep -cE "$1" || true; }

exports=$(nm -D --defined-only "$library" | cut -d' ' -f3 | sort)
listed=$(sed -n 's/^  \(\w*\);$/\1/p' "$2" | sort)
expect "exported names" "$(wc -l <<<"$exports")" -eq 26415
expect "exported but in no table, or the reverse" "$(comm -3 <(echo "$exports") <(echo "$listed"))" = ""
expect "exported data" "$(readelf -W --dyn-syms "$library" | count 'OBJECT +GLOBAL +DEFAULT +[0-9]')" -eq 16
# A program that takes the address of a name without a type gets a copy of its code, and a debugger
# or profiler loses a function without a size.
others=$(readelf -W --dyn-syms "$library" | grep -E 'GLOBAL +DEFAULT +[0-9]' |
  grep -vE ' [1-9][0-9]* FUNC | OBJECT ' || true)
expect "exported names that are neither a function with its size nor data" "$(count . <<<"$others")" -eq 0

dynamic=$(readelf -d "$library")
segments=$(readelf -lW "$library")
expect "needs" "$(sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' <<<"$dynamic")" = libc.so.6
expect "text relocations or symbolic binding" "$(count 'TEXTREL|SYMBOLIC' <<<"$dynamic")" -eq 0
expect "stack without execute right" "$(count 'GNU_STACK.* RW ' <<<"$segments")" -eq 1
expect "RELRO segments" "$(count GNU_RELRO <<<"$segments")" -eq 1

expect "stripped bytes" "$(stripped_bytes "$library")" -le 2600000
expect "writable bytes" "$(writable_bytes "$library")" -le $((80 * 1024))
expect "relocations" "$(relocations "$library")" -le 2400
expect "relocations of sparse C forms" "$(readelf -rW "$library" | count ' qvr_sparse_')" -eq 634
exit $failed
