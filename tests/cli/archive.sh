#!/bin/bash
# tallyvox-cli archive end to end, on the archive LOCATION given (an SQLite
# file path, or $TALLYVOX_TEST_PG_URI under tests/archive/postgres_cluster.sh):
# ingest a demo folder (a second run stores nothing); find, summary,
# affidavit and report from the archive equal those from the files, and
# still do once the files are deleted; verify names the gone files; the
# settings' [Archive] Location serves when --archive is not given; a
# password never shows.
set -u
CLI=$1 WORK=$2 LOCATION=${3:-}
[ "$LOCATION" = pg ] && LOCATION=$TALLYVOX_TEST_PG_URI
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
[ -n "$LOCATION" ] || LOCATION=$WORK/archive.sqlite
HOME_DIR=$WORK/home
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
KTVX="KTVX 101.5 Tallahassee"

"$CLI" demo --home "$HOME_DIR" --days 3 --end 2019-11-03 --records 200 > /dev/null || exit 1
"$CLI" archive --home "$HOME_DIR" --archive "$LOCATION" --station all > first.txt 2>&1 || fail "first ingest: $(cat first.txt)"
grep -q "^Archive: 9 new, 0 changed, 0 unchanged, 0 refused; 1800 rows\.$" first.txt || fail "first ingest: $(cat first.txt)"
"$CLI" archive --home "$HOME_DIR" --archive "$LOCATION" --station all > second.txt 2>&1 || fail "second ingest"
grep -q "^Archive: 0 new, 0 changed, 9 unchanged, 0 refused; 0 rows\.$" second.txt || fail "second ingest: $(cat second.txt)"

# The outputs, from the files (no archive) and from the archive.
outputs() { # tag archive-option...
    local tag=$1
    shift
    "$CLI" find --home "$HOME_DIR" "$@" --cart '3###' --date 2019-11-01 --to 2019-11-03 --format csv > "find.$tag" 2>/dev/null
    "$CLI" summary --home "$HOME_DIR" "$@" --station "$KTVX" --date 2019-11-01 --to 2019-11-03 --format json > "summary.$tag" 2>/dev/null
    "$CLI" affidavit --home "$HOME_DIR" "$@" --customer COKE01 --date 2019-11-01 --to 2019-11-03 -o "$WORK/affidavit.$tag.csv" 2>/dev/null
    for format in padded tabbed csv cbsi selector; do
        "$CLI" report --home "$HOME_DIR" "$@" --station "$KTVX" --date 2019-11-03 --format $format --header -o "report-$format.$tag" 2>/dev/null
    done
    "$CLI" report --home "$HOME_DIR" "$@" --station "$KTVX" --date 2019-11-01 --to 2019-11-03 --format tabbed -o "range.$tag" 2>/dev/null
}
same() { # tag-a tag-b
    for f in find summary affidavit report-padded report-tabbed report-csv report-cbsi report-selector range; do
        local a=$f.$1 b=$f.$2
        [ "$f" = affidavit ] && a=affidavit.$1.csv && b=affidavit.$2.csv
        [ -s "$a" ] || fail "$a is empty"
        cmp -s "$a" "$b" || fail "$b differs from $a"
    done
}
outputs files
outputs archive --archive "$LOCATION"
same files archive

rm "$HOME_DIR"/audit/*/*.ADT
outputs gone --archive "$LOCATION"
same files gone
"$CLI" report --home "$HOME_DIR" --station "$KTVX" --date 2019-11-03 -o x.RPT > /dev/null 2>&1 && fail "a report without the archive found a deleted file"

"$CLI" archive verify --home "$HOME_DIR" --archive "$LOCATION" > verify.txt 2>&1 || fail "verify: $(cat verify.txt)"
grep -q "^Verified 9 archived days: 9 intact, 0 corrupt; files 0 unchanged, 0 changed, 9 gone\.$" verify.txt || fail "verify: $(cat verify.txt)"

# The settings' archive serves when no --archive is given.
printf '\n[Archive]\nLocation=%s\n' "$LOCATION" >> "$HOME_DIR/Tallyvox.ini"
outputs settings
same files settings

# A password in a location is never shown.
"$CLI" archive --home "$HOME_DIR" --archive 'postgresql://tv:s3cr3tpw@127.0.0.1:1/none?connect_timeout=2' --station all > pw.txt 2>&1
[ $? -eq 1 ] || fail "an unreachable server is not a failure"
grep -q s3cr3tpw pw.txt && fail "the password shows: $(cat pw.txt)"
grep -q 'tv:\*\*\*@' pw.txt || fail "the location is not named: $(cat pw.txt)"
"$CLI" find --home "$HOME_DIR" --archive "$WORK/none.sqlite" --cart 3### --date 2019-11-03 > none.txt 2>&1
[ $? -eq 1 ] && grep -q "no archive at" none.txt || fail "a missing archive file: $(cat none.txt)"
[ -e "$WORK/none.sqlite" ] && fail "a query made an archive"

[ "$failures" -eq 0 ] && echo "archive: from the archive as from the files" || exit 1
