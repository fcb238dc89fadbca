#!/bin/bash
# Where the output goes when it is not a regular file, end to end: a FIFO or
# a device given with -o is written in place and stays what it was; standard
# output is written as it stands; a write that fails (a full device, a file
# size limit) fails the command with the target and the reason, and no
# success line. Audit files that are not regular files are refused at once.
#
#   tests/faults/output_targets.sh CLI
set -u
CLI=${1:?usage: output_targets.sh CLI}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
H=$WORK/home
failures=0 cases=0 failed_cases=0 case_failed=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); case_failed=1; }
end_case() { cases=$((cases + 1)); failed_cases=$((failed_cases + case_failed)); case_failed=0; }
"$CLI" demo --home "$H" --days 2 --end 2026-11-02 --records 300 > "$WORK/demo.out" || exit 2
ADT=$(find "$H/audit" -iname '110226S3.ADT' | head -1)
[ -n "$ADT" ] || { echo "no demo audit file"; exit 2; }
S=(--home "$H" --station "KPHX Phoenix")
DAY=(--date 2026-11-02)
RANGE=(--date 2026-11-01 --to 2026-11-02)
AFFIDAVIT=(affidavit --home "$H" --customer coke01 --date 2026-11-01 --to 2026-11-02)

# Each writer with TARGET standing for its output file: the name ends as the
# writer needs (affidavit: .csv or .pdf).
WRITERS=(
    "report|report ${S[*]@Q} ${DAY[*]} --format padded -o TARGET"
    "range|report ${S[*]@Q} ${RANGE[*]} --format csv -o TARGET"
    "workbook|report ${S[*]@Q} ${RANGE[*]} --format xlsx -o TARGET"
    "pdf|report ${S[*]@Q} ${DAY[*]} --format pdf -o TARGET"
    "dump|dump ${ADT@Q} -o TARGET"
    "affidavit|${AFFIDAVIT[*]@Q} -o TARGET.csv"
    "affidavit-pdf|${AFFIDAVIT[*]@Q} -o TARGET.pdf"
)
# Runs a writer's command with its target; exit status as the command's.
run_writer() { # COMMAND TARGET [redirections are the caller's]
    local command=${1//TARGET/$2}
    eval "timeout 120 \"\$CLI\" $command"
}
# Runs a command string under a file size limit of BLOCKS kB, standard output
# to OUTFILE; its standard error goes to $WORK/stderr from outside the limit.
limited_run() { # BLOCKS OUTFILE COMMAND
    (ulimit -f "$1"; eval "timeout 120 \"\$CLI\" $3" 2>&1 > "$2") | cat > "$WORK/stderr"
    return "${PIPESTATUS[0]}"
}
target_of() { # COMMAND TARGET: the file the command writes
    case $1 in *TARGET.csv) echo "$2.csv" ;; *TARGET.pdf) echo "$2.pdf" ;; *) echo "$2" ;; esac
}

# 1. A FIFO as the target: its reader gets the bytes a regular file gets, and
# it is still a FIFO afterwards (a workbook and a PDF carry their time of
# making, so only their first bytes are compared).
for writer in "${WRITERS[@]}"; do
    label=${writer%%|*} command=${writer#*|}
    run_writer "$command" "$WORK/regular-$label" > "$WORK/stdout" 2> "$WORK/stderr" ||
        fail "$label: a regular file: $(cat "$WORK/stderr")"
    fifo=$(target_of "$command" "$WORK/pipe")
    rm -f "$fifo" && mkfifo "$fifo"
    timeout 120 cat "$fifo" > "$WORK/from-fifo" &
    reader=$!
    run_writer "$command" "$WORK/pipe" > "$WORK/stdout" 2> "$WORK/stderr"
    rc=$?
    # A writer that renamed a file over the FIFO never opened it: end its reader.
    [ "$(stat -c %F "$fifo")" = fifo ] || { fail "$label: the FIFO became a $(stat -c %F "$fifo")"; kill $reader; }
    wait $reader
    [ $rc -eq 0 ] || fail "$label: to a FIFO: exit $rc: $(cat "$WORK/stderr")"
    regular=$(target_of "$command" "$WORK/regular-$label")
    case $label in
        workbook | pdf | affidavit-pdf) cmp -s -n 4 "$regular" "$WORK/from-fifo" ;;
        *) cmp -s "$regular" "$WORK/from-fifo" ;;
    esac || fail "$label: the FIFO's reader got other bytes ($(stat -c %s "$WORK/from-fifo") bytes)"
    [ -z "$(find "$WORK" -maxdepth 1 -name '*.tmp*')" ] || fail "$label: a temporary file was left"
    rm -f "$fifo"
    end_case
