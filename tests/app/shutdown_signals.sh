#!/bin/bash
# The program ended by SIGTERM, SIGINT and SIGHUP (a logout, `systemctl stop`,
# Ctrl+C): it closes as its main window's close does, with exit status 0, the
# window placement saved and the event log ending in "Application closing.".
# Usage: shutdown_signals.sh PROGRAM CLI WORKDIR   (run with QT_QPA_PLATFORM=offscreen)
set -u
# Job control, so that the program started in the background does not
# inherit SIGINT ignored, as a script's background commands otherwise do.
set -m
PROGRAM=$1
CLI=$2
WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
pid=
fail() {
    echo "FAIL: $*" >&2
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    exit 1
}
wait_for_text() {
    for _ in $(seq 300); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

for signal in TERM INT HUP; do
    home=$WORK/$signal
    "$CLI" demo --home "$home" --days 1 --end 2026-12-17 --records 10 > /dev/null || fail "demo folder"
    log=$home/Tallyvox_EventLog.txt
    grep -q "^FormState=" "$home/Tallyvox.ini" && fail "the demo folder already holds a placement"
    "$PROGRAM" --home "$home" > "$WORK/$signal.out" 2>&1 &
    pid=$!
    wait_for_text "$log" "Compiler: " || fail "SIG$signal: the program did not start"
    kill -"$signal" "$pid"
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "SIG$signal: the program is still running"
    wait "$pid"
    rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "SIG$signal: exit status $rc: $(cat "$WORK/$signal.out")"
    # The writer's own up-time line comes last.
    tail -n 2 "$log" | head -n 1 | grep -q "\[Tallyvox\] Application closing\. User: " ||
        fail "SIG$signal: the log ends with $(tail -n 2 "$log")"
    grep -q "Closing on SIG$signal\." "$log" || fail "SIG$signal: the signal is not in the log"
    grep -q "^FormState=wsNormal" "$home/Tallyvox.ini" || fail "SIG$signal: the placement was not saved"
done
# Started with SIGHUP ignored (nohup): a hangup leaves it running.
home=$WORK/nohup
"$CLI" demo --home "$home" --days 1 --end 2026-12-17 --records 10 > /dev/null || fail "demo folder"
(trap '' HUP; exec "$PROGRAM" --home "$home" > "$WORK/nohup.out" 2>&1) &
pid=$!
wait_for_text "$home/Tallyvox_EventLog.txt" "Compiler: " || fail "nohup: the program did not start"
kill -HUP "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "nohup: SIGHUP ended the program"
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || fail "nohup: exit status $rc after SIGTERM"
echo "shutdown signals: ok"
