# Sourced by the scripts: kelo_cache_value BUILD-DIR NAME prints a configured build's cache entry.
kelo_cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
