#!/bin/bash
# tallyvox-cli report --follow, end to end: the day's rows as `report -o -`
# writes them, then the rows of appended records (a record written in two
# pieces shows once whole), a removed file is named once and written anew when
# it is back, and SIGINT ends it with exit status 0.
# Usage: follow.sh CLI WORKDIR
set -u
CLI=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}
# Waits (up to 20 s) until file has at least n lines.
wait_for_lines() {
    for _ in $(seq 200); do
        [ "$(wc -l < "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

"$CLI" demo --home home --days 1 --end 2026-12-17 --records 50 > /dev/null || fail "demo folder"
ADT=home/audit/KTVX/121726S7.ADT
"$CLI" generate more.adt --records 30 --seed 9 --date 2026-12-17 > /dev/null 2>&1 || fail "generate"
"$CLI" generate last.adt --records 3 --seed 4 --date 2026-12-17 > /dev/null 2>&1 || fail "generate"
args=(report --home home --station "KTVX 101.5 Tallahassee" --date 2026-12-17 --format csv --header)

"$CLI" "${args[@]}" -o - > expected.csv 2> /dev/null || fail "report"
"$CLI" "${args[@]}" --follow > follow.csv 2> follow.err &
pid=$!
wait_for_lines follow.csv "$(wc -l < expected.csv)" || fail "the day's rows did not come"
cmp -s follow.csv expected.csv || fail "the day's rows differ from report -o -"

# Whole records, then a record cut after 20 bytes.
cat more.adt >> "$ADT"
head -c 20 last.adt >> "$ADT"
"$CLI" "${args[@]}" -o - > expected.csv 2> /dev/null || fail "report"
wait_for_lines follow.csv "$(wc -l < expected.csv)" || fail "the appended rows did not come"

# The rest: the cut record and two more.
tail -c +21 last.adt >> "$ADT"
"$CLI" "${args[@]}" -o - > expected.csv 2> /dev/null || fail "report"
wait_for_lines follow.csv "$(wc -l < expected.csv)" || fail "the completed record did not come"
# The same rows as a report of the whole file, nothing twice and nothing cut
# (the new rows come batch by batch, so the order may differ).
diff <(sort follow.csv) <(sort expected.csv) > rows.diff || fail "rows differ: $(head -5 rows.diff)"

# The file removed, then a folder in its place: named once on standard error;
# when the file is back the day is written anew.
wait_for_text() {
    for _ in $(seq 200); do
        grep -q "$2" "$1" && return 0
        sleep 0.1
    done
    return 1
}
cp "$ADT" day.adt
lines=$(wc -l < follow.csv)
rm "$ADT"
wait_for_text follow.err "$ADT was removed; waiting for it" || fail "the removal was not named"
mkdir "$ADT"
sleep 1
rmdir "$ADT"
mv day.adt "$ADT"
wait_for_text follow.err "$ADT is back; the day is written anew" || fail "the file's return was not named"
[ "$(grep -c "was removed" follow.err)" -eq 1 ] || fail "the removal was named more than once: $(cat follow.err)"
wait_for_lines follow.csv $((lines + $(wc -l < expected.csv))) || fail "the day was not written anew"
diff <(tail -n "$(wc -l < expected.csv)" follow.csv | sort) <(sort expected.csv) > rows.diff ||
    fail "rows after the return differ: $(head -5 rows.diff)"

kill -INT "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGINT"

# Usage errors: a range, a format that is not row by row, many stations.
"$CLI" "${args[@]}" --to 2026-12-18 --follow > /dev/null 2>&1
[ $? -eq 2 ] || fail "--follow with --to is not a usage error"
"$CLI" report --home home --station "KTVX 101.5 Tallahassee" --date 2026-12-17 --format cbsi --follow > /dev/null 2>&1
[ $? -eq 2 ] || fail "--follow with cbsi is not a usage error"
"$CLI" report --home home --station all --date 2026-12-17 --format csv --follow > /dev/null 2>&1
[ $? -eq 2 ] || fail "--follow with every station is not a usage error"
echo "follow: ok"
