#!/usr/bin/env python3
"""Tollgate as a black box, for real: the built program runs under Wine inside the capture test
namespace ($TOLLGATE_NETNS, default "tg", made by scripts/test-network) with a fresh prefix and
profile, the peer (tests/capture/udp_peer.py) sends it known datagrams, tgctl closes its window
with WM_CLOSE, and traffic.db is read back with Python's sqlite3. ctest runs it as program_tests;
it needs root and the namespace, and skips without them.

usage: program_test.py BUILD_FOLDER
"""
import datetime
import os
import shutil
import subprocess
import sys
import time

from program_harness import (DEFAULT_FILTERS, PEER, TITLE, Failure, Ledger, Session, Snapshot,
                             expect, expect_equal, main, run_steps, wait_for_capture,
                             windows_path)

SETTLE_SECONDS = 1.5  # the worker counts within moments; the window refreshes every second


def plus(pair, other):
    return (pair[0] + other[0], pair[1] + other[1])


def check_filters(snapshot, expected_totals, today, before=None):
    """The four default filters, each holding exactly its expected totals, a captured host row
    for the peer and a day row for today, grown by what this run counted since before."""
    expect_equal(snapshot.order, DEFAULT_FILTERS, "the filters in MAIN")
    for name in DEFAULT_FILTERS:
        grown = expected_totals.of(name)
        old_total = before.totals[name] if before else (0, 0)
        old_host = before.hosts[name].get(PEER, (0, 0)) if before else (0, 0)
        old_day = before.days[name].get(today, (0, 0)) if before else (0, 0)
        expect_equal(snapshot.totals[name], plus(old_total, grown), f"{name}: received, sent")
        peer_row = plus(old_host, grown)
        expect_equal(snapshot.hosts[name], {PEER: peer_row} if any(peer_row) else {},
                     f"{name}: HOSTS rows by IP (received, sent)")
        day_row = plus(old_day, grown)
        if before:
            expect_equal(snapshot.days[name].get(today, (0, 0)), day_row,
                         f"{name}: HISTORY row of {today}")
        else:
            expect_equal(snapshot.days[name], {today: day_row} if any(day_row) else {},
                         f"{name}: HISTORY rows with traffic")


def exchange(peer, sets):
    """Has the peer send each (count, size, source port) set; returns the ledger and the day."""
    ledger = Ledger()
    for count, size, source_port in sets:
        peer.send(ledger, count, size, source_port)
    return ledger, datetime.date.today().isoformat()


def first_start_counts_the_peers_traffic(session, peer, screenshots):
    process = session.start_and_wait()
    wait_for_capture()
    ledger, today = exchange(peer, [(5, 300, 40100), (3, 200, 80), (2, 100, 20), (4, 50, 21)])
    time.sleep(SETTLE_SECONDS)
    os.makedirs(screenshots, exist_ok=True)
    shot = os.path.join(screenshots, "main-window.png")
    code, _ = session.tgctl("shot", TITLE, windows_path(shot))
    expect_equal(code, 0, "tgctl shot's exit code")
    session.close_window(process)
    check_filters(Snapshot(session.database()), ledger, today)
    print(f"    screenshot: {shot}")


def second_start_loads_the_totals_and_a_second_copy_brings_it_back(session, peer):
    before = Snapshot(session.database())
    process = session.start_and_wait()
    wait_for_capture()
    ledger, today = exchange(peer, [(7, 120, 40100), (2, 500, 80), (1, 1000, 21)])
    time.sleep(SETTLE_SECONDS)

    # A second copy brings the running one back, from the task bar or from the tray (hidden),
    # and ends.
    for command, gone in (("minimize", ("1", "1")), ("hide", ("0", "0"))):
        code, _ = session.tgctl(command, TITLE)
        expect_equal(code, 0, f"tgctl {command}'s exit code")
        state = session.state()
        expect_equal((state["visible"], state["iconic"]), gone,
                     f"(visible, iconic) after {command}")
        second = session.start()
        try:
            second.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("the second copy still runs after 10 s")
        state = session.state()
        expect_equal((state["visible"], state["iconic"], state["foreground"]), ("1", "0", "1"),
                     f"the first copy's (visible, iconic, foreground) after {command} and a "
                     "second copy")

    session.close_window(process)
    check_filters(Snapshot(session.database()), ledger, today, before)


