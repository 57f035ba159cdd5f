#!/usr/bin/env python3
"""Tollgate ended hard, twenty times over: the built program runs under Wine inside the capture
test namespace, saving every 10 s (DB_AutoSave at its shortest) while the peer sends it traffic
without pause; tgctl ends it with TerminateProcess at random moments, half of them timed to fall
inside a save, and it is started again each time. After every kill traffic.db, as the next start
finds it (a copy, opened so that the write the kill interrupted is rolled back), passes
integrity_check, holds no duplicate rows, agrees with itself (each filter's totals equal the sum
of its days, and its hosts add up to no more: bytes counted while a save copies the hosts reach
them at the next save), and its totals and its hosts' sums have not gone below the last save
that completed before the kill, nor below what the file held at the kill before, nor above what
the peer sent. The peer sends without pause, so that packets keep arriving while a save copies
a filter. ctest runs it as program_crash_tests; it needs root and the namespace, and skips
without them.

usage: crash_test.py BUILD_FOLDER
(TOLLGATE_CRASH_SEED=N repeats a run's kill moments; each run prints its seed.)
"""
import os
import random
import shutil
import sqlite3
import statistics
import sys
import threading
import time

from program_harness import (DEFAULT_FILTERS, Failure, Killer, Ledger, Session, expect,
                             expect_equal, main, run_steps, wait_for_capture)

ROUNDS = 20
AUTOSAVE_MS = 10000  # the shortest interval the settings allow
POLL_SECONDS = 0.001
SAVE_GAP_SECONDS = 1.0  # writes closer together than this belong to one save
QUIET_SECONDS = 0.3  # this long without a write after a save: the save is over
FIRST_SAVE_PATIENCE_SECONDS = AUTOSAVE_MS / 1000 + 10

# Rows that must be unique: a second row would be counted, or looked up, twice.
UNIQUE_KEYS = [
    ("MAIN", "ID"),
    ("MAIN", "NAME"),
    ("HOSTS", "ID, IP"),
    ("HISTORY", "ID, ID_DATE"),
    ("HOSTNAMES", "HOST"),
    ("IP_FILTER", "ID, TYPE, IP1, IP2, ACTION"),
    ("PORT_FILTER", "ID, TYPE, PORT1, PORT2, ACTION"),
    ("INFO", "PROPERTY"),
]


class Contents:
    """What a copy of traffic.db holds, read as the program's next start reads it: opened for
    writing, so that a hot journal beside it is rolled back first."""

    def __init__(self, path):
        expect(os.path.isfile(path), f"{path} does not exist")
        try:
            self._read(path)
        except sqlite3.DatabaseError as error:
            raise Failure(f"{path} cannot be read: {error}")

    def _read(self, path):
        connection = sqlite3.connect(path)
        try:
            self.integrity = [row[0] for row in connection.execute("pragma integrity_check")]
            self.duplicates = {}
            for table, key in UNIQUE_KEYS:
                rows = connection.execute(
                    f"select {key}, count(*) from {table} group by {key} having count(*) > 1"
                ).fetchall()
                if rows:
                    self.duplicates[f"{table} by {key}"] = rows
            self.filters = connection.execute("select ID, NAME from MAIN order by ID").fetchall()
            self.totals, self.hosts, self.days = {}, {}, {}
            for name, received, sent, hosts_received, hosts_sent, days_received, days_sent in (
                    connection.execute(
                        "select NAME, RECV, SENT,"
                        " (select ifnull(sum(RECV), 0) from HOSTS where HOSTS.ID = MAIN.ID),"
                        " (select ifnull(sum(SENT), 0) from HOSTS where HOSTS.ID = MAIN.ID),"
                        " (select ifnull(sum(RECV), 0) from HISTORY where HISTORY.ID = MAIN.ID),"
                        " (select ifnull(sum(SENT), 0) from HISTORY where HISTORY.ID = MAIN.ID)"
                        " from MAIN")):
                self.totals[name] = (int(received), int(sent))
                self.hosts[name] = (int(hosts_received), int(hosts_sent))
                self.days[name] = (int(days_received), int(days_sent))
            self.rules = (
                connection.execute("select * from IP_FILTER order by 1, 2, 3, 4, 5").fetchall(),
                connection.execute("select * from PORT_FILTER order by 1, 2, 3, 4, 5").fetchall())
        finally:
            connection.close()

    @classmethod
    def empty(cls):
        """A file that holds nothing yet."""
        contents = cls.__new__(cls)
        contents.totals, contents.hosts = {}, {}
        return contents

    def total(self, name):
        return self.totals.get(name, (0, 0))

    def hosts_of(self, name):
        return self.hosts.get(name, (0, 0))


