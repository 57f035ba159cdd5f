#!/usr/bin/env python3
"""The capture tests' peer host: runs in namespace tgpeer (10.99.0.2) and, on request, sends UDP
datagrams to the test host 10.99.0.1 (namespace tg), the only address it ever sends to, or adds
and removes the test host's extra links. The test host's namespace name comes as the argument
("tg" when none is given).

A request is one datagram to port 9000 from the test host; the peer answers the requester with
"done ..." once the request has been carried out, or "failed ..." when it could not be:
- "send COUNT SIZE SOURCE_PORT DESTINATION_PORT": COUNT datagrams of SIZE payload bytes from
  SOURCE_PORT to DESTINATION_PORT on the test host.
- "link add N [ADDRESS/PREFIX ...]": a veth pair, vtN in the test host's namespace (up, with the
  given addresses, 10.99.N.1/24 when none are given) and vpN here (up, 10.99.N.2/24).
- "link del N": removes the pair. "link down N", "link up N": sets vtN down or up.
- "addr add N ADDRESS/PREFIX", "addr flush N": adds an address to vtN, or removes all of them.
N is 1 to 9, and every address lies in 10.99.0.0/16.
"""
import ipaddress
import socket
import subprocess
import sys

PEER = "10.99.0.2"
TEST_HOST = "10.99.0.1"
CONTROL_PORT = 9000
MAX_COUNT = 10000
MAX_SIZE = 1400
MAX_LINK = 9
MAX_ADDRESSES = 4
TEST_NETWORK = ipaddress.ip_network("10.99.0.0/16")


class Refused(Exception):
    pass


def link_number(text):
    number = int(text)
    if not 1 <= number <= MAX_LINK:
        raise Refused(f"link {number} is not 1 to {MAX_LINK}")
    return number


def test_address(text):
    interface = ipaddress.ip_interface(text)
    if interface.version != 4 or interface.ip not in TEST_NETWORK:
        raise Refused(f"{text} is not in {TEST_NETWORK}")
    return str(interface)


def ip(*arguments, namespace=None):
    command = ["ip"] + (["-n", namespace] if namespace else []) + list(arguments)
    result = subprocess.run(command, capture_output=True, text=True, timeout=10)
    if result.returncode != 0:
        raise Refused(f"{' '.join(command)}: {result.stderr.strip()}")


def change_links(words, test_ns):
    """Carries out one "link" or "addr" request."""
    if len(words) < 3:
        raise Refused("too short")
    noun, verb, number = words[0], words[1], link_number(words[2])
    rest = words[3:]
    host_end, peer_end = f"vt{number}", f"vp{number}"
    if noun == "link" and verb == "add":
        if len(rest) > MAX_ADDRESSES:
            raise Refused("too many addresses")
        addresses = [test_address(a) for a in rest] or [f"10.99.{number}.1/24"]
        ip("link", "add", peer_end, "type", "veth", "peer", "name", host_end, "netns", test_ns)
        for address in addresses:
            ip("addr", "add", address, "dev", host_end, namespace=test_ns)
        ip("link", "set", host_end, "up", namespace=test_ns)
        ip("addr", "add", f"10.99.{number}.2/24", "dev", peer_end)
        ip("link", "set", peer_end, "up")
    elif noun == "link" and verb == "del" and not rest:
        ip("link", "del", peer_end)
    elif noun == "link" and verb in ("up", "down") and not rest:
        ip("link", "set", host_end, verb, namespace=test_ns)
    elif noun == "addr" and verb == "add" and len(rest) == 1:
        ip("addr", "add", test_address(rest[0]), "dev", host_end, namespace=test_ns)
    elif noun == "addr" and verb == "flush" and not rest:
        ip("addr", "flush", "dev", host_end, namespace=test_ns)
    else:
        raise Refused("unknown request")


def send_datagrams(words):
    """Carries out one "send" request; answers its count."""
    count, size, source_port, destination_port = (int(w) for w in words[1:])
    if not (0 < count <= MAX_COUNT and 0 <= size <= MAX_SIZE):
        raise Refused("count or size out of range")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        sender.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sender.bind((PEER, source_port))
        for _ in range(count):
            sender.sendto(bytes(size), (TEST_HOST, destination_port))
    return f"done {count}"


def serve(test_ns):
    control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    control.bind((PEER, CONTROL_PORT))
    while True:
        request, requester = control.recvfrom(512)
        if requester[0] != TEST_HOST:
            continue
        words = request.decode(errors="replace").split()
        try:
            if len(words) == 5 and words[0] == "send":
                reply = send_datagrams(words)
            elif words and words[0] in ("link", "addr"):
                change_links(words, test_ns)
                reply = "done " + " ".join(words)
            else:
                continue
        except (Refused, ValueError, OSError, subprocess.TimeoutExpired) as error:
            if words[0] == "send":
                continue  # as ever: a bad send request goes unanswered
            reply = f"failed {error}"
        control.sendto(reply.encode()[:500], requester)


if __name__ == "__main__":
    serve(sys.argv[1] if len(sys.argv) > 1 else "tg")
