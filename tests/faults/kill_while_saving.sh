#!/bin/bash
# Kills tallyvox-cli with SIGKILL at random moments while it saves, and checks
# that every file it writes is then whole: a report file (two formats taking
# turns over one target, so old and new differ) and a program folder rewritten
# by `demo` (settings file, template file, audit files).
#
#   tests/faults/kill_while_saving.sh CLI [KILLS]      (KILLS defaults to 200)
#
# Prints its figures; exits 1 when a file was found torn.
set -u
CLI=${1:?usage: kill_while_saving.sh CLI [KILLS]}
KILLS=${2:-200}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

HOME_DIR=$WORK/home
DEMO_ARGS=(--days 2 --end 2026-11-02 --records 3000)
REPORT_ARGS=(--station "KPHX Phoenix" --date 2026-11-01 --to 2026-11-02)
"$CLI" demo --home "$HOME_DIR" "${DEMO_ARGS[@]}" > /dev/null || exit 2
# How long a whole run takes, so the kills fall anywhere in it. A demo run
# over a folder that has one keeps the order of its settings file.
ms_of() { local s=$(date +%s%N); "$@" > /dev/null 2>&1; echo $((($(date +%s%N) - s) / 1000000)); }
DEMO_MS=$(ms_of "$CLI" demo --home "$HOME_DIR" "${DEMO_ARGS[@]}")
REPORT_MS=$(ms_of "$CLI" report --home "$HOME_DIR" "${REPORT_ARGS[@]}" --format padded -o "$WORK/out.RPT")

# The files as a finished run leaves them. Station GUIDs are new on every
# demo run, so the settings file is compared with its GUIDs masked; and as
# demo saves its sections one after another (each save whole), a kill between
# two saves may leave them in another order: each line is compared under its
# section, in sorted order.
settings_lines() { sed 's/{[0-9A-Fa-f-]*}/{GUID}/g; s/\r$//' "$1" | awk '/^\[/ { s = $0 } NF { print s "\t" $0 }' | sort; }
masked() { settings_lines "$1" | sha1sum | cut -c1-40; }
"$CLI" report --home "$HOME_DIR" "${REPORT_ARGS[@]}" --format padded -o "$WORK/padded.ref" > /dev/null 2>&1 || exit 2
"$CLI" report --home "$HOME_DIR" "${REPORT_ARGS[@]}" --format csv -o "$WORK/csv.ref" > /dev/null 2>&1 || exit 2
REF_PADDED=$(sha1sum < "$WORK/padded.ref" | cut -c1-40)
REF_CSV=$(sha1sum < "$WORK/csv.ref" | cut -c1-40)
REF_SETTINGS=$(masked "$HOME_DIR/Tallyvox.ini")
settings_lines "$HOME_DIR/Tallyvox.ini" > "$WORK/settings.ref"
(cd "$HOME_DIR" && find . -type f ! -name Tallyvox.ini -exec sha1sum {} + | sort -k2) > "$WORK/demo.ref"

torn=0 killed=0 finished=0 leftovers=0
for ((i = 1; i <= KILLS; i++)); do
    if ((i % 2)); then
        format=$([ $((i % 4)) = 1 ] && echo padded || echo csv)
        "$CLI" report --home "$HOME_DIR" "${REPORT_ARGS[@]}" --format $format -o "$WORK/out.RPT" > /dev/null 2>&1 &
        span=$REPORT_MS
    else
        "$CLI" demo --home "$HOME_DIR" "${DEMO_ARGS[@]}" > /dev/null 2>&1 &
        span=$DEMO_MS
    fi
    pid=$!
    sleep "$(awk -v r=$RANDOM -v s=$span 'BEGIN { printf "%.3f", r / 32768 * s / 1000 }')"
    if kill -9 $pid 2> /dev/null; then killed=$((killed + 1)); else finished=$((finished + 1)); fi
    wait $pid 2> /dev/null

    sum=$(sha1sum < "$WORK/out.RPT" | cut -c1-40)
    if [ "$sum" != "$REF_PADDED" ] && [ "$sum" != "$REF_CSV" ]; then
        echo "kill $i: report file torn ($(stat -c %s "$WORK/out.RPT") bytes)"
        torn=$((torn + 1))
    fi
    if [ "$(masked "$HOME_DIR/Tallyvox.ini")" != "$REF_SETTINGS" ]; then
        echo "kill $i: settings file torn:"
        settings_lines "$HOME_DIR/Tallyvox.ini" | diff - "$WORK/settings.ref" | head -5
        torn=$((torn + 1))
    fi
    if ! (cd "$HOME_DIR" && find . -type f ! -name Tallyvox.ini ! -name '*.tmp*' ! -name '*.lock' -exec sha1sum {} + |
          sort -k2) | cmp -s - "$WORK/demo.ref"; then
        echo "kill $i: a template or audit file torn"
        torn=$((torn + 1))
    fi
    # Temporary files a killed save left beside its target.
    left=$(find "$WORK" -name '*.tmp*' | wc -l)
    leftovers=$((leftovers + left))
    find "$WORK" -name '*.tmp*' -delete
done

echo "kills: $KILLS (killed while running: $killed, finished first: $finished)"
echo "run lengths: report ${REPORT_MS} ms, demo ${DEMO_MS} ms"
echo "torn files: $torn"
echo "temporary files left by killed saves (removed after each kill): $leftovers"
[ $torn -eq 0 ]