def copy_database(database, target):
    """Copies the file and its journal, if any, as they lie; the copy's stale journal goes."""
    for path in (target, target + "-journal"):
        if os.path.exists(path):
            os.remove(path)
    shutil.copyfile(database, target)
    if os.path.exists(database + "-journal"):
        shutil.copyfile(database + "-journal", target + "-journal")


def journal_in_use(database):
    """A rollback journal with content lies beside the file: a write is under way, or was when
    the program was killed."""
    try:
        return os.stat(database + "-journal").st_size > 0
    except FileNotFoundError:
        return False


def file_stamp(database):
    status = os.stat(database)
    return status.st_size, status.st_mtime_ns


class SaveWatcher:
    """Watches traffic.db from outside while the program runs: counts the saves that begin (one
    or more journalled writes each), measures how long they take, and after each one that ends
    keeps a copy of the file as that completed save left it."""

    def __init__(self, database, copy, durations):
        self.database = database
        self.copy = copy
        self.saves_begun = 0
        self.saves_completed = 0
        self.in_write = False
        self.save_start = None
        self.write_end = None
        self.copied = True
        self.completed = None  # Contents of the last completed save seen
        self.durations = durations  # of the saves seen so far, across runs

    def poll(self):
        now = time.monotonic()
        writing = journal_in_use(self.database)
        if writing and not self.in_write:
            if self.write_end is None or now - self.write_end > SAVE_GAP_SECONDS:
                self.saves_begun += 1
                self.save_start = now
            self.in_write = True
        elif not writing and self.in_write:
            self.in_write = False
            self.write_end = now
            self.copied = False
        if not self.copied and not self.in_write and now - self.write_end > QUIET_SECONDS:
            self.copied = self._copy_completed_save()
            if self.copied:
                self.saves_completed += 1
                self.durations.append(self.write_end - self.save_start)

    def typical_save_seconds(self):
        return statistics.median(self.durations) if self.durations else 0.05

    def _copy_completed_save(self):
        # A write that begins while the file is copied shows in its size or time, or in its
        # journal: the copy is thrown away and taken again at the next poll.
        before = file_stamp(self.database)
        if journal_in_use(self.database):
            return False
        copy_database(self.database, self.copy)
        if journal_in_use(self.database) or file_stamp(self.database) != before:
            return False
        self.completed = Contents(self.copy)
        return True


class Traffic(threading.Thread):
    """Has the peer send datagrams without pause, on the ports of every default filter but the
    internet one, booked in the ledger; it runs across the kills and restarts."""

    SETS = [(20, 200, 40100), (10, 300, 80), (10, 100, 21), (5, 50, 20)]

    def __init__(self, peer, ledger):
        super().__init__(daemon=True)
        self.peer = peer
        self.ledger = ledger
        self.stopping = threading.Event()
        self.error = None

    def run(self):
        try:
            while not self.stopping.is_set():
                for count, size, source_port in self.SETS:
                    self.peer.send(self.ledger, count, size, source_port)
        except Exception as error:  # reported on the test's thread by check()
            self.error = error

    def check(self):
        if self.error:
            raise Failure(f"the peer's traffic stopped: {self.error}")

    def stop(self):
        self.stopping.set()
        self.join(timeout=10)


class History:
    """What the file held at the last kill, and the filters and rules it must keep holding."""

    def __init__(self):
        self.last = None
        self.filters = []
        self.rules = None


