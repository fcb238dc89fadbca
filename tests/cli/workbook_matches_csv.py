#!/usr/bin/python3
"""Reads the Excel workbooks of tallyvox-cli back with openpyxl and compares
every cell with the CSV file of the same report: a single day and a range.

Usage: workbook_matches_csv.py CLI WORKDIR
"""

import csv
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl

CLI, WORK = sys.argv[1], sys.argv[2]
HOME = os.path.join(WORK, "home")
STATION = "KTVX 101.5 Tallahassee"
FAILURES = []


def run(*args):
    result = subprocess.run([CLI, *args], capture_output=True, text=True, encoding="latin-1")
    if result.returncode != 0:
        sys.exit(f"tallyvox-cli {' '.join(args)}: exit {result.returncode}\n{result.stderr}")


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def seconds_of(value):
    """Whole seconds of a date-time, time of day or duration read back."""
    if isinstance(value, datetime.datetime):
        base = datetime.datetime(value.year, value.month, value.day)
        return base, round((value - base).total_seconds() * 100) / 100
    if isinstance(value, datetime.time):
        return None, round(value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6, 2)
    if isinstance(value, datetime.timedelta):
        return None, round(value.total_seconds(), 2)
    raise TypeError(repr(value))


def hms(seconds):
    s = int(round(seconds))
    return f"{s // 3600:02d}:{s // 60 % 60:02d}:{s % 60:02d}"


def as_report_text(column, value, dated):
    """The text the CSV file has for a cell of the workbook."""
    if value is None:
        return ""
    if column == 0:  # RealTime: a date-time
        day, seconds = seconds_of(value)
        return (day.strftime("%m-%d-%y ") if dated else "") + hms(seconds)
    if column == 1 and not isinstance(value, str):  # Log Time: a time of day
        return hms(seconds_of(value)[1])
    if column == 7 and not isinstance(value, str):  # Length: a duration
        hundredths = round(seconds_of(value)[1] * 100)
        return f"{hundredths // 6000:02d}:{hundredths // 100 % 60:02d}.{hundredths % 100:02d}"
    if isinstance(value, (int, float)):
        check(column in (4, 10), f"a number in column {column}: {value!r}")
        return str(int(value))
    return value


def read_csv(path):
    with open(path, newline="", encoding="latin-1") as f:
        return [row for row in csv.reader(f)]


def compare(csv_path, xlsx_path, dated, days):
    rows = read_csv(csv_path)
    header, rows = rows[0], rows[1:]
    book = openpyxl.load_workbook(xlsx_path)
    check(book.sheetnames == days + ["Totals"], f"{xlsx_path}: sheets {book.sheetnames}")
    cells = []
    for name in book.sheetnames[:-1]:
        sheet = book[name]
        values = list(sheet.iter_rows(values_only=True))
        check(list(values[0]) == header, f"{name}: header {values[0]}")
        check(sheet.freeze_panes == "A2", f"{name}: frozen at {sheet.freeze_panes}")
        check(sheet.auto_filter.ref == f"A1:L{len(values)}", f"{name}: filter {sheet.auto_filter.ref}")
        check(sheet.column_dimensions["G"].width > sheet.column_dimensions["E"].width, f"{name}: widths")
        # Typed cells: the first row with a log time and a length.
        typed = next(r for r in sheet.iter_rows(min_row=2) if r[1].value is not None and r[7].value is not None)
        check(isinstance(typed[0].value, datetime.datetime), f"{name}: RealTime {typed[0].value!r}")
        check(typed[0].number_format == "yyyy-mm-dd hh:mm:ss", f"{name}: {typed[0].number_format}")
        check(isinstance(typed[1].value, datetime.time), f"{name}: Log Time {typed[1].value!r}")
        check(isinstance(typed[7].value, datetime.timedelta), f"{name}: Length {typed[7].value!r}")
        day_rows = values[1:]
        for row in day_rows:
            check(seconds_of(row[0])[0].strftime("%Y-%m-%d") == name or len(days) == 1,
                  f"{name}: a row of another day {row[0]}")
        cells += day_rows
        # The totals of the day add up to the day's sheet.
        totals = {r[0].strftime("%Y-%m-%d"): r for r in book["Totals"].iter_rows(min_row=2, values_only=True)
                  if isinstance(r[0], datetime.datetime)}
        check(totals.get(name, [None, None])[1] == len(day_rows), f"Totals of {name}: {totals.get(name)}")
    check(len(cells) == len(rows), f"{xlsx_path}: {len(cells)} rows, the CSV has {len(rows)}")
    for number, (mine, theirs) in enumerate(zip(cells, rows), start=2):
        texts = [as_report_text(c, v, dated) for c, v in enumerate(mine)]
        if texts != theirs:
            FAILURES.append(f"{xlsx_path} row {number}:\n  xlsx {texts}\n  csv  {theirs}")
            break
    # Totals: per transaction type the counts add up to the rows.
    totals = list(book["Totals"].iter_rows(values_only=True))
    check(totals[0][:3] == ("Date", "Rows", "Length"), f"Totals header {totals[0]}")
    check(totals[-1][0] == "Total" and totals[-1][1] == len(rows), f"Totals {totals[-1]}")
    check(sum(totals[-1][3:]) == len(rows), f"Totals per type {totals[-1]}")
    by_action = {}
    for row in rows:
        by_action[row[2]] = by_action.get(row[2], 0) + 1
    check(dict(zip(totals[0][3:], totals[-1][3:])) == by_action, "Totals per type differ from the CSV")


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
run("demo", "--home", HOME, "--days", "3", "--end", "2026-11-03", "--records", "400")
common = ["report", "--home", HOME, "--station", STATION, "--header"]
run(*common, "--date", "2026-11-02", "--format", "csv", "-o", os.path.join(WORK, "day.csv"))
run(*common, "--date", "2026-11-02", "--format", "xlsx", "-o", os.path.join(WORK, "day.xlsx"))
compare(os.path.join(WORK, "day.csv"), os.path.join(WORK, "day.xlsx"), False, ["2026-11-02"])
run(*common, "--date", "2026-11-01", "--to", "2026-11-03", "--format", "csv", "-o", os.path.join(WORK, "range.csv"))
run(*common, "--date", "2026-11-01", "--to", "2026-11-03", "--format", "xlsx", "-o", os.path.join(WORK, "range.xlsx"))
compare(os.path.join(WORK, "range.csv"), os.path.join(WORK, "range.xlsx"), True,
        ["2026-11-01", "2026-11-02", "2026-11-03"])

if FAILURES:
    print("\n".join(FAILURES))
    sys.exit(1)
print("workbooks match their CSV files")
