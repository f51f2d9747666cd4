# Measures of a shared library, for the tests and the benchmark. To be sourced.

stripped_bytes() {
  local copy
  copy=$(mktemp)
  strip -o "$copy" "$1"
  wc -c <"$copy"
  rm "$copy"
}

writable_bytes() {
  echo $(($(readelf -lW "$1" | awk '$1 == "LOAD" && $7 ~ /W/ { printf "%s + ", $6 }') 0))
}

relocations() { readelf -rW "$1" | grep -c R_386_; }
