#!/usr/bin/env bash
# Sets up, builds the release build and runs Tallyvox on a generated demo day:
# one station's audit file for 15 March 2024, its dump, and a few switcher
# messages decoded.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tallyvox-cli
cli=build/release/src/cli/tallyvox-cli
mkdir -p demo
"$cli" generate demo/031524S7.ADT --records 2000 --seed 1 --date 2024-03-15
"$cli" dump demo/031524S7.ADT -o demo/031524S7.DMP
echo
echo "First records of demo/031524S7.DMP:"
head -n 12 demo/031524S7.DMP | tr -d '\r'
echo
echo "Switcher messages:"
"$cli" decode x1000C0C x41081 xC200080 xE0FFFFF x57
