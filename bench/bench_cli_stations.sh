#!/usr/bin/env bash
# Every station in one run against the stations one by one: makes the demo
# folder (3 stations, 14 days of 2,000 records), then times, best of three,
# `tallyvox-cli report --station all` (two stations at a time, with its
# manifest) and the three single-station runs one after the other, as CSV
# and as Excel workbooks. With YEAR=1 it also times a year of one station
# (365 days of 2,000 records) as one workbook and gives its size and the
# CLI's peak memory.
#
#   bench/bench_cli_stations.sh [CLI] [WORKDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/release/src/cli/tallyvox-cli}
work=${2:-/tmp/tallyvox-bench-stations}
[ -x "$cli" ] || { echo "no tallyvox-cli at $cli (build the release preset first)" >&2; exit 1; }
stations=("KTVX 101.5 Tallahassee" "2TVX Sydney" "KPHX Phoenix")

if [ ! -f "$work/.complete" ]; then
  rm -rf "$work"
  "$cli" demo --home "$work/home" --days 14 --end 2026-11-14 >/dev/null
  touch "$work/.complete"
fi

# Best of three wall times of a shell command, in seconds.
best() {
  python3 - "$1" <<'PY'
import subprocess, sys, time
best = float("inf")
for _ in range(3):
    start = time.perf_counter()
    subprocess.run(["bash", "-c", sys.argv[1]], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    best = min(best, time.perf_counter() - start)
print(f"{best:.3f}")
PY
}

range=(--date 2026-11-01 --to 2026-11-14)
for format in csv xlsx; do
  all=$(best "rm -rf '$work/all' && '$cli' report --home '$work/home' --station all ${range[*]} --format $format -o '$work/all'")
  one="rm -rf '$work/one' && mkdir -p '$work/one'"
  for s in "${stations[@]}"; do
    one+=" && '$cli' report --home '$work/home' --station '$s' ${range[*]} --format $format -o '$work/one/$s.$format'"
  done
  single=$(best "$one")
  printf "%-5s --station all %7.3f s   one by one %7.3f s   ratio %.2f\n" "$format" "$all" "$single" \
    "$(python3 -c "print($all / $single)")"
done

if [ "${YEAR:-0}" = 1 ]; then
  if [ ! -f "$work/.year" ]; then
    "$cli" demo --home "$work/year" --days 365 --end 2026-11-30 >/dev/null
    touch "$work/.year"
  fi
  /usr/bin/time -f "year workbook: %e s, peak %M KB" "$cli" report --home "$work/year" --station "${stations[0]}" \
    --date 2025-12-01 --to 2026-11-30 --format xlsx -o "$work/year.xlsx" 2>&1 | tail -1
  echo "year workbook: $(stat -c %s "$work/year.xlsx") bytes"
fi
