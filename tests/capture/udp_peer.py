#!/usr/bin/env python3
"""The capture tests' peer host: runs in namespace tgpeer (10.99.0.2) and, on request, sends UDP
datagrams to the test host 10.99.0.1 (namespace tg), the only address it ever sends to.

A request is one datagram to port 9000: "send COUNT SIZE SOURCE_PORT DESTINATION_PORT". The peer
sends COUNT datagrams of SIZE payload bytes from SOURCE_PORT to DESTINATION_PORT and then answers
the requester with "done COUNT".
"""
import socket

PEER = "10.99.0.2"
TEST_HOST = "10.99.0.1"
CONTROL_PORT = 9000
MAX_COUNT = 10000
MAX_SIZE = 1400


def serve():
    control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    control.bind((PEER, CONTROL_PORT))
    while True:
        request, requester = control.recvfrom(512)
        if requester[0] != TEST_HOST:
            continue
        try:
            verb, count, size, source_port, destination_port = request.decode().split()
            count, size = int(count), int(size)
            source_port, destination_port = int(source_port), int(destination_port)
        except ValueError:
            continue
        if verb != "send" or not (0 < count <= MAX_COUNT and 0 <= size <= MAX_SIZE):
            continue
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            sender.bind((PEER, source_port))
            for _ in range(count):
                sender.sendto(bytes(size), (TEST_HOST, destination_port))
        control.sendto(f"done {count}".encode(), requester)


if __name__ == "__main__":
    serve()
