#!/usr/bin/env bash
# Measures what CI does (.ci/run: build, then every test) from fresh clones of this
# repository's HEAD, on a few cores only:
#   cold  a fresh clone with an empty compiler cache;
#   warm  another fresh clone, the cache kept, with one unrelated source changed.
# Build (configure and build) and tests are timed apart: wall time, and the CPU time
# (user + system) of all their processes.
#
#   scripts/two-core-measure.sh [-c CPUS] [-w FOLDER] [-r REVISION] [-o warm]
#     -c CPUS     the cores to run on, as taskset takes them (default 0,1; "all" for all)
#     -w FOLDER   where the clones and the cache go (default a new folder in /tmp);
#                 it is left in place, for a look at the builds
#     -r REVISION what both clones check out (default this repository's HEAD now, so
#                 that commits landing meanwhile change neither run)
#     -o warm     only the warm run, on the cache a cold run left in FOLDER
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cpus=0,1
work=""
revision=""
only=""
while getopts c:w:r:o: opt; do
  case $opt in
    c) cpus=$OPTARG ;;
    w) work=$OPTARG ;;
    r) revision=$OPTARG ;;
    o) only=$OPTARG ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
revision=$(git -C "$repo" rev-parse "${revision:-HEAD}")
[ -n "$work" ] || work=$(mktemp -d /tmp/zv-measure.XXXXXX)
mkdir -p "$work"
pin=()
[ "$cpus" = all ] || pin=(taskset -c "$cpus")

# The compiler cache of the measurement alone, empty at the start; no configuration file
# but ccache's defaults and what the build itself sets.
export CCACHE_DIR="$work/ccache"
export CCACHE_CONFIGPATH="$work/ccache.conf"
[ "$only" = warm ] || rm -rf "$CCACHE_DIR"
: >"$CCACHE_CONFIGPATH"
export CI=true

results=()
# timed LABEL COMMAND...: runs the command pinned, records wall and CPU seconds.
timed() {
  local label=$1 out
  shift
  out=$(mktemp)
  /usr/bin/time -f '%e %U %S' -o "$out" "${pin[@]}" "$@"
  read -r wall user sys <"$out"
  rm -f "$out"
  results+=("$(awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%-12s %7.0f s wall %7.0f s CPU (user %.0f, system %.0f)", l, w, u + s, u, s }')")
  echo "== $label: ${wall}s wall, ${user}s user, ${sys}s system" >&2
}

run() {  # run NAME [CHANGE]: a fresh clone, built and tested
  local clone="$work/$1"
  rm -rf "$clone"
  git clone -q "$repo" "$clone"
  git -C "$clone" checkout -q "$revision"
  if [ -n "${2:-}" ]; then
    # One unrelated change: a constant more at the end of one source.
    printf '\nnamespace {\n[[maybe_unused]] constexpr int kMeasuredChange%s = 1;\n}\n' "$(date +%s)" >>"$clone/$2"
  fi
  cd "$clone"
  timed "$1 build" bash scripts/test.sh --build-only
  timed "$1 tests" bash scripts/test.sh --no-build
  cd "$work"
}

[ "$only" = warm ] || run cold
run warm src/codelists/warehouses.cpp
echo
echo "revision: $revision"
echo "cores: ${cpus} ($("${pin[@]}" nproc) for the build's and the tests' -j); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s\n' "${results[@]}"
ccache --show-stats | grep -E 'Hits|Misses' || true
