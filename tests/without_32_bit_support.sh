#!/usr/bin/env bash
# With a compiler that cannot build 32-bit programs, configuring stops with one message that names
# the package to install.    Usage: without_32_bit_support.sh SOURCE_FOLDER
set -euo pipefail
source=$1
cd "$(mktemp -d)"
trap 'rm -r "$PWD"' EXIT

# Each compiler as it is without its 32-bit headers and libraries.
for compiler in g++ gfortran; do
  cat >"$compiler" <<SCRIPT
#!/bin/sh
for argument; do
  [ "\$argument" != -m32 ] || { echo "fatal error: bits/libc-header-start.h" >&2; exit 1; }
done
exec $(command -v $compiler) "\$@"
SCRIPT
  chmod +x "$compiler"
done

refused() {  # refused PACKAGE CMAKE_ARGUMENT...
  if cmake -S "$source" -B build "${@:2}" >output 2>&1; then
    echo "configured with $*"
    return 1
  fi
  rm -r build
  # CMake folds the message's lines.
  grep -c 'CMake Error' output | grep -qx 1 && tr -s ' \n' ' ' <output | grep -q "Install $1; on" ||
    { cat output; return 1; }
}
refused g++-multilib -DCMAKE_CXX_COMPILER="$PWD/g++"
refused gfortran-multilib -DQVR_BUILD_EXAMPLES=ON -DCMAKE_Fortran_COMPILER="$PWD/gfortran"
