#!/bin/bash
# Damaged audit files, end to end. 300 bytes overwritten in the middle of a
# day's file are named, with the same sentence, on standard error of every
# command that reads the day, in the manifest's entry of that file and as a
# note line in the affidavit; the other stations' days say nothing. A file
# that ends inside its last record's description shows that record with the
# text read and names it; report --follow shows it only once it is whole.
# Usage: damage.sh CLI WORKDIR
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

"$CLI" demo --home home --days 2 --end 2026-12-18 --records 400 > demo.out 2>&1 || fail "demo folder: $(cat demo.out)"
ST="KTVX 101.5 Tallahassee"
ADT=home/audit/KTVX/121826S7.ADT
[ -f "$ADT" ] || fail "no $ADT"

# ---- 300 bytes overwritten in the middle of the 18th ----
size=$(stat -c %s "$ADT")
printf 'A%.0s' $(seq 300) | dd of="$ADT" bs=1 seek=$((size / 2)) conv=notrunc status=none || fail "overwrite"

"$CLI" report --home home --station "$ST" --date 2026-12-18 --format csv -o report.csv > report.out 2> report.err ||
    fail "report: $(cat report.err)"
sentence_re='is damaged near record ([0-9]+) \(after ([0-2][0-9]:[0-5][0-9]:[0-5][0-9])\); records there may be missing or wrong\.'
[[ "$(cat report.err)" =~ $sentence_re ]] || fail "report does not name the damage: $(cat report.err)"
RECORD=${BASH_REMATCH[1]}
AFTER=${BASH_REMATCH[2]}
TAIL="is damaged near record $RECORD (after $AFTER); records there may be missing or wrong."
grep -qE "^tallyvox-cli: The audit file .*121826S7.ADT is damaged near record $RECORD " report.err ||
    fail "report sentence: $(cat report.err)"
# The loader's own finding is the record named or one after it.
"$CLI" dump "$ADT" -o dump.txt > dump.out 2> dump.err
[[ "$(cat dump.err)" =~ Bad\ record\ ([0-9]+)\ at\ field ]] || fail "dump: $(cat dump.err)"
[ "${BASH_REMATCH[1]}" -ge "$RECORD" ] || fail "dump names record ${BASH_REMATCH[1]}, the report $RECORD"

# Runs a command that reads the day (exit 0, or 1 for nothing found) and
# checks that it names the damaged day, and only that day.
names_the_damage() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY "$CLI" "$@" > "$name.out" 2> "$name.err"
    local rc=$?
    [ "$rc" -eq 0 ] || [ "$rc" -eq 1 ] || fail "$name: exit $rc: $(cat "$name.err")"
    grep -qF "$TAIL" "$name.err" || fail "$name does not name the damage: $(cat "$name.err")"
    [ "$(grep -c 'is damaged near record' "$name.err")" -eq 1 ] || fail "$name names other damage: $(cat "$name.err")"
}
range=(--date 2026-12-17 --to 2026-12-18)
names_the_damage report-range report --home home --station "$ST" "${range[@]}" --format csv -o range.csv
names_the_damage report-workbook report --home home --station "$ST" "${range[@]}" --format xlsx -o range.xlsx
names_the_damage report-pdf report --home home --station "$ST" --date 2026-12-18 --format pdf -o day.pdf
names_the_damage find find --home home --customer COKE01 --date 2026-12-18
names_the_damage summary summary --home home --station "$ST" --date 2026-12-18
names_the_damage summary-range summary --home home --station "$ST" "${range[@]}" --format json
names_the_damage affidavit-csv affidavit --home home --customer COKE01 "${range[@]}" -o aff.csv
names_the_damage affidavit-pdf affidavit --home home --customer COKE01 "${range[@]}" -o aff.pdf
names_the_damage batch report --home home --station all --date 2026-12-18 --format csv -o batch
names_the_damage batch-range report --home home --station all "${range[@]}" --format csv -o batch-range
grep -qF "tallyvox-cli: The audit file for 12/18/2026 $TAIL" report-range.err || fail "range sentence"
grep -qF "tallyvox-cli: The audit file of $ST for 12/18/2026 $TAIL" find.err || fail "find sentence"
grep -qF "tallyvox-cli: $ST: The audit file " batch.err || fail "batch names the station"

