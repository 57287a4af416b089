#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a data folder
# (default: ./demo-data, set up with demo data on its first start).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
exec ./build/src/app/zadaver --data "${1:-demo-data}"