def command_id(name):
    """The number of a command of the program's menus, from its resource header."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                          "resource.h")
    with open(header) as lines:
        for line in lines:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "#define" and parts[1] == name:
                return int(parts[2], 0)
    raise Failure(f"{name} is not in resources/resource.h")


def closing_while_a_dialog_is_open_ends_it_and_saves(session, peer):
    """The main window is closed while a dialog it opened runs: the dialog ends, the process ends
    with status 0, and what the program counted is in traffic.db."""
    for command, title in (("ID_APP_ABOUT", "About Tollgate"), ("ID_FILTER_ADD", "Filter")):
        before = Snapshot(session.database())
        process = session.start_and_wait()
        wait_for_capture()
        ledger, today = exchange(peer, [(4, 250, 40100), (2, 150, 80)])
        time.sleep(SETTLE_SECONDS)
        code, _ = session.tgctl("command", TITLE, str(command_id(command)))
        expect_equal(code, 0, f"tgctl command's exit code ({command})")
        code, _ = session.tgctl("wait", title, "10000")
        expect_equal(code, 0, f"tgctl wait's exit code (the dialog \"{title}\" appeared)")
        session.close_window(process)
        expect_equal(process.returncode, 0, f"the program's exit status, closed during {title}")
        after = Snapshot(session.database())
        check_filters(after, ledger, today, before)


def program_folder_copy(session, name, old_database):
    """A folder holding the program and its country files, and an old database beside them."""
    folder = os.path.join(session.work, name)
    os.makedirs(folder)
    for file in ("Tollgate.exe", "GeoBase.dat", "Countries.dat"):
        shutil.copy2(os.path.join(session.build, "bin", file), folder)
    shutil.copyfile(old_database, os.path.join(folder, "traffic.db"))
    return folder


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def old_database_beside_the_program_is_moved(session):
    database = session.database()
    old = os.path.join(session.work, "old-traffic.db")
    shutil.move(database, old)  # the data folder is left without one
    before = Snapshot(old)
    folder = program_folder_copy(session, "moved", old)

    process = session.start_and_wait(os.path.join(folder, "Tollgate.exe"))
    session.close_window(process)
    expect(not os.path.exists(os.path.join(folder, "traffic.db")),
           "traffic.db is still in the program's folder")
    backup = os.path.join(folder, "traffic.bak")
    expect(os.path.isfile(backup), "no traffic.bak in the program's folder")
    expect_equal(read_bytes(backup), read_bytes(old), "traffic.bak's content")
    moved = Snapshot(database)
    expect_equal(moved.totals, before.totals, "the totals of the moved database")


def old_database_stays_when_it_cannot_be_copied(session):
    os.remove(session.database())
    old = os.path.join(session.work, "old-traffic.db")
    folder = program_folder_copy(session, "kept", old)
    beside = os.path.join(folder, "traffic.db")
    # Another program holds the old file open, sharing it with no one: copying it fails.
    holder = subprocess.Popen(["wine", session.tgctl_exe, "hold", windows_path(beside)],
                              env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True)
    try:
        expect_equal(holder.stdout.readline().strip(), "held", "tgctl hold's answer")
        process = session.start_and_wait(os.path.join(folder, "Tollgate.exe"))
        session.close_window(process)
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    expect(not os.path.exists(os.path.join(folder, "traffic.bak")), "a traffic.bak was made")
    expect_equal(read_bytes(beside), read_bytes(old), "the old traffic.db's content")
    fresh = Snapshot(session.database())
    expect_equal(fresh.order, DEFAULT_FILTERS, "the filters of the new database")
    expect_equal(set(fresh.totals.values()), {(0, 0)}, "the totals of the new database")


def run(build):
    session = Session(build, os.path.join(build, "program-test"))
    steps = [
        ("FirstStartCountsThePeersTrafficIntoTheDefaultFilters",
         lambda peer: first_start_counts_the_peers_traffic(
             session, peer, os.path.join(build, "screenshots"))),
        ("SecondStartLoadsTheTotalsAndASecondCopyBringsTheFirstBack",
         lambda peer: second_start_loads_the_totals_and_a_second_copy_brings_it_back(
             session, peer)),
        ("ClosingWhileADialogIsOpenEndsItAndSaves",
         lambda peer: closing_while_a_dialog_is_open_ends_it_and_saves(session, peer)),
        ("OldDatabaseBesideTheProgramIsMovedIntoTheDataFolder",
         lambda peer: old_database_beside_the_program_is_moved(session)),
        ("OldDatabaseStaysWhereItWasWhenItCannotBeCopied",
         lambda peer: old_database_stays_when_it_cannot_be_copied(session)),
    ]
    return run_steps("Program", session, steps)


if __name__ == "__main__":
    sys.exit(main(__file__, "program_tests", __doc__, run))
