#!/usr/bin/python3
"""Days without audit data in a range, as every command names them; days a
century apart; ranges over ten years; progress on a terminal only.

A demo folder of 11/01/2019 to 11/04/2019 with KTVX's file of 11/02 deleted:
report --to (a file and a workbook), find, affidavit (CSV and PDF), summary
and a run of every station name the day on standard error, and the affidavit,
the workbook and the manifest name it too; exit status 0 while anything was
written, 1 when nothing was.

Usage: missing_days.py CLI WORKDIR
"""

import json
import os
import pty
import re
import shutil
import subprocess
import sys
import zipfile

CLI, WORK = sys.argv[1], sys.argv[2]
HOME = os.path.join(WORK, "home")
AUDIT = os.path.join(HOME, "audit", "KTVX")
KTVX = "KTVX 101.5 Tallahassee"
GAP = f"No audit data for {KTVX} on 11/02/2019."
FAILURES = []


def run(expected, *args):
    result = subprocess.run([CLI, *args], capture_output=True, text=True, encoding="latin-1")
    if result.returncode != expected:
        FAILURES.append(f"tallyvox-cli {' '.join(args)}: exit {result.returncode}, expected {expected}\n"
                        f"{result.stderr}")
    if "% done" in result.stderr:
        FAILURES.append(f"tallyvox-cli {' '.join(args)}: progress shown when standard error is no terminal")
    return result


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def path(name):
    return os.path.join(WORK, name)


def sheets(workbook):
    """The XML of each sheet of a workbook, by sheet name."""
    with zipfile.ZipFile(workbook) as z:
        names = re.findall(r'<sheet name="([^"]+)"', z.read("xl/workbook.xml").decode())
        return {name: z.read(f"xl/worksheets/sheet{i + 1}.xml") for i, name in enumerate(names)}


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
run(0, "demo", "--home", HOME, "--days", "4", "--end", "2019-11-04", "--records", "300")
RANGE = ["--date", "2019-11-01", "--to", "2019-11-03"]

# The workbook of the whole range, before the day goes.
run(0, "report", "--home", HOME, "--station", KTVX, *RANGE, "--format", "xlsx", "-o", path("whole.xlsx"))
os.remove(os.path.join(AUDIT, "110219S7.ADT"))

# Each command names the deleted day on standard error and still writes.
commands = {
    "report --to": ["report", "--home", HOME, "--station", KTVX, *RANGE, "--format", "csv", "-o", path("r.csv")],
    "report --to xlsx": ["report", "--home", HOME, "--station", KTVX, *RANGE, "--format", "xlsx", "-o",
                         path("gap.xlsx")],
    "report --daily-dir": ["report", "--home", HOME, "--station", KTVX, *RANGE, "--daily-dir", path("daily")],
    "find": ["find", "--home", HOME, "--cart", "????", *RANGE, "--station", KTVX],
    "affidavit": ["affidavit", "--home", HOME, "--customer", "COKE01", *RANGE, "-o", path("aff.csv")],
    "summary": ["summary", "--home", HOME, "--station", KTVX, *RANGE],
}
for name, args in commands.items():
    result = run(0, *args)
    check(f"tallyvox-cli: {GAP}\n" in result.stderr, f"{name} does not name the day:\n{result.stderr}")
    check("11/01/2019" not in result.stderr.replace(GAP, ""), f"{name} names a sound day:\n{result.stderr}")

# The affidavit has a line for the day, in its place by date.
with open(path("aff.csv"), encoding="latin-1", newline="") as f:
    affidavit = f.read()
gap_line = f'"{KTVX}","2019-11-02","Eastern Standard Time","","","{GAP}","","","","",""\r\n'
check(gap_line in affidavit, f"affidavit CSV has no line for the day:\n{affidavit}")
ktvx_days = re.findall(rf'^"{KTVX}","(2019-11-0[0-9])"', affidavit, re.M)
check(ktvx_days == sorted(ktvx_days) and "2019-11-01" in ktvx_days and "2019-11-03" in ktvx_days,
      f"affidavit lines of KTVX out of date order: {ktvx_days}")
if shutil.which("pdftotext"):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([CLI, "affidavit", "--home", HOME, "--customer", "COKE01", *RANGE, "-o", path("aff.pdf")],
                            capture_output=True, text=True, encoding="latin-1", env=env)
    check(result.returncode == 0, f"affidavit pdf: exit {result.returncode}\n{result.stderr}")
    text = subprocess.run(["pdftotext", path("aff.pdf"), "-"], capture_output=True, text=True).stdout
    check(GAP in text, f"affidavit PDF does not name the day:\n{text}")

# The workbook: a note under the totals; the sheets of the sound days as they were.
gap_sheets, whole_sheets = sheets(path("gap.xlsx")), sheets(path("whole.xlsx"))
check(list(gap_sheets) == ["2019-11-01", "2019-11-03", "Totals"], f"workbook sheets: {list(gap_sheets)}")
for day in ("2019-11-01", "2019-11-03"):
    check(gap_sheets.get(day) == whole_sheets.get(day), f"workbook sheet {day} changed by the missing day")
check(GAP.encode() in gap_sheets.get("Totals", b""), "workbook Totals has no note of the day")
check(b"No audit data" not in whole_sheets.get("Totals", b""), "workbook of a whole range has a note")

