"""What the black-box tests of Tollgate.exe (program_test.py, crash_test.py) share: a fresh Wine
prefix started inside the capture test namespace with a display of its own, the program and
tgctl run there, the peer that sends known datagrams and the ledger that books them, traffic.db
read back with Python's sqlite3, and the gtest-like report ctest reads."""
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import threading
import time
import traceback

TITLE = "Tollgate 2.9.0"
DEFAULT_FILTERS = ["Internet Traffic", "Local Traffic", "HTTP Traffic", "FTP Traffic"]
TEST_HOST = "10.99.0.1"
PEER = "10.99.0.2"
PEER_CONTROL_PORT = 9000
SINK_PORT = 41000  # where the peer's datagrams go; a socket listens, so no ICMP answers them
UDP_OVERHEAD = 28  # what IPv4 (20) and UDP (8) add to a payload: the IP total length counted
WINDOW_PATIENCE_MS = 30000
CLOSE_PATIENCE_MS = 30000
SETTINGS_KEY = r"HKCU\Software\Varnholt\Tollgate\Main\Settings"
WINE_FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                          "wine-fonts")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def windows_path(path):
    """The path as Wine's programs see it: the Linux tree is drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Ledger:
    """The exact bytes each default filter must count, by the default rules: everything with the
    peer is local traffic (its subnet is the test host's), none of it is internet traffic, and
    the port filters take what comes from or goes to port 80, or 20 to 21, on the peer. A sender
    thread may book while another thread reads."""

    def __init__(self):
        self.lock = threading.Lock()
        self.totals = {name: [0, 0] for name in DEFAULT_FILTERS}  # received, sent

    def add(self, remote_port, received=0, sent=0):
        names = ["Local Traffic"]
        if remote_port == 80:
            names.append("HTTP Traffic")
        if remote_port in (20, 21):
            names.append("FTP Traffic")
        with self.lock:
            for name in names:
                self.totals[name][0] += received
                self.totals[name][1] += sent

    def of(self, name):
        with self.lock:
            return tuple(self.totals[name])


class Peer:
    """Asks the peer for datagrams over its control port and books every packet of the
    exchange, the request and the answer included, in a ledger: before they are sent, so that
    the ledger never holds less than the program could have counted."""

    def __init__(self):
        self.sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sink.bind((TEST_HOST, SINK_PORT))

    def close(self):
        self.sink.close()

    def send(self, ledger, count, size, source_port):
        request = f"send {count} {size} {source_port} {SINK_PORT}".encode()
        answer = f"done {count}"
        ledger.add(PEER_CONTROL_PORT, sent=len(request) + UDP_OVERHEAD,
                   received=len(answer) + UDP_OVERHEAD)
        ledger.add(source_port, received=count * (size + UDP_OVERHEAD))
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
            control.bind((TEST_HOST, 0))  # an ephemeral port, never 20, 21 or 80
            control.settimeout(5)
            control.sendto(request, (PEER, PEER_CONTROL_PORT))
            try:
                reply, _ = control.recvfrom(512)
            except socket.timeout:
                raise Failure("the peer did not answer: is scripts/test-network up?")
        expect_equal(reply.decode(), answer, "the peer's answer")


class Snapshot:
    """What traffic.db holds per filter name: totals, captured hosts and days."""

    def __init__(self, path):
        expect(os.path.isfile(path), f"{path} does not exist")
        connection = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        try:
            self.order = []
            self.totals, self.hosts, self.days = {}, {}, {}
            ids = {}
            for filter_id, name, received, sent in connection.execute(
                    "select ID, NAME, RECV, SENT from MAIN order by ID"):
                self.order.append(name)
                ids[filter_id] = name
                self.totals[name] = (received, sent)
                self.hosts[name], self.days[name] = {}, {}
            for filter_id, ip, received, sent in connection.execute(
                    "select ID, IP, RECV, SENT from HOSTS"):
                self.hosts[ids[filter_id]][ip] = (received, sent)
            for filter_id, day, received, sent in connection.execute(
                    "select ID, ID_DATE, RECV, SENT from HISTORY"):
                if received or sent:
                    self.days[ids[filter_id]][day] = (received, sent)
        finally:
            connection.close()


class Killer:
    """tgctl's "kill", started and holding the program's process open, ready to end it with
    TerminateProcess the moment kill() is called."""

    def __init__(self, session):
        self.process = subprocess.Popen(["wine", session.tgctl_exe, "kill", TITLE],
                                        env=session.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        expect_equal(self.process.stdout.readline().strip(), "ready", "tgctl kill's answer")

    def kill(self):
        self.process.stdin.write("kill\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().strip()
        self.process.wait(timeout=30)
        expect_equal(answer, "killed", "tgctl kill's answer after the kill")

    def cancel(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # an input that ends without a byte kills nothing
            self.process.wait(timeout=30)


class Session:
    """One fresh Wine prefix started inside the namespace, its own virtual display, and the
    programs run there."""

    def __init__(self, build, work):
        self.build = build
        self.work = work
        self.program = os.path.join(build, "bin", "Tollgate.exe")
        self.tgctl_exe = os.path.join(build, "tools", "tgctl", "tgctl.exe")
        self.prefix = os.path.join(work, "prefix")
        self.xvfb = None
        self.server_started = False
        self.starts = 0
        self.running = []  # copies started and not yet seen to end
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")

    def open(self):
        for path in (self.program, self.tgctl_exe):
            expect(os.path.isfile(path), f"{path} is missing: build the targets Tollgate and tgctl")
        self._copy_template()
        self._start_display()
        # The server and with it the IP Helper service start here, inside the namespace, so the
        # program sees the namespace's adapters.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.server_started = True
        subprocess.run(["wine", "wineboot"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)

    def close(self):
        if self.server_started:
            subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def _copy_template(self):
        template = os.path.join(self.build, "wineprefix-template")
        if not os.path.isfile(os.path.join(template, "system.reg")):
            # Made by scripts/test; here when this test runs on its own.
            env = dict(self.env, WINEPREFIX=template)
            subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            subprocess.run(["wineserver", "-w"], env=env, check=True)
        # Wine's own fonts; scripts/test has put them there already, unless this runs on its own.
        subprocess.run([WINE_FONTS, template], check=True)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        subprocess.run(["cp", "-a", template, self.prefix], check=True)
        # No window manager on the display: Wine draws the title bar itself, so that the
        # screenshot shows one.
        with open(os.path.join(self.prefix, "user.reg"), "a") as registry:
            registry.write('\n[Software\\\\Wine\\\\X11 Driver] 1700000000\n"Decorated"="N"\n')

    def _start_display(self):
        # A display of its own: no other test's window lies over the program's or takes its focus.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        expect(number.isdigit(), "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def set_setting(self, name, value):
        """Writes one of the program's settings as a REG_DWORD, for its next start."""
        subprocess.run(["wine", "reg", "add", SETTINGS_KEY, "/v", name, "/t", "REG_DWORD", "/d",
                        str(value), "/f"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)

    def tgctl(self, *args, timeout=60):
        result = subprocess.run(["wine", self.tgctl_exe, *args], env=self.env, timeout=timeout,
                                capture_output=True, text=True)
        return result.returncode, result.stdout.strip()

    def state(self):
        code, text = self.tgctl("state", TITLE)
        expect_equal(code, 0, "tgctl state's exit code")
        return dict(pair.split("=", 1) for pair in text.split())

    def start(self, program=None):
        """Starts a copy of the program; returns its process."""
        self.starts += 1
        log = open(os.path.join(self.work, f"tollgate-{self.starts}.log"), "w")
        with log:
            process = subprocess.Popen(["wine", program or self.program], env=self.env,
                                       stdout=log, stderr=subprocess.STDOUT)
        self.running.append(process)
        return process

    def start_and_wait(self, program=None):
        process = self.start(program)
        code, _ = self.tgctl("wait", TITLE, str(WINDOW_PATIENCE_MS))
        expect_equal(code, 0, "tgctl wait's exit code (the main window appeared)")
        return process

    def close_window(self, process):
        code, _ = self.tgctl("close", TITLE, str(CLOSE_PATIENCE_MS))
        expect_equal(code, 0, "tgctl close's exit code (the program ended after WM_CLOSE)")
        process.wait(timeout=10)

    def end_leftovers(self):
        """After a failed step: closes what still runs, so that the next step starts alone."""
        for process in self.running:
            if process.poll() is None:
                self.tgctl("close", TITLE, str(CLOSE_PATIENCE_MS))
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.running = []

    def data_folder(self):
        users = os.path.join(self.prefix, "drive_c", "users")
        names = [n for n in os.listdir(users) if n != "Public"]
        expect_equal(len(names), 1, "the prefix's user folders")
        return os.path.join(users, names[0], "AppData", "Roaming", "Tollgate")

    def database(self):
        return os.path.join(self.data_folder(), "traffic.db")


def wait_for_capture():
    """Waits until packet sockets are bound to the namespace's veth, where the peer's datagrams
    arrive: the program opened its capture there (in /proc/net/packet of this namespace)."""
    with open("/sys/class/net/vA/ifindex") as index_file:
        veth = index_file.read().strip()
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        with open("/proc/net/packet") as sockets:
            bound = [line.split()[4] for line in sockets.readlines()[1:]]
        if veth in bound:
            # The capture filter is set just after the socket is bound, and setting it drops
            # what had arrived so far.
            time.sleep(0.5)
            return
        time.sleep(0.1)
    raise Failure("the program did not open its capture on the namespace's adapter")


def run_steps(suite, session, steps):
    """Opens the session and the peer, runs each (name, step(peer)) in turn as a gtest-like test
    of the suite, and returns the exit code: 1 when any failed."""
    peer = None
    passed, failed = 0, 0
    started = time.monotonic()
    try:
        session.open()
        peer = Peer()
        for name, step in steps:
            print(f"[ RUN      ] {suite}.{name}", flush=True)
            step_start = time.monotonic()
            try:
                step(peer)
                passed += 1
                outcome = "[       OK ]"
            except Failure as error:
                print(f"    {error}")
                failed += 1
                outcome = "[  FAILED  ]"
            except Exception:
                traceback.print_exc(file=sys.stdout)
                failed += 1
                outcome = "[  FAILED  ]"
            session.end_leftovers()
            print(f"{outcome} {suite}.{name} ({time.monotonic() - step_start:.1f} s)",
                  flush=True)
    except Exception:
        print("setting up the program's run failed:")
        traceback.print_exc(file=sys.stdout)
        failed = len(steps) - passed
    finally:
        if peer:
            peer.close()
        session.close()
    print(f"{time.monotonic() - started:.1f} s; the program's output is in {session.work}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def main(script, test_name, usage, run):
    """The command line of a black-box test: SCRIPT BUILD_FOLDER. Outside the namespace it skips
    (no root, no namespace) or runs itself again inside; inside it calls run(build)."""
    inside = "TOLLGATE_PROGRAM_TEST_INSIDE"
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    if os.environ.get(inside):
        return run(build)
    namespace = os.environ.get("TOLLGATE_NETNS", "tg")
    listed = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    if os.geteuid() != 0 or namespace not in [line.split()[0] for line in listed.splitlines()]:
        print(f"[  SKIPPED ] {test_name}: no capture test namespace \"{namespace}\" here "
              "(scripts/test-network makes it, as root)")
        return 0
    # Everything below runs inside the namespace: Wine, the sockets that talk to the peer and
    # the look at the namespace's packet sockets.
    os.execvp("ip", ["ip", "netns", "exec", namespace, "env", f"{inside}=1", sys.executable,
                     os.path.abspath(script), *sys.argv[1:]])
