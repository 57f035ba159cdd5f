#!/usr/bin/env python3
"""A stand-in for the maker's update server, started by the update tests (UpdateServer.cpp) on
127.0.0.1: it answers the update check's request with the reply of the scenario the test set, and
takes the tests' control requests on the same port.

Usage: update_server.py PORT_FILE   (writes the port it listens on into PORT_FILE)

Control requests, one line each, answered with one line:
  CONTROL SET <scenario> [argument]   the reply to the next checks; OK
  CONTROL STATS                       requests=N open=N endless=N last=<hex of the last request>
  CONTROL QUIT                        ends the server
Scenarios: newer, same, twodigit, encoding, doctype (argument: a file an external entity names),
dtd, endless (a reply without end), silent (accepts, never answers), split (the newer reply in
small pieces), refuse (closes at once).
The server ends by itself after ten minutes without any connection.
"""
import os
import socket
import sys
import threading
import time

HEADERS = b"HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nServer: stand-in\r\n\r\n"
NEWER = ('<?xml version="1.0"?>\n<Tollgate><Version>2.9.1</Version>'
         '<Changes>First change\n\tSecond change: \u00dcn\u00efcode \u6771</Changes></Tollgate>\n')
IDLE_LIMIT = 600

lock = threading.Lock()
state = {"scenario": "same", "argument": "", "requests": 0, "open": 0, "endless": 0,
         "last": b"", "touched": time.monotonic()}


def version_reply(version, declaration='<?xml version="1.0"?>'):
    return (f'{declaration}\n<Tollgate><Version>{version}</Version>'
            '<Changes>Nothing new</Changes></Tollgate>\n').encode()


def reply_for(scenario, argument):
    if scenario == "newer" or scenario == "split":
        return NEWER.encode("utf-8")
    if scenario == "same":
        return version_reply("2.9.0")
    if scenario == "twodigit":
        return version_reply("2.10.0")
    if scenario == "encoding":
        return version_reply("3.0", '<?xml version="1.0" encoding="UTF-8"?>')
    if scenario == "doctype":
        return ('<?xml version="1.0"?>\n<!DOCTYPE Tollgate [\n'
                f'  <!ENTITY secret SYSTEM "file://{argument}">\n]>\n'
                '<Tollgate><Version>9.9.9</Version><Changes>&secret;</Changes></Tollgate>\n'
                ).encode()
    if scenario == "dtd":
        return ('<?xml version="1.0"?>\n<!DOCTYPE Tollgate [<!ENTITY x "expanded">]>\n'
                '<Tollgate><Version>9.9.9</Version><Changes>&x;</Changes></Tollgate>\n').encode()
    return b""


def read_request(connection):
    """The check's request up to its blank line, or one control line."""
    data = b""
    connection.settimeout(5)
    try:
        while not (data.startswith(b"CONTROL") and b"\n" in data) and b"\r\n\r\n" not in data:
            chunk = connection.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return data


def wait_for_close(connection):
    connection.settimeout(None)
    try:
        while connection.recv(4096):
            pass
    except OSError:
        pass


def control(connection, line):
    words = line.decode(errors="replace").split()
    answer = "OK"
    with lock:
        if len(words) >= 3 and words[1] == "SET":
            state["scenario"] = words[2]
            state["argument"] = " ".join(words[3:])
        elif len(words) >= 2 and words[1] == "STATS":
            answer = (f"requests={state['requests']} open={state['open']} "
                      f"endless={state['endless']} last={state['last'].hex()}")
        elif len(words) >= 2 and words[1] == "QUIT":
            connection.sendall(b"OK\n")
            os._exit(0)
        else:
            answer = "ERROR"
    connection.sendall(answer.encode() + b"\n")


def serve(connection):
    try:
        request = read_request(connection)
        if request.startswith(b"CONTROL"):
            control(connection, request.split(b"\n")[0])
            return
        with lock:
            state["requests"] += 1
            state["open"] += 1
            state["last"] = request
            scenario, argument = state["scenario"], state["argument"]
        try:
            if scenario == "refuse":
                return
            if scenario == "silent":
                wait_for_close(connection)
                return
            if scenario == "endless":
                connection.sendall(HEADERS + b'<?xml version="1.0"?>\n<Tollgate><Changes>')
                chunk = b"<x>more</x>" * 372
                while True:
                    connection.sendall(chunk)
                    with lock:
                        state["endless"] += len(chunk)
            body = reply_for(scenario, argument)
            if scenario == "split":
                for start in range(0, len(HEADERS + body), 7):
                    connection.sendall((HEADERS + body)[start:start + 7])
                    time.sleep(0.005)
            else:
                connection.sendall(HEADERS + body)
            connection.shutdown(socket.SHUT_WR)
            wait_for_close(connection)
        finally:
            with lock:
                state["open"] -= 1
    except OSError:
        pass
    finally:
        connection.close()


def watch_idle():
    while True:
        time.sleep(5)
        with lock:
            idle = time.monotonic() - state["touched"]
        if idle > IDLE_LIMIT:
            os._exit(0)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port_file = sys.argv[1]
    with open(port_file + ".tmp", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)
    threading.Thread(target=watch_idle, daemon=True).start()
    while True:
        connection, _ = listener.accept()
        with lock:
            state["touched"] = time.monotonic()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    main()