# A run of every station: the day on standard error and in the manifest.
result = run(0, "report", "--home", HOME, "--station", "all", *RANGE, "--format", "csv", "-o", path("batch"))
check(f"tallyvox-cli: {KTVX}: {GAP}\n" in result.stderr, f"batch does not name the day:\n{result.stderr}")
with open(path("batch/manifest.json")) as f:
    manifest = json.load(f)
missing = [(m["station"], m["days"]) for m in manifest.get("missingDays", [])]
check(missing == [(KTVX, ["2019-11-02"])], f"manifest missingDays: {missing}")

# A range past the last day with data: one line for the run of days.
result = run(0, "report", "--home", HOME, "--station", KTVX, "--date", "2019-11-03", "--to", "2019-11-08",
             "--format", "csv", "-o", path("past.csv"))
check(f"tallyvox-cli: No audit data for {KTVX} from 11/05/2019 to 11/08/2019 (4 days).\n" in result.stderr,
      f"range past the data:\n{result.stderr}")
# Nothing at all: exit 1, the days named all the same.
result = run(1, "report", "--home", HOME, "--station", KTVX, "--date", "2019-10-01", "--to", "2019-10-05",
             "--format", "csv", "-o", path("none.csv"))
check("from 10/01/2019 to 10/05/2019 (5 days)" in result.stderr, f"empty range:\n{result.stderr}")
check(not os.path.exists(path("none.csv")), "an empty range wrote a file")

# Dates a century apart: a file named 12/15/26 is never the report of 1926.
shutil.copy(os.path.join(AUDIT, "110319S7.ADT"), os.path.join(AUDIT, "121526S7.ADT"))
result = run(2, "report", "--home", HOME, "--station", KTVX, "--date", "1926-12-15", "-o", path("1926.csv"))
check("--date 1926-12-15 is before 1970" in result.stderr, f"1926:\n{result.stderr}")
check(not os.path.exists(path("1926.csv")), "1926 wrote a report")
for args, message in ((["--date", "1969-12-31", "--to", "1970-01-02"], "--date 1969-12-31 is before 1970"),
                      (["--date", "2069-12-30", "--to", "2070-01-01"], "--to 2070-01-01 is after 2069")):
    for command in (["report", "--station", KTVX], ["find", "--cart", "????"], ["summary", "--station", KTVX],
                    ["affidavit", "--customer", "COKE01", "-o", path("x.csv")]):
        result = run(2, *command, "--home", HOME, *args)
        check(message in result.stderr, f"{command[0]} {args}:\n{result.stderr}")
result = run(2, "demo", "--home", path("old-demo"), "--days", "3", "--end", "1970-01-02")
check("the demo days must lie from 1970 to 2069" in result.stderr, f"demo before 1970:\n{result.stderr}")
check(not os.path.exists(path("old-demo")), "a refused demo wrote a folder")
# A file whose records belong to another day (12/15/2026's name over 11/03/2019's records).
result = run(1, "report", "--home", HOME, "--station", KTVX, "--date", "2026-12-15", "-o", path("2026.csv"))
check(f"No audit data for {KTVX} on 12/15/2026: the records of " in result.stderr and
      "belong to other days" in result.stderr, f"a file of another day:\n{result.stderr}")
result = run(1, "report", "--home", HOME, "--station", KTVX, "--date", "2026-12-14", "--to", "2026-12-16",
             "--format", "csv", "-o", path("2026r.csv"))
check(f"No audit data for {KTVX} from 12/14/2026 to 12/16/2026 (3 days).\n" in result.stderr,
      f"a range over a file of another day:\n{result.stderr}")
os.remove(os.path.join(AUDIT, "121526S7.ADT"))

# Ranges over ten years need --force-range; the refusal names the days.
for command in (["report", "--station", KTVX], ["find", "--cart", "????"], ["summary", "--station", KTVX],
                ["affidavit", "--customer", "COKE01", "-o", path("x.csv")]):
    result = run(2, *command, "--home", HOME, "--date", "2009-11-03", "--to", "2019-11-03")
    check("the range of 3653 days is over 10 years; add --force-range to run it" in result.stderr,
          f"{command[0]} over ten years:\n{result.stderr}")
run(0, "report", "--home", HOME, "--station", KTVX, "--date", "2009-11-04", "--to", "2019-11-03", "--format", "csv",
    "-o", path("ten.csv"))
result = run(0, "report", "--home", HOME, "--station", KTVX, "--date", "2009-11-03", "--to", "2019-11-04",
             "--format", "csv", "--force-range", "-o", path("forced.csv"))
check(f"No audit data for {KTVX} from 11/03/2009 to 10/31/2019 (3650 days).\n" in result.stderr,
      f"forced range:\n{result.stderr}")
check(os.path.exists(path("forced.csv")), "the forced range wrote nothing")

# Progress: on a terminal, and only there (every run above checked its absence).
master, slave = pty.openpty()
process = subprocess.Popen([CLI, "find", "--home", HOME, "--cart", "????", *RANGE], stdout=subprocess.DEVNULL,
                           stderr=slave)
os.close(slave)
seen = b""
while True:
    try:
        piece = os.read(master, 4096)
    except OSError:
        break
    if not piece:
        break
    seen += piece
os.close(master)
check(process.wait() == 0, "find on a terminal failed")
check(b"% done" in seen and b"\r" in seen, f"no progress on a terminal: {seen!r}")
check(GAP.encode() in seen, f"the day not named on a terminal: {seen!r}")

if FAILURES:
    sys.exit("\n".join(FAILURES))
print("days without data named by every command")