def check_state(contents, history, ledger, what, floor_what=None, floor=None):
    """One state of the file: sound, no duplicate rows, the default filters once they exist,
    the same rules as ever, each filter's days adding up to its totals and its hosts to no more,
    and totals and hosts that never went down nor exceed what the peer sent."""
    expect_equal(contents.integrity, ["ok"], f"{what}: integrity_check")
    expect_equal(contents.duplicates, {}, f"{what}: duplicate rows")
    names = [name for _, name in contents.filters]
    expect(names in ([], DEFAULT_FILTERS), f"{what}: the filters in MAIN are {names}")
    if history.filters:
        expect_equal(contents.filters, history.filters, f"{what}: the filters (ID, NAME)")
    if names and history.rules is not None:
        expect_equal(contents.rules, history.rules, f"{what}: the filters' rules")
    floors = [("the file at the kill before", history.last)]
    if floor is not None:
        floors.append((floor_what, floor))
    for name in names:
        totals = contents.total(name)
        hosts = contents.hosts[name]
        expect_equal(contents.days[name], totals,
                     f"{what}: {name}'s HISTORY rows against its totals (received, sent)")
        sent_by_peer = ledger.of(name)
        for direction, index in (("received", 0), ("sent", 1)):
            expect(hosts[index] <= totals[index],
                   f"{what}: {name}'s HOSTS rows {direction} {hosts[index]}, more than its "
                   f"total {totals[index]}")
            expect(totals[index] <= sent_by_peer[index],
                   f"{what}: {name} {direction} {totals[index]}, more than the "
                   f"{sent_by_peer[index]} bytes that passed")
            for floor_name, older in floors:
                if older is not None:
                    expect(totals[index] >= older.total(name)[index],
                           f"{what}: {name} {direction} {totals[index]}, below the "
                           f"{older.total(name)[index]} of {floor_name}")
                    expect(hosts[index] >= older.hosts_of(name)[index],
                           f"{what}: {name}'s HOSTS rows {direction} {hosts[index]}, below the "
                           f"{older.hosts_of(name)[index]} of {floor_name}")


def remember(contents, history):
    history.last = contents
    if contents.filters:
        history.filters = contents.filters
        history.rules = contents.rules


