#!/usr/bin/env bash
# A year of one station at the speed of copying its files: makes 365 audit
# files of RECORDS records a day (default 10,000; about 190 MB), then times in
# the same run `cat` of the files into a file (the floor: the audit bytes read
# from the page cache and written once) and `tallyvox-cli report` of the whole
# year as CSV, padded and tabbed, and a single day of 50,000 records to CSV
# against `cat` of the audit file and the CSV it writes. Prints each time
# (best and median of RUNS runs, default 3), the ratio to the floor, the ratio
# to the disk's floor (the same cat plus writing the report's bytes to a file
# synced to the disk, as a report is written), the CLI's peak memory and the
# processor time of each side (wall times stretch on a busy machine) with the
# processor time per audit record.
#
#   bench/bench_cli_year.sh [CLI] [WORKDIR] [RECORDS]
#
# Targets (issue "A year report near the speed of copying its files"): the
# year as CSV at most 4 times the floor, padded and tabbed at most 5 times,
# at most 150 ns of processor time per record, at most 30 MB peak; the
# 50,000-record day at most 4 times its floor.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-$here/../build/release/src/cli/tallyvox-cli}
work=${2:-/tmp/tallyvox-bench-year}
records=${3:-10000}
station="KTVX 101.5 Tallahassee"
[ -x "$cli" ] || { echo "no tallyvox-cli at $cli (build the release preset first)" >&2; exit 1; }

# The year: settings from a one-day demo folder, then 365 generated days.
if [ ! -f "$work/.complete-$records" ]; then
  rm -rf "$work"
  "$cli" demo --home "$work/home" --days 1 --end 2023-01-01 --records 10 >/dev/null
  rm -f "$work"/home/audit/*/*.ADT
  for i in $(seq 0 364); do
    day=$(date -u -d "2023-01-01 + $i days" +%Y-%m-%d)
    name=$(date -u -d "$day" +%m%d%y)S7.ADT
    "$cli" generate "$work/home/audit/KTVX/$name" --records "$records" --seed "$((i + 1))" --date "$day" >/dev/null 2>&1
  done
  "$cli" generate "$work/day50k.ADT" --records 50000 --seed 7 --date 2023-06-01 >/dev/null 2>&1
  touch "$work/.complete-$records"
fi
files=("$work"/home/audit/KTVX/*.ADT)
bytes=$(cat "${files[@]}" | wc -c)
echo "year: ${#files[@]} files, $((bytes / 1000000)) MB, $records records a day"

# Wall times of RUNS runs of a command: the best and the median, in seconds,
# its peak resident memory in KB (the largest of the runs) and the processor
# time (user + system, seconds) of the best run and the median processor
# time: on a busy machine the wall times of both sides stretch, the processor
# times much less.
runs=${RUNS:-3}
best() {
  python3 - "$runs" "$@" <<'PY'
import resource, statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
walls, cpus = [], []
def used():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
for _ in range(runs):
    before = used()
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    walls.append(time.perf_counter() - start)
    cpus.append(used() - before)
b = min(range(runs), key=lambda i: walls[i])
print(f"{walls[b]:.4f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss} {cpus[b]:.3f} "
      f"{statistics.median(walls):.4f} {statistics.median(cpus):.3f}")
PY
}

recordCount=$(( ${#files[@]} * records ))
cat "${files[@]}" >/dev/null   # into the page cache
read -r floor _ floorCpu floorMedian _ < <(best sh -c "cat \"\$@\" >'$work/cat.out'" sh "${files[@]}")
rm -f "$work/cat.out"
printf "%-24s %7.2f s (median %5.2f)  cpu %5.2f s\n" "cat into a file (floor)" "$floor" "$floorMedian" "$floorCpu"
echo "format,wall_s,median_wall_s,cpu_s,median_cpu_s,ratio_to_cat,median_ratio_to_cat,ns_per_record,median_ns_per_record,peak_MB" \
  >"$work/figures.csv"
for format in csv padded tabbed; do
  read -r t mem cpu tMedian cpuMedian < <(best "$cli" report --home "$work/home" --station "$station" \
    --date 2023-01-01 --to 2023-12-31 --format "$format" -o "$work/year.$format")
  # The disk's own floor for this report: cat of the audit files plus
  # writing the report's bytes to a new file synced to the disk, as the
  # report itself is written (a report is synced before it replaces the old).
  read -r disk _ < <(best sh -c "cat \"\$@\" >/dev/null && dd if='$work/year.$format' of='$work/copy.$format' bs=1M conv=fsync status=none" sh "${files[@]}")
  ratio=$(python3 -c "print(f'{$t / $floor:.2f}')")
  ratioMedian=$(python3 -c "print(f'{$tMedian / $floor:.2f}')")
  ns=$(python3 -c "print(f'{$cpu * 1e9 / $recordCount:.0f}')")
  nsMedian=$(python3 -c "print(f'{$cpuMedian * 1e9 / $recordCount:.0f}')")
  printf "%-24s %7.2f s (median %5.2f)  %5.2fx cat (median %5.2fx)  %5.1fx disk floor (%.2f s)  peak %3d MB  cpu %5.2f s (median %5.2f)  %4d ns/record\n" \
    "year report $format" "$t" "$tMedian" "$ratio" "$ratioMedian" "$(python3 -c "print($t / $disk)")" "$disk" \
    "$((mem / 1024))" "$cpu" "$cpuMedian" "$ns"
  echo "$format,$t,$tMedian,$cpu,$cpuMedian,$ratio,$ratioMedian,$ns,$nsMedian,$((mem / 1024))" >>"$work/figures.csv"
  rm -f "$work/copy.$format"
done
echo "figures: $work/figures.csv"

# One day of 50,000 records to CSV against cat of its audit file and its CSV.
day="$work/single"
rm -rf "$day" && mkdir -p "$day"
cp -r "$work/home/." "$day/"
rm -f "$day"/audit/KTVX/*.ADT
cp "$work/day50k.ADT" "$day/audit/KTVX/060123S7.ADT"
"$cli" report --home "$day" --station "$station" --date 2023-06-01 --format csv -o "$work/day.csv" 2>/dev/null
cat "$work/day50k.ADT" "$work/day.csv" >/dev/null
read -r dayFloor _ dayFloorCpu _ < <(best cat "$work/day50k.ADT" "$work/day.csv")
read -r dayDisk _ < <(best sh -c "cat '$work/day50k.ADT' >/dev/null && dd if='$work/day.csv' of='$work/copy.csv' bs=1M conv=fsync status=none")
rm -f "$work/copy.csv"
read -r t mem cpu _ < <(best "$cli" report --home "$day" --station "$station" --date 2023-06-01 --format csv -o "$work/day.csv")
printf "%-34s %8.4f s  cpu %5.3f s\n" "cat day + csv (floor)" "$dayFloor" "$dayFloorCpu"
printf "%-34s %8.4f s  %5.1fx floor  %5.1fx disk floor (%.4f s)  peak %5d MB  cpu %5.3f s\n" \
  "day report csv (50,000 records)" "$t" "$(python3 -c "print($t / $dayFloor)")" "$(python3 -c "print($t / $dayDisk)")" \
  "$dayDisk" "$((mem / 1024))" "$cpu"
