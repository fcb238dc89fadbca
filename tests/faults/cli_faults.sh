#!/bin/bash
# Faults a nightly tallyvox-cli job meets, end to end: the disk fills while
# the report is written, the report folder cannot be written, the settings
# file is damaged. Each must give a message and the right exit status, and
# leave the old files whole.
#
#   tests/faults/cli_faults.sh CLI
set -u
CLI=${1:?usage: cli_faults.sh CLI}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
H=$WORK/home
failures=0 cases=0 failed_cases=0 case_failed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); case_failed=1; }
end_case() { cases=$((cases + 1)); failed_cases=$((failed_cases + case_failed)); case_failed=0; }
REPORT=(report --home "$H" --station "KPHX Phoenix" --date 2026-11-01 --format padded)
"$CLI" demo --home "$H" --days 1 --end 2026-11-01 --records 2000 > /dev/null || exit 2
"$CLI" "${REPORT[@]}" -o "$WORK/good.RPT" > /dev/null 2>&1 || exit 2

# Disk full: files may not grow past 4 kB (SIGXFSZ ignored, so write() fails
# with EFBIG as on a full disk).
echo "the old report" > "$WORK/out.RPT"
(trap '' XFSZ; ulimit -f 4; exec "$CLI" "${REPORT[@]}" -o "$WORK/out.RPT") > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ $rc -eq 1 ] || fail "disk full: exit $rc, expected 1"
grep -q "out.RPT" "$WORK/stderr" || fail "disk full: no message naming the file: $(cat "$WORK/stderr")"
[ "$(cat "$WORK/out.RPT")" = "the old report" ] || fail "disk full: the old report changed"
[ -z "$(find "$WORK" -maxdepth 1 -name '*.tmp*')" ] || fail "disk full: a temporary file was left"

end_case

# A report folder that cannot be written: a file stands where it should be
# (a folder mode would not stop root).
echo "a file" > "$WORK/reports"
"$CLI" "${REPORT[@]}" -o "$WORK/reports/out.RPT" > /dev/null 2> "$WORK/stderr"
rc=$?
[ $rc -eq 1 ] || fail "report folder: exit $rc, expected 1"
grep -q "reports/out.RPT" "$WORK/stderr" || fail "report folder: no message naming the file: $(cat "$WORK/stderr")"
[ "$(cat "$WORK/reports")" = "a file" ] || fail "report folder: the file in its place changed"

end_case

# A damaged settings file (garbage after the good lines): the job goes on with
# what is valid, says so once, and keeps the damaged file aside.
printf '\0\0\0\1garbage\r\n[Stations]\r\nCount=0\r\n' >> "$H/Tallyvox.ini"
cp "$H/Tallyvox.ini" "$WORK/damaged.ini"
"$CLI" "${REPORT[@]}" -o "$WORK/after.RPT" > /dev/null 2> "$WORK/stderr"
rc=$?
[ $rc -eq 0 ] || fail "damaged settings: exit $rc, expected 0: $(cat "$WORK/stderr")"
grep -q "^tallyvox-cli: The settings file $H/Tallyvox.ini was damaged (line [0-9]* holds bytes that are not text)" \
    "$WORK/stderr" || fail "damaged settings: not told: $(cat "$WORK/stderr")"
cmp -s "$WORK/damaged.ini" "$H/Tallyvox.ini.damaged" || fail "damaged settings: not kept aside whole"
cmp -s "$WORK/good.RPT" "$WORK/after.RPT" || fail "damaged settings: the report differs"
"$CLI" "${REPORT[@]}" -o "$WORK/after.RPT" > /dev/null 2> "$WORK/stderr"
! grep -q "damaged" "$WORK/stderr" || fail "damaged settings: told again: $(cat "$WORK/stderr")"

end_case

echo "$((cases - failed_cases)) passed, $failed_cases failed"
[ $failures -eq 0 ]
