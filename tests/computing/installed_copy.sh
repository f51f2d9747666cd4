#!/usr/bin/env bash
# Follows the README's section "Linking" on a fresh copy of the sources, then builds and runs
# examples against the installed copy by CMake, and compiles each installed header.
#
#   installed_copy.sh BUILD_FOLDER
#
# The commands run as written, but with DESTDIR in place of the system's folders: sudo runs its
# command as it stands, ldconfig does nothing, and a program runs with the installed folder on
# LD_LIBRARY_PATH, where ldconfig would have put it.
set -euo pipefail
source=$(realpath "$(dirname "$0")/../..")
build=$(realpath "$1")
run32=$source/scripts/run32
work=$(mktemp -d)
trap 'rm -r "$work"' EXIT
cd "$work"

mkdir clone
shopt -s dotglob
for entry in "$source"/*; do
  name=${entry##*/}
  [[ $entry == "$build" || $name == .git || $name == build* ]] || cp -r "$entry" clone
done

export DESTDIR=$work/root CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
lib=$DESTDIR/usr/local/lib
export PKG_CONFIG_PATH=$lib/pkgconfig
sudo() { "$@"; }
ldconfig() { :; }

mapfile -t commands < <(awk '/^## / { inside = $0 == "## Linking" }
  inside && /^```/ { block = !block; next }
  inside && block' "$source/README.md")
programs=0
cd clone
for command in "${commands[@]}"; do
  echo "+ $command"
  if [[ $command =~ ^(\./[^ ]+)\ +#\ (.*)$ ]]; then
    output=$("$run32" LD_LIBRARY_PATH="$lib" "${BASH_REMATCH[1]}")
    echo "$output"
    [[ $output == "${BASH_REMATCH[2]}" ]]
    ((++programs))
  else
    eval "$command"
  fi
done
# A program shown with the output that it gives, or the section would prove nothing.
((programs > 0))
cd "$work"
unset DESTDIR

# The library alone, with no stand-in to shadow the real siblings.
cmake --install clone/build --prefix plain
[[ -e plain/lib/libqvr.so && ! -e plain/lib/libqvr_core.so ]]

cmake -S "$source/examples" -B examples -Dqvr_DIR="$lib/cmake/qvr"
cmake --build examples --target missing_routine multiply_and_solve
"$run32" examples/missing_routine
"$run32" examples/multiply_and_solve

read -ra flags < <(pkg-config --cflags --libs qvr)
for header in "$source"/include/qvr/*.h; do
  echo "#include <qvr/${header##*/}>" | cc -std=c99 -Wall -Wpedantic -Werror -fsyntax-only "${flags[@]}" -xc -
done
