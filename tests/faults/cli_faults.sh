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

# A damaged settings file (garbage among the good lines): the job goes on
# with every sound line, says so each time, and leaves the file as it is.
printf '\0\0\0\1garbage\r\n[Stations]\r\nCount=0\r\n' >> "$H/Tallyvox.ini"
cp "$H/Tallyvox.ini" "$WORK/damaged.ini"
"$CLI" "${REPORT[@]}" -o "$WORK/after.RPT" > /dev/null 2> "$WORK/stderr"
rc=$?
[ $rc -eq 0 ] || fail "damaged settings: exit $rc, expected 0: $(cat "$WORK/stderr")"
grep -q "^tallyvox-cli: The settings file $H/Tallyvox.ini is damaged (line [0-9]* holds bytes that are not text).*the file is left as it is.$" \
    "$WORK/stderr" || fail "damaged settings: not told: $(cat "$WORK/stderr")"
cmp -s "$WORK/damaged.ini" "$H/Tallyvox.ini" || fail "damaged settings: a report changed the file"
[ -z "$(find "$H" -maxdepth 1 -name 'Tallyvox.ini.*')" ] || fail "damaged settings: a report made a copy"
cmp -s "$WORK/good.RPT" "$WORK/after.RPT" || fail "damaged settings: the report differs"

end_case

