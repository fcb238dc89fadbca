#!/bin/bash
# verify on hostile manifests, end to end: a 200 MB manifest (a hundred
# million zeros) is refused by its size in little memory; a manifest naming
# an audit file outside its folder is refused; one written with absolute
# audit file paths is read, and tells only sizes, times and SHA-256.
#
#   tests/faults/manifest_faults.sh CLI
set -u
CLI=${1:?usage: manifest_faults.sh CLI}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The peak memory of the run is measured; where the build has no sanitizer
# (which maps terabytes of shadow memory) the address space is limited too,
# so a reading that grew with the file could not pass.
SANITIZED=0
ldd "$CLI" 2>/dev/null | grep -q 'lib[at]san' && SANITIZED=1
peak_kb() { # command... ; prints the exit status and the peak resident kB
    (
        [ $SANITIZED -eq 1 ] || ulimit -v 1000000
        exec /usr/bin/time -f '%x %M' -o "$WORK/time" "$@"
    ) > "$WORK/stdout" 2> "$WORK/stderr"
    tail -1 "$WORK/time"
}

{ printf '['; yes 0 | tr '\n' ',' | head -c 199999998; printf '0]'; } > "$WORK/large.json"
read -r rc kb < <(peak_kb "$CLI" verify "$WORK/large.json")
[ "$rc" = 1 ] || fail "200 MB manifest: exit $rc, expected 1: $(cat "$WORK/stderr")"
grep -q "^tallyvox-cli: $WORK/large.json: larger than 64 MB" "$WORK/stderr" ||
    fail "200 MB manifest: not refused by its size: $(cat "$WORK/stderr")"
[ "${kb:-999999}" -lt 102400 ] || fail "200 MB manifest: peak memory ${kb} kB"
rm -f "$WORK/large.json"

# A run with audit files beside its reports, then its manifest turned to
# relative paths that stay in the folder, and to one that leaves it.
H=$WORK/home
"$CLI" demo --home "$H" --days 1 --end 2026-11-01 --records 50 > /dev/null || exit 2
"$CLI" report --home "$H" --station all --date 2026-11-01 --format csv -o "$H/out" > /dev/null 2>&1 || exit 2
M=$H/out/manifest.json
grep -q '"auditFilePaths": "absolute"' "$M" || fail "absolute paths: not recorded"
"$CLI" verify "$M" > "$WORK/stdout" 2> "$WORK/stderr" || fail "absolute paths: verify failed: $(cat "$WORK/stderr")"
grep -q "3 audit files checked: all unchanged" "$WORK/stdout" || fail "absolute paths: $(cat "$WORK/stdout")"

sed -e "s|\"$H/audit/|\"../audit/|" -e 's|"auditFilePaths": "absolute"|"auditFilePaths": "relative"|' "$M" > "$H/out/climbs.json"
"$CLI" verify "$H/out/climbs.json" > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ $rc -eq 1 ] || fail "a path out of the folder: exit $rc, expected 1"
grep -q "climbs.json: an audit file outside the manifest's folder: ../audit/" "$WORK/stderr" ||
    fail "a path out of the folder: not refused: $(cat "$WORK/stderr")"
[ ! -s "$WORK/stdout" ] || fail "a path out of the folder: something was checked: $(cat "$WORK/stdout")"

mkdir -p "$H/out/audit" && cp -rp "$H/audit/." "$H/out/audit/"
sed -e "s|\"$H/audit/|\"audit/|" -e 's|"auditFilePaths": "absolute"|"auditFilePaths": "relative"|' "$M" > "$H/out/inside.json"
"$CLI" verify "$H/out/inside.json" > "$WORK/stdout" 2> "$WORK/stderr" ||
    fail "relative paths: verify failed: $(cat "$WORK/stdout" "$WORK/stderr")"
grep -q "3 audit files checked: all unchanged" "$WORK/stdout" || fail "relative paths: $(cat "$WORK/stdout")"

[ $failures -eq 0 ] && echo "manifest faults: all passed"
[ $failures -eq 0 ]