# The manifest's entry of the damaged file, and of no other file.
for batch in batch batch-range; do
    manifest=$batch/manifest.json
    [ "$(grep -c '"damage"' "$manifest")" -eq 1 ] || fail "$manifest: $(grep '"damage"' "$manifest")"
    grep -B6 '"damage"' "$manifest" | grep -q '121826S7.ADT"' || fail "$manifest: the damage is not in the file's entry"
    grep -F '"damage"' "$manifest" | grep -qF "$TAIL" || fail "$manifest: $(grep '"damage"' "$manifest")"
done

# The affidavit's note line: CSV and PDF.
note="\"$ST\",\"2026-12-18\",\"Eastern Standard Time\",\"\",\"\",\"The audit file of $ST for 12/18/2026 $TAIL\",\"\",\"\",\"\",\"\",\"\""
grep -qF "$note" aff.csv || fail "affidavit csv has no note line: $(grep -F 'damaged' aff.csv)"
[ "$(grep -c 'is damaged' aff.csv)" -eq 1 ] || fail "affidavit csv notes"
if command -v pdftotext > /dev/null 2>&1; then
    pdftotext aff.pdf aff.txt || fail "pdftotext"
    tr '\n' ' ' < aff.txt | tr -s ' ' | grep -qF "for 12/18/2026 $TAIL" || fail "affidavit pdf has no note line"
fi

# A sound day says nothing.
"$CLI" report --home home --station "2TVX Sydney" --date 2026-12-18 --format csv -o sound.csv > sound.out 2> sound.err ||
    fail "sound day: $(cat sound.err)"
! grep -q 'audit file' sound.err || fail "sound day: $(cat sound.err)"

# ---- a record cut inside its description ----
ADT17=home/audit/KTVX/121726S7.ADT
"$CLI" report --home home --station "$ST" --date 2026-12-17 --format csv -o - > whole17.csv 2> whole17.err ||
    fail "report of the 17th"
# FillCart at 06:07:00 EST (11:07:00 UTC), status ok; cart CUTCART, customer
# CUST01, then the description cut after 12 bytes.
t=$(date -u -d "2026-12-17 11:07:00" +%s)
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
head="$(le32 "$t")\\x06\\x00$(le32 "$t")$(le32 3000)\\x01\\x00\\x00"
printf "${head}CUTCART\\xffCUST01\\xffHalf a descr" >> "$ADT17"
"$CLI" report --home home --station "$ST" --date 2026-12-17 --format csv -o - > cut17.csv 2> cut17.err ||
    fail "report of the cut day: $(cat cut17.err)"
grep -qE "^tallyvox-cli: The audit file .*121726S7.ADT ends inside a record; its last record \(06:07:00\) has a shortened text\.$" cut17.err ||
    fail "cut day sentence: $(cat cut17.err)"
grep -qF '"06:07:00","06:07:00","FillCart","","","CUTCART","Half a descr","00:30.00","","CUST01","----","ok"' cut17.csv || fail "the cut record's row: $(grep CUTCART cut17.csv)"
[ $(($(wc -l < cut17.csv) - $(wc -l < whole17.csv))) -eq 1 ] || fail "the cut day has not one row more"

# report --follow: the cut record waits until it is whole, then shows once.
"$CLI" report --home home --station "$ST" --date 2026-12-17 --format csv --follow > follow.csv 2> follow.err &
pid=$!
for _ in $(seq 200); do
    [ "$(wc -l < follow.csv)" -ge "$(wc -l < whole17.csv)" ] && break
    sleep 0.1
done
cmp -s follow.csv whole17.csv || fail "follow shows the cut record: $(diff follow.csv whole17.csv | head -3)"
printf 'iption\xff\xff\xffXS1\xff' >> "$ADT17"
for _ in $(seq 200); do
    grep -q CUTCART follow.csv && break
    sleep 0.1
done
kill -INT "$pid"
wait "$pid"
pid=
[ "$(grep -c CUTCART follow.csv)" -eq 1 ] || fail "follow: $(grep CUTCART follow.csv)"
grep -qF '"CUTCART","Half a description","00:30.00","","CUST01"' follow.csv || fail "follow: $(grep CUTCART follow.csv)"
echo "damage: ok"
