# What the scripts share: the packages they need, and the build. To be sourced.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_packages=(cmake make g++ g++-multilib pkg-config)
example_packages=(gfortran gfortran-multilib
  libblas3:i386 liblapack3:i386 libtmglib3:i386 liblapacke:i386
  libfftw3-double3:i386 libfftw3-single3:i386)

# Installs those of the named Debian packages that are missing; on another system, names them.
need() {
  if ! command -v apt-get >/dev/null; then
    echo "Make sure that you have what Debian calls: $*" >&2
    return
  fi
  local package missing=() as_root=()
  for package in "$@"; do
    dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0

  echo "Installing ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  [[ ${missing[*]} != *:i386* ]] || "${as_root[@]}" dpkg --add-architecture i386
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# Call it once the 32-bit C runtime is installed.
need_emulator_unless_native() {
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 || need qemu-user
}

configure() { cmake -S . -B build --log-level=WARNING "$@"; }

build() { cmake --build build --parallel "$(nproc)" "$@"; }

run_tests() {
  ctest --test-dir build --parallel "$(nproc)" --output-on-failure --no-tests=error --timeout 600 "$@"
}
