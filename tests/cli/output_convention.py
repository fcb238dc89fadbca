#!/usr/bin/python3
"""The outputs that are ours follow one convention: CSV as RFC 4180 with CR LF
and a header line, ISO 8601 dates, local times with the station's zone named
(a Zone column; a zone member in JSON), and JSON that is valid UTF-8 even when
a station's name is a single-byte (Latin-1) text.

Usage: output_convention.py CLI WORKDIR
"""

import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys

CLI, WORK = sys.argv[1], sys.argv[2]
HOME = os.path.join(WORK, "home")
FAILURES = []
ISO = re.compile(r"^\d{4}-\d{2}-\d{2}$")
ZONES = {"Eastern Standard Time", "AUS Eastern Standard Time", "US Mountain Standard Time"}


def check(ok, what):
    if not ok:
        FAILURES.append(what)


def run(*args):
    result = subprocess.run([CLI, *args], capture_output=True)
    check(result.returncode == 0, f"tallyvox-cli {' '.join(args)}: exit {result.returncode}\n{result.stderr!r}")
    return result.stdout


def check_csv(name, data, date_column="Date"):
    check(data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b""), f"{name}: lines do not all end in CR LF")
    rows = list(csv.DictReader(io.StringIO(data.decode("latin-1"), newline="")))
    check(len(rows) > 0, f"{name}: no rows")
    for row in rows:
        check(ISO.match(row[date_column]) is not None, f"{name}: date {row[date_column]!r} is not ISO 8601")
        check(row["Zone"] in ZONES, f"{name}: zone {row['Zone']!r}")


shutil.rmtree(WORK, ignore_errors=True)
run("demo", "--home", HOME, "--days", "2", "--end", "2019-11-03", "--records", "300")
# A station named in Latin-1, as an older settings file holds it.
settings = os.path.join(HOME, "Tallyvox.ini")
with open(settings, "rb") as f:
    text = f.read()
with open(settings, "wb") as f:
    f.write(text.replace(b"KPHX Phoenix", b"KPHX Phoenix R\xe9gion"))

common = ("--home", HOME, "--date", "2019-11-02", "--to", "2019-11-03")
check_csv("find csv", run("find", "--cart", "????", *common, "--format", "csv"))
check_csv("summary csv", run("summary", "--station", "KTVX 101.5 Tallahassee", *common, "--format", "csv"))
affidavit = os.path.join(WORK, "aff.csv")
customer = "COKE01"
run("affidavit", "--customer", customer, *common, "-o", affidavit)
with open(affidavit, "rb") as f:
    check_csv("affidavit csv", f.read())

found = json.loads(run("find", "--cart", "????", *common, "--format", "json").decode("utf-8"))
check(any(row["Station"] == "KPHX Phoenix R\u00e9gion" for row in found), "find json: the Latin-1 name is not read as Latin-1")
check(all(ISO.match(row["Date"]) and row["Zone"] in ZONES for row in found), "find json: dates or zones")
summary = json.loads(run("summary", "--station", "KPHX Phoenix R\xe9gion".encode("latin-1").decode("utf-8", "surrogateescape"),
                         *common, "--format", "json").decode("utf-8"))
check(summary["station"] == "KPHX Phoenix R\u00e9gion" and summary["zone"] == "US Mountain Standard Time",
      f"summary json: {summary['station']!r} {summary['zone']!r}")
check(all(ISO.match(day["date"]) for day in summary["days"]), "summary json: dates")

if FAILURES:
    print("\n".join(FAILURES))
    sys.exit(1)
print("output convention: kept")
