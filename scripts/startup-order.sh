#!/usr/bin/env bash
# Writes src/app/startup-order.txt: the program's own functions that run from its
# start until its frame is shown. The linker places them
# together (src/app/CMakeLists.txt), so a start pages in a few hundred kilobytes of the
# program's code instead of most of it. Run it on a build after a change to what the
# start does; a function the list lacks is only placed as it would be anyway.
#
#   scripts/startup-order.sh [PROGRAM]      (default build/src/app/zadaver)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
program=$(realpath "${1:-build/src/app/zadaver}")
if ! command -v valgrind >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq valgrind
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/firma/prodaja"
mkdir -p "$data"
export QT_QPA_PLATFORM=offscreen ZV_EXIT_WHEN_SHOWN=1
# The demo firm, then one start that finds its files as every later start does.
"$program" --data "$data" --demo >/dev/null 2>&1
"$program" --data "$data" >/dev/null 2>&1
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile" "$program" --data "$data" >/dev/null 2>&1

# The profile names each object and function once, with a number, and by the number
# after that.
python3 - "$work/profile" "$program" > src/app/startup-order.txt <<'PY'
import re, sys
profile, program = sys.argv[1], sys.argv[2]
named = re.compile(r'^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$')
objects, functions, seen, order = {}, {}, set(), []
current = None
with open(profile) as f:
    for line in f:
        m = named.match(line.rstrip('\n'))
        if not m:
            continue
        kind, number, name = m.groups()
        table = objects if kind in ('ob', 'cob') else functions
        if name:
            table[number] = name
        if kind == 'ob':
            current = objects[number]
        elif kind == 'fn' and current == program:
            function = functions[number]
            if function not in seen:
                seen.add(function)
                order.append(function)
print('\n'.join(order))
PY
echo "src/app/startup-order.txt: $(wc -l < src/app/startup-order.txt) functions"
