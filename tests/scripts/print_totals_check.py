#!/usr/bin/env python3
"""Runs scripts/print-totals, the last step of scripts/run, on a data file with two filters and on
files whose totals cannot be read: each of those gives one line on standard error that names the
file (no traceback), nothing on standard output, and status 1.
Usage: print_totals_check.py PRINT_TOTALS
"""
import os
import sqlite3
import subprocess
import sys
import tempfile


def run(script, path):
    result = subprocess.run([sys.executable, script, path], capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def main():
    script = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        good = os.path.join(folder, "traffic.db")
        with sqlite3.connect(good) as connection:
            connection.execute("create table MAIN(ID integer, NAME text, RECV float, SENT float)")
            connection.execute("insert into MAIN values (2, 'Internet Traffic', 1234567, 89),"
                               " (1, 'All Traffic', 5, 6)")
        connection.close()
        status, out, err = run(script, good)
        expected = ("Filter              received (bytes)        sent (bytes)\n"
                    "All Traffic                        5                   6\n"
                    "Internet Traffic           1,234,567                  89\n"
                    f"The data: {good}\n")
        if (status, out, err) != (0, expected, ""):
            failures.append(f"a data file: status {status}\n{out}{err}")

        # A folder name with the characters that end a URI's path.
        odd_folder = os.path.join(folder, "a?b#c")
        os.mkdir(odd_folder)
        odd = os.path.join(odd_folder, "traffic.db")
        os.rename(good, odd)
        status, out, err = run(script, odd)
        if (status, out, err) != (0, expected.replace(good, odd), ""):
            failures.append(f"a path with '?' and '#': status {status}\n{out}{err}")

        text = os.path.join(folder, "text.db")
        with open(text, "w") as file:
            file.write("hello, this is no database\n" * 100)
        no_main = os.path.join(folder, "no-main.db")
        with sqlite3.connect(no_main) as connection:
            connection.execute("create table OTHER(ID integer)")
        connection.close()
        empty = os.path.join(folder, "empty.db")
        open(empty, "w").close()
        missing = os.path.join(folder, "missing.db")
        for name, path in [("not a database", text), ("no MAIN table", no_main),
                           ("an empty file", empty), ("a missing file", missing)]:
            status, out, err = run(script, path)
            lines = err.splitlines()
            if (status != 1 or out or len(lines) != 1 or path not in lines[0]
                    or "cannot be read" not in lines[0]):
                failures.append(f"{name}: status {status}\n{out}{err}")
        if os.path.exists(missing):
            failures.append("a missing file: print-totals created it")

    for failure in failures:
        print(f"print-totals check: {failure}", file=sys.stderr)
    if failures:
        return 1
    print("print-totals check: the totals, and one line for each file it cannot read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