class CrashRun:
    """The rounds of start, traffic, kill and check, and what they carry from one to the next."""

    def __init__(self, session, seed):
        self.session = session
        self.random = random.Random(seed)
        self.ledger = Ledger()
        self.history = History()
        self.copies = os.path.join(session.work, "copies")
        self.save_durations = []
        self.kills_in_a_write = 0
        self.rounds_that_grew = 0

    def kill_at_random_moments(self, peer):
        os.makedirs(self.copies, exist_ok=True)
        self.session.set_setting("DB_AutoSave", AUTOSAVE_MS)
        traffic = Traffic(peer, self.ledger)
        traffic.start()
        try:
            for number in range(1, ROUNDS + 1):
                self.round(number, traffic)
        finally:
            traffic.stop()
        typical = statistics.median(self.save_durations) if self.save_durations else 0
        print(f"    kills that fell inside a write: {self.kills_in_a_write} of {ROUNDS}; "
              f"rounds whose saves made the totals grow: {self.rounds_that_grew}; "
              f"a save took {typical * 1000:.0f} ms (median of {len(self.save_durations)})")
        expect(self.rounds_that_grew > 0, "no round saved anything: the kills tested nothing")
        expect(self.kills_in_a_write > 0, "no kill fell inside a write")

    def round(self, number, traffic):
        session = self.session
        database = session.database()
        # Half the kills wait for the first or second save of the run to begin; the others fall
        # anywhere from half an interval to one and a half after the capture opened.
        if number % 2 == 0:
            plan = ("save", self.random.choice((1, 2)))
        else:
            plan = ("moment", self.random.uniform(0.5, 1.5) * AUTOSAVE_MS / 1000)
        process = session.start_and_wait()
        killer = Killer(session)
        try:
            wait_for_capture()
            watcher = SaveWatcher(database, os.path.join(self.copies, "completed.db"),
                                  self.save_durations)
            since = self.wait_for_the_moment(process, watcher, plan, traffic)
            killer.kill()
        finally:
            killer.cancel()
        process.wait(timeout=10)
        session.running.remove(process)

        interrupted = journal_in_use(database)
        self.kills_in_a_write += interrupted
        after = os.path.join(self.copies, "after-kill.db")
        copy_database(database, after)
        contents = Contents(after)
        local = contents.total("Local Traffic")
        target = f"in save {plan[1]}" if plan[0] == "save" else "at a random moment"
        print(f"    round {number:2}: killed {target}, {since:5.2f} s after the capture opened, "
              f"{'inside a write' if interrupted else 'outside any write'}; saves completed: "
              f"{watcher.saves_completed}; Local Traffic received {local[0]}, sent {local[1]}",
              flush=True)
        check_state(contents, self.history, self.ledger, f"round {number}, after the kill",
                    "the last save that completed", watcher.completed)
        before = self.history.last or Contents.empty()
        if any(contents.total(n) > before.total(n) for n in DEFAULT_FILTERS):
            self.rounds_that_grew += 1
        remember(contents, self.history)

    def wait_for_the_moment(self, process, watcher, plan, traffic):
        """Polls the file until the planned moment; returns the seconds since the capture
        opened. Each completed save seen on the way is checked as it lies."""
        opened = time.monotonic()
        checked = 0
        last_checked = None
        while True:
            now = time.monotonic()
            watcher.poll()
            traffic.check()
            if watcher.saves_completed > checked:
                checked = watcher.saves_completed
                check_state(watcher.completed, self.history, self.ledger,
                            f"after save {checked} of the run", "the save before",
                            last_checked)
                last_checked = watcher.completed
            kind, value = plan
            if kind == "moment" and now - opened >= value:
                return now - opened
            if kind == "save" and watcher.saves_begun >= value and watcher.in_write:
                # Somewhere inside the save, as long as earlier saves took.
                time.sleep(self.random.uniform(0, watcher.typical_save_seconds()))
                return time.monotonic() - opened
            expect(process.poll() is None, "the program ended by itself")
            if kind == "save":
                expect(now - opened < value * FIRST_SAVE_PATIENCE_SECONDS,
                       f"save {value} did not begin within "
                       f"{value * FIRST_SAVE_PATIENCE_SECONDS:.0f} s: is DB_AutoSave "
                       f"{AUTOSAVE_MS} taken up?")
            time.sleep(POLL_SECONDS)

    def start_and_close_after_the_last_kill(self, peer):
        """The program starts on the file the last kill left, counts on, and saves on close."""
        expect(self.history.last is not None, "no kill came before")
        process = self.session.start_and_wait()
        wait_for_capture()
        for count, size, source_port in Traffic.SETS:
            peer.send(self.ledger, count, size, source_port)
        time.sleep(1.5)  # the worker counts within moments
        self.session.close_window(process)
        final = os.path.join(self.copies, "closed.db")
        copy_database(self.session.database(), final)
        contents = Contents(final)
        check_state(contents, self.history, self.ledger, "after the close")
        # Nothing counts while the last save copies: every byte of this run reached the hosts as
        # well as the totals. A save killed earlier may have left totals ahead of their hosts
        # (bytes counted while it copied the hosts); that gap stays as the last kill left it.
        start = self.history.last
        for name in DEFAULT_FILTERS:
            gap = tuple(total - hosts for total, hosts in
                        zip(contents.total(name), contents.hosts[name]))
            gap_at_start = tuple(total - hosts for total, hosts in
                                 zip(start.total(name), start.hosts_of(name)))
            expect_equal(gap, gap_at_start,
                         f"after the close: {name}'s totals less its HOSTS rows, against the "
                         f"same in the file the last kill left")
        name = "Local Traffic"
        expect(contents.total(name)[0] > self.history.last.total(name)[0],
               f"{name} received did not grow over a run that ended with a close")


def run(build):
    seed = int(os.environ.get("TOLLGATE_CRASH_SEED", random.SystemRandom().randrange(1 << 32)))
    print(f"seed {seed}", flush=True)
    session = Session(build, os.path.join(build, "crash-test"))
    crashes = CrashRun(session, seed)
    steps = [
        ("KilledTwentyTimesTheFileStaysSoundAndItsTotalsNeverShrink",
         crashes.kill_at_random_moments),
        ("AfterTheLastKillTheProgramStartsCountsAndSavesOnClose",
         crashes.start_and_close_after_the_last_kill),
    ]
    return run_steps("Crash", session, steps)


if __name__ == "__main__":
    sys.exit(main(__file__, "program_crash_tests", __doc__, run))
