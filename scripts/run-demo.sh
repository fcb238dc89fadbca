#!/usr/bin/env bash
# Sets up, builds the release build and runs Tallyvox on the demo data: a
# program folder in demo/ with three stations, their cart categories and
# templates, and two weeks of generated audit files (made once, when the
# folder does not exist yet). Writes a report of each kind into demo/ with
# tallyvox-cli, then starts the desktop program on the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tallyvox-cli tallyvox
cli=build/release/src/cli/tallyvox-cli
app=build/release/src/app/tallyvox
[ -f demo/Tallyvox.ini ] || "$cli" demo --home demo --days 14

echo
echo "Yesterday's spots at KTVX (padded report, first lines):"
"$cli" report --home demo --station "KTVX 101.5 Tallahassee" --date yesterday --template "Spots Only" \
    --header -o demo/spots-yesterday.RPT || true
[ -f demo/spots-yesterday.RPT ] && head -n 8 demo/spots-yesterday.RPT | tr -d '\r'
"$cli" report --home demo --station "2TVX Sydney" --date -13 --to today --format csv --header \
    -o demo/2tvx-fortnight.CSV || true
"$cli" report --home demo --station "KPHX Phoenix" --date yesterday --format cbsi -o demo/kphx-cbsi.RPT || true
"$cli" report --home demo --station "KTVX 101.5 Tallahassee" --date yesterday --format selector \
    -o demo/ktvx-selector.INP || true
"$cli" report --home demo --station "KTVX 101.5 Tallahassee" --date yesterday --format pdf \
    -o demo/ktvx-yesterday.pdf || true

echo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $app --home demo"
  exec "$app" --home demo
else
  echo "No display here: on a desktop, start $app --home demo"
fi
