#!/usr/bin/env bash
# Runs one test program of the reference BLAS or LAPACK, unchanged, with the library preloaded.
#
#   outside_program.sh LIBRARY STANDIN_FOLDER PROGRAM_FOLDER PROGRAM [INPUT]
set -euo pipefail
export LC_ALL=C
library=$1 standin=$2 program=$3/$4 input=${5:+$3/$5}
run32=$(realpath "$(dirname "$0")/../../scripts/run32")
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

fail() {
  cat ./*.out
  echo "FAILED: $1"
  exit 1
}

# Of the seven matrix sizes in a linear-equation input, the last takes minutes.
sed -E 's/^7( +Number of values of [MN])$/6\1/' "${input:-/dev/null}" >input

# GNU Fortran built these programs. The dynamic loader's log shows where each name was bound.
"$run32" LD_PRELOAD="$library" LD_LIBRARY_PATH="$standin" QVR_INTERFACE_LAYER=GNU \
  LD_DEBUG=bindings LD_DEBUG_OUTPUT=bindings "$program" <input >console.out 2>&1 ||
  fail "the program ended with status $?"

# The programs exit with 0 whatever they find. Some report to a file that their input names.
! grep -aE 'FAIL|FATAL|SUSPECT|ABANDONED|[Ff]ailed|\*\*\* .*(rror|XERBLA|llegal)' ./*.out ||
  fail "the report holds errors"
passed=$(cat ./*.out | grep -acE 'PASS|passed') || fail "the report holds no success"
[[ -z $input ]] || grep -qai 'end of tests' ./*.out || fail "the report is not complete"

# No name that we export may have taken the program anywhere else, and stubs must have resolved.
bound() {  # the names whose binding matches "from .* to"
  sed -nE "s|.*binding file $1 \[0\] to $2 \[0\]: normal symbol .(\w+).*|\1|p" bindings.* | sort -u
}
exports=$(nm -D --defined-only "$library" | cut -d' ' -f3 | sort)
bypassed=$(comm -12 <(bound "$program" '[^ ]*/lib[^q][^ /]*') <(echo "$exports"))
[[ -z $bypassed ]] || fail "not through the stubs: $bypassed"
called=$(bound "$program" "$library" | wc -l)
resolved=$(bound '[^ ]*' '[^ ]*/libqvr_core.so' | grep -vc qvr_standin_twin || true)
((called > 0 && resolved > 0)) || fail "no call passed through a stub"
echo "$passed checks passed; the program bound $called entry points, and $resolved stubs resolved"