# Two damages, one after the other, with commands that only read in between:
# every station stays readable and the file stays byte for byte.
D=$WORK/two
KTVX="KTVX 101.5 Tallahassee"
"$CLI" demo --home "$D" --days 1 --end 2026-11-01 --records 200 > /dev/null || exit 2
sed -i 's/^\[Stations\]\r$/&\nStnName_02=K\x00TVX\r/' "$D/Tallyvox.ini"
grep -qa "^StnName_02=K.TVX" "$D/Tallyvox.ini" || fail "two damages: the first damage was not written"
cp "$D/Tallyvox.ini" "$WORK/first.ini"
"$CLI" summary --home "$D" --station "$KTVX" --date 2026-11-01 > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ $rc -eq 0 ] || fail "two damages: summary exit $rc: $(cat "$WORK/stderr")"
cmp -s "$WORK/first.ini" "$D/Tallyvox.ini" || fail "two damages: summary changed the file"
printf 'StnName_01=KP\0HX\r\n' >> "$D/Tallyvox.ini"
cp "$D/Tallyvox.ini" "$WORK/second.ini"
for cmd in "summary --date 2026-11-01" "report --date 2026-11-01 -o $WORK/two.RPT" "find --cart 0001 --date 2026-11-01"; do
    # shellcheck disable=SC2086
    "$CLI" $cmd --home "$D" --station "$KTVX" > "$WORK/stdout" 2> "$WORK/stderr"
    rc=$?
    [ $rc -le 1 ] || fail "two damages: ${cmd%% *} exit $rc: $(cat "$WORK/stderr")"
    ! grep -q "not found" "$WORK/stderr" || fail "two damages: ${cmd%% *} lost KTVX: $(cat "$WORK/stderr")"
    [ "$(grep -c "is damaged (line" "$WORK/stderr")" -eq 1 ] || fail "two damages: ${cmd%% *} not told once: $(cat "$WORK/stderr")"
    cmp -s "$WORK/second.ini" "$D/Tallyvox.ini" || fail "two damages: ${cmd%% *} changed the file"
done
# A run of every station names the damage once for the run, not per station.
"$CLI" report --home "$D" --station all --date 2026-11-01 -o "$WORK/allrun" > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ $rc -le 1 ] || fail "two damages: run of every station exit $rc: $(cat "$WORK/stderr")"
[ "$(grep -c "is damaged (line" "$WORK/stderr")" -eq 1 ] ||
    fail "two damages: run of every station not told once: $(cat "$WORK/stderr")"
cmp -s "$WORK/second.ini" "$D/Tallyvox.ini" || fail "two damages: a run of every station changed the file"
"$CLI" summary --home "$D" --station "KPHX Phoenix" --date 2026-11-01 > /dev/null 2> "$WORK/stderr" ||
    fail "two damages: KPHX lost: $(cat "$WORK/stderr")"
[ -z "$(find "$D" -maxdepth 1 -name 'Tallyvox.ini.*')" ] || fail "two damages: a read-only command made a copy"

end_case

# A command that writes the settings keeps each damaged original under a name
# of its own, never over an earlier copy, and says where.
"$CLI" demo --home "$D" --days 1 --end 2026-11-01 --records 200 > /dev/null 2> "$WORK/stderr"
first_copy=$(sed -n 's/^tallyvox-cli: The settings file .* was damaged (.* the damaged file is kept as \(.*\)\.$/\1/p' "$WORK/stderr")
[ -n "$first_copy" ] && cmp -s "$first_copy" "$WORK/second.ini" ||
    fail "demo on a damaged file: not kept or not told: $(cat "$WORK/stderr")"
printf 'StnName_00=2T\0VX\r\n' >> "$D/Tallyvox.ini"
cp "$D/Tallyvox.ini" "$WORK/third.ini"
"$CLI" demo --home "$D" --days 1 --end 2026-11-01 --records 200 > /dev/null 2> "$WORK/stderr"
second_copy=$(sed -n 's/^tallyvox-cli: .* the damaged file is kept as \(.*\)\.$/\1/p' "$WORK/stderr")
[ -n "$second_copy" ] && [ "$second_copy" != "$first_copy" ] && cmp -s "$second_copy" "$WORK/third.ini" ||
    fail "second damage: not kept under a new name: $(cat "$WORK/stderr")"
cmp -s "$first_copy" "$WORK/second.ini" || fail "second damage: the first copy changed"
[ "$(find "$D" -maxdepth 1 -name 'Tallyvox.ini.damaged-*' | wc -l)" -eq 2 ] || fail "second damage: not two copies"

end_case

# A UTF-16 settings file (with its byte-order mark) is read as text and left
# as it is; so is one whose cart category count names far more than it holds.
U=$WORK/utf16
"$CLI" demo --home "$U" --days 1 --end 2026-11-01 --records 2000 > /dev/null || exit 2
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$U/Tallyvox.ini"; } > "$WORK/utf16.ini"
cp "$WORK/utf16.ini" "$U/Tallyvox.ini"
"$CLI" report --home "$U" --station "KPHX Phoenix" --date 2026-11-01 --format padded -o "$WORK/utf16.RPT" \
    > /dev/null 2> "$WORK/stderr" || fail "UTF-16 settings: report failed: $(cat "$WORK/stderr")"
cmp -s "$WORK/good.RPT" "$WORK/utf16.RPT" || fail "UTF-16 settings: the report differs"
! grep -q "damaged" "$WORK/stderr" || fail "UTF-16 settings: told of damage: $(cat "$WORK/stderr")"
cmp -s "$WORK/utf16.ini" "$U/Tallyvox.ini" || fail "UTF-16 settings: the file changed"

C=$WORK/count
"$CLI" demo --home "$C" --days 1 --end 2026-11-01 --records 200 > /dev/null || exit 2
sed -i '/^\[Cart Masks\]\r$/,/^Count=/s/^Count=[0-9]*/Count=100000000/' "$C/Tallyvox.ini"
grep -q "^Count=100000000" "$C/Tallyvox.ini" || fail "wild count: not written"
"$CLI" summary --home "$C" --station "$KTVX" --date 2026-11-01 --format json > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ $rc -eq 0 ] || fail "wild count: summary exit $rc: $(cat "$WORK/stderr")"
[ "$(grep -c "\[Cart Masks\] Count=100000000 names more cart categories than the file holds; the 4 there are read" \
    "$WORK/stderr")" -eq 1 ] || fail "wild count: not named once: $(cat "$WORK/stderr")"

end_case

echo "$((cases - failed_cases)) passed, $failed_cases failed"
[ $failures -eq 0 ]
