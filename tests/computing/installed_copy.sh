#!/usr/bin/env bash
# Installs the library, and builds and runs examples against that copy, by CMake and by pkg-config.
#
#   installed_copy.sh BUILD_FOLDER LIBDIR
set -euxo pipefail
build=$1
source=$(realpath "$(dirname "$0")/../..")
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT
lib=$PWD/prefix/$2

cmake --install "$build" --prefix prefix
[[ ! -e $lib/libqvr_core.so ]]
cmake --install "$build" --prefix prefix --component standin

cmake -S "$source/examples" -B examples -Dqvr_DIR="$lib/cmake/qvr"
cmake --build examples --target missing_routine multiply_and_solve
"$source/scripts/run32" examples/missing_routine
"$source/scripts/run32" examples/multiply_and_solve

read -ra flags < <(PKG_CONFIG_PATH=$lib/pkgconfig pkg-config --cflags --libs qvr)
cc "$source/examples/solve.c" "${flags[@]}" -o solve
"$source/scripts/run32" LD_LIBRARY_PATH="$lib" ./solve

for header in "$source"/include/qvr/*.h; do
  echo "#include <qvr/${header##*/}>" | cc -std=c99 -Wall -Wpedantic -Werror -fsyntax-only "${flags[@]}" -xc -
done
