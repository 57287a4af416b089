#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a data folder
# (default: ./demo/prodaja; the firm's own record lies one folder up, in ./demo).
# A folder that holds no data yet gets a demo firm on its
# first start (--demo); a folder with data is opened as it is.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
exec ./build/src/app/zadaver --data "${1:-demo/prodaja}" --demo
