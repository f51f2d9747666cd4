# What the tests, the benchmark and the interface list read from a shared library. To be sourced.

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

# Each name that the library exports, sorted, with its kind: "function", or "data" and the size in
# bytes that a program using the object holds a copy of. Another kind shows as readelf names it.
interface() {
  readelf -W --dyn-syms "$1" | awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") {
    print $8, ($4 == "FUNC" ? "function" : $4 == "OBJECT" ? "data " $3 : tolower($4))
  }' | LC_ALL=C sort
}