done

# The manifest of a run of many stations, written to a FIFO that stands in
# the output folder.
mkdir -p "$WORK/many" && mkfifo "$WORK/many/manifest.json"
timeout 120 cat "$WORK/many/manifest.json" > "$WORK/from-fifo" &
reader=$!
timeout 120 "$CLI" report --home "$H" --station all "${DAY[@]}" --format csv -o "$WORK/many" > "$WORK/stdout" 2> "$WORK/stderr"
rc=$?
[ "$(stat -c %F "$WORK/many/manifest.json")" = fifo ] || { fail "manifest: the FIFO was replaced"; kill $reader; }
wait $reader
[ $rc -eq 0 ] || fail "manifest: to a FIFO: exit $rc: $(cat "$WORK/stderr")"
grep -q '"kind"' "$WORK/from-fifo" || fail "manifest: the FIFO's reader got no manifest"
end_case

# 2. Device nodes of our own (root only): one that discards stays a device
# and the command succeeds; one that is always full fails the command with
# the device's name and the reason, and no success line.
if [ "$(id -u)" -eq 0 ] && mknod "$WORK/probe" c 1 3 2> /dev/null; then
    for writer in "${WRITERS[@]}"; do
        label=${writer%%|*} command=${writer#*|}
        for device in null full; do
            node=$(target_of "$command" "$WORK/$device")
            rm -f "$node"
            mknod "$node" c 1 $([ $device = null ] && echo 3 || echo 7)
            run_writer "$command" "$WORK/$device" > "$WORK/stdout" 2> "$WORK/stderr"
            rc=$?
            [ "$(stat -c %F "$node")" = "character special file" ] ||
                fail "$label: the $device device became a $(stat -c %F "$node")"
            if [ $device = null ]; then
                [ $rc -eq 0 ] || fail "$label: to a null device: exit $rc: $(cat "$WORK/stderr")"
            else
                [ $rc -eq 1 ] || fail "$label: to a full device: exit $rc, expected 1"
                grep -q "$node.*No space left on device" "$WORK/stderr" ||
                    fail "$label: to a full device: target and reason not named: $(cat "$WORK/stderr")"
                ! grep -q "written to" "$WORK/stderr" || fail "$label: to a full device: told as written"
            fi
            rm -f "$node"
        done
        end_case
    done
else
    echo "SKIP: device nodes need root"
fi

# 3. -o - writes standard output as it stands: into a file opened for
# appending the report is added after what was there, byte for byte.
for writer in "${WRITERS[@]}"; do
    label=${writer%%|*} command=${writer#*|}
    case $label in affidavit*) continue ;; esac # written to a named file only
    echo "before" > "$WORK/appended"
    run_writer "$command" - >> "$WORK/appended" 2> "$WORK/stderr" || fail "$label: -o -: $(cat "$WORK/stderr")"
    { echo "before"; cat "$(target_of "$command" "$WORK/regular-$label")"; } > "$WORK/expected"
    case $label in
        workbook | pdf) cmp -s -n 11 "$WORK/expected" "$WORK/appended" ;;
        *) cmp -s "$WORK/expected" "$WORK/appended" ;;
    esac || fail "$label: -o - did not append the report to standard output"
    ! grep -q "written to" "$WORK/stderr" || fail "$label: -o -: a success line on standard error"
    end_case
