#!/usr/bin/env bash
# Sets up, builds the release build and runs Tallyvox on the demo data: a
# program folder in demo/ with three stations, their cart categories and
# templates, and two weeks of generated audit files ending today.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tallyvox-cli
cli=build/release/src/cli/tallyvox-cli
"$cli" demo --home demo --days 14
first=$(ls demo/audit/KTVX/*.ADT | head -n 1)
"$cli" dump "$first" -o demo/sample.DMP
echo
echo "First records of demo/sample.DMP (from $first):"
head -n 12 demo/sample.DMP | tr -d '\r'
echo
echo "Templates:"
"$cli" templates demo/vxAudit.afb | cut -f1,5,6
echo
echo "Switcher messages:"
"$cli" decode x1000C0C x41081 xC200080 xE0FFFFF x57
