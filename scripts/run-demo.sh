#!/usr/bin/env bash
# Sets up, builds the release build and runs Tallyvox on the demo data: a
# program folder in demo/ with three stations, their cart categories and
# templates, and two weeks of generated audit files ending today; then writes
# reports of every kind into demo/.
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
echo "Yesterday's spots at KTVX (padded report, first lines):"
"$cli" report --home demo --station "KTVX 101.5 Tallahassee" --date yesterday --template "Spots Only" \
    --header -o demo/spots-yesterday.RPT
head -n 8 demo/spots-yesterday.RPT | tr -d '\r'
"$cli" report --home demo --station "2TVX Sydney" --date -13 --to today --format csv --header \
    -o demo/2tvx-fortnight.CSV
"$cli" report --home demo --station "KPHX Phoenix" --date yesterday --format cbsi -o demo/kphx-cbsi.RPT
"$cli" report --home demo --station "KTVX 101.5 Tallahassee" --date yesterday --format selector \
    -o demo/ktvx-selector.INP
echo
echo "Switcher messages:"
"$cli" decode x1000C0C x41081 xC200080 xE0FFFFF x57