done

# 4. -o - into a file system that is full (a file size limit of 4 kB; SIGXFSZ
# is not left to kill the job): exit 1, standard output and the reason named
# (a workbook, made in a temporary file first, meets the limit there, and
# libxlsxwriter names the reason).
for writer in "${WRITERS[@]}"; do
    label=${writer%%|*} command=${writer#*|}
    case $label in affidavit*) continue ;; esac
    limited_run 4 "$WORK/limited" "${command//TARGET/-}"
    rc=$?
    [ $rc -eq 1 ] || fail "$label: -o - past the size limit: exit $rc, expected 1"
    grep -q "standard output" "$WORK/stderr" && grep -q "File too large" "$WORK/stderr" ||
        fail "$label: -o - past the size limit: not told: $(cat "$WORK/stderr")"
    end_case
done

# 5. Every command that writes to standard output fails when it cannot: a
# file size limit of 0, and a full device as standard output when root.
"$CLI" report "${S[@]}" "${DAY[@]}" --format csv -o "$WORK/batch" --station all > "$WORK/stdout" 2> "$WORK/stderr" ||
    fail "batch report for verify: $(cat "$WORK/stderr")"
READERS=(
    "find --home ${H@Q} --customer coke01 ${RANGE[*]}"
    "summary ${S[*]@Q} ${DAY[*]}"
    "zones"
    "verify ${WORK@Q}/batch/manifest.json"
    "templates ${H@Q}/vxAudit.afb"
    "dump ${ADT@Q}"
    "decode 'MUTE 5'"
    "report ${S[*]@Q} ${DAY[*]} --format tabbed -o -"
    "--help"
)
FULL=
if [ "$(id -u)" -eq 0 ] && mknod "$WORK/full-stdout" c 1 7 2> /dev/null; then FULL=$WORK/full-stdout; fi
for reader in "${READERS[@]}"; do
    eval "timeout 120 \"\$CLI\" $reader" > "$WORK/stdout" 2> "$WORK/stderr" ||
        fail "$reader: with room: $(cat "$WORK/stderr")"
    [ -s "$WORK/stdout" ] || fail "$reader: wrote nothing with room"
    limited_run 0 "$WORK/limited" "$reader"
    rc=$?
    [ $rc -eq 1 ] || fail "$reader: standard output past the size limit: exit $rc, expected 1"
    grep -q "standard output.*File too large" "$WORK/stderr" ||
        fail "$reader: standard output past the size limit: not told: $(cat "$WORK/stderr")"
    if [ -n "$FULL" ]; then
        eval "timeout 120 \"\$CLI\" $reader" > "$FULL" 2> "$WORK/stderr"
        rc=$?
        [ $rc -eq 1 ] || fail "$reader: standard output on a full device: exit $rc, expected 1"
        grep -q "standard output.*No space left on device" "$WORK/stderr" ||
            fail "$reader: standard output on a full device: not told: $(cat "$WORK/stderr")"
        [ "$(stat -c %F "$FULL")" = "character special file" ] || fail "$reader: the full device was replaced"
    fi
    ! grep -q "rows\? found in\|written to" "$WORK/stderr" || fail "$reader: a success line after a failed write"
    end_case
done

# 6. Readers refuse an audit file or template file that is a FIFO, at once.
mkfifo "$WORK/110226S3.ADT"
for reader in "dump" "templates"; do
    timeout 20 "$CLI" $reader "$WORK/110226S3.ADT" > "$WORK/stdout" 2> "$WORK/stderr"
    rc=$?
    [ $rc -eq 1 ] || fail "$reader of a FIFO: exit $rc, expected 1 (124: it waited)"
    grep -q "110226S3.ADT (a FIFO, not a regular file)" "$WORK/stderr" ||
        fail "$reader of a FIFO: not told what it is: $(cat "$WORK/stderr")"
    end_case
done

echo "$((cases - failed_cases)) passed, $failed_cases failed"
[ $failures -eq 0 ]
