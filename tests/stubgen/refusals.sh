#!/usr/bin/env bash
# A bad table must stop the generator with its file and line, and a good row must make what its
# rule says.    Usage: refusals.sh STUBGEN
set -eu
stubgen=$1
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

expect_refusal() {  # expect_refusal WHAT MESSAGE ARGUMENT...
  if "$stubgen" "${@:3}" 2>error || [[ $(<error) != "$2" ]]; then
    echo "for $1 expected '$2', got '$(<error)'"
    exit 1
  fi
}

while IFS='|' read -r table message; do
  printf '%b\n' "$table" >t.table
  expect_refusal "'$table'" "t.table:$message" stubs out t.table
done <<'CASES'
DGEMM|1: error: no rule []
# comment\n[blas]\n\n# more\nDGEMM 13+|5: error: expected N or N+k, not 13+
[blas]\nDGEMM 100|2: error: expected N or N+k, not 100
[blas]\nDGEMM 1+2+3|2: error: expected N or N+k, not 1+2+3
[blas]\nDGEMM 13 2|2: error: unexpected 2
[blas]\nDGEMM keeps=x|2: error: unexpected keeps=
[single]\n[lapacke\nDGETRF|2: error: '[lapacke' is not a name
[own]\n[blas] DGEMM|2: error: '[blas]' is not a name
[single]\nf also=|2: error: empty or repeated option also=
[single]\nf also=a also=b|2: error: empty or repeated option also=b
[single]\nf{a,b|2: error: 'f{a,b' is not a name
[single]\nf{a}|2: error: 'f{a}' is not a name
[single]\n2f|2: error: '2f' is not a name
[single]\nf.x|2: error: 'f.x' is not a name
[single]\nf also=a,,b|2: error: '' is not a name
[sparse]\nmv|2: error: expected type letters or - after mv
[sparse]\nmv V T|2: error: expected type letters or - after mv
[sparse]\nmv sdi V|2: error: expected type letters or - after mv
[sparse]\nmv - V T|2: error: no code T for mv
[three_forms]\nvdF P c=B|2: error: no code B for vdF
[three_forms]\nvdF P resolves=1x|2: error: '1x' is not a name
[three_forms]\nvdF P resolves=a,b|2: error: 'a,b' is not a name
[service]\nQVR_Foo keeps=a,b|2: error: 'a,b' is not a name
[three_forms]\nvdF V0 D|2: error: a call cannot load V0
[vector_math]\nvdF V0|2: error: a call cannot load V0
[blas]\nDGEMM\n[own]\ndgemm_|4: error: dgemm_ is exported twice, first at t.table:2
[single]\nf also=g,f|2: error: f is exported twice, first at t.table:2
CASES

# A table that cannot be read must not pass for an empty one, nor a failed write for a file written.
printf '[blas]\nDGEMM\n' >t.table
expect_refusal "a missing table" "missing.table: error: cannot be read" stubs out missing.table
expect_refusal "a full disk" "/dev/full: error: cannot be written" routines /dev/full t.table

# A build step that lost its tables or its output must stop, and must not write a file.
while read -ra arguments; do
  expect_refusal "'stubgen ${arguments[*]}'" \
    "stubgen: error: usage: stubgen stubs|exports|routines|calls OUTPUT TABLE..." "${arguments[@]}"
  if [[ $(ls) != $'error\nt.table' || $(<t.table) != $'[blas]\nDGEMM' ]]; then
    echo "'stubgen ${arguments[*]}' wrote a file:"
    ls
    exit 1
  fi
done <<'CALLS'

stubs
stubs out
exports t.table
tables out t.table
CALLS

# A row that makes several functions gives its column to each of them.
printf '[service_pair]\nQVR_f 2\n[callback]\nCB 2\n[convolution]\nvslF 2\n' >t.table
"$stubgen" stubs out t.table
called=$(grep -c '^stub .*, codes="P,P", .*, form=call_form$' out)
((called == 8)) || { echo "expected 8 stubs that call with two words, got $called:"; cat out; exit 1; }
