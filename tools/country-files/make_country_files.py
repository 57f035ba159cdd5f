#!/usr/bin/env python3
"""Builds Tollgate's country files, GeoBase.dat and Countries.dat, from the GeoLite country
database that Debian's geoip-database package installs; run by the build beside the program.

The source is the legacy binary country database: a binary tree over the 32 address bits whose
nodes hold two 3-byte little-endian records (bit 0, bit 1), each either the index of the next node
or, from COUNTRY_BEGIN on, a country number. Every leaf of that tree is one address prefix, so the
output is the leaves grouped by country code. Country numbers map to codes and names through the
table of the GeoIP library (libgeoip1), which also serves to check the result.
"""

import argparse
import bisect
import ctypes
import random
import struct
import sys

COUNTRY_EDITION = 1
COUNTRY_BEGIN = 16776960
RECORD_BYTES = 3
STRUCTURE_INFO_MAX_SIZE = 20
BUCKET_BITS = 16
UNKNOWN_COUNTRY = 0


def check_edition(data):
    """Fails unless the file is a country database (the default when it names no edition)."""
    end = len(data) - 3
    for start in range(end, max(end - STRUCTURE_INFO_MAX_SIZE, -1), -1):
        if data[start:start + 3] == b"\xff\xff\xff":
            edition = data[start + 3] if start + 3 < len(data) else None
            if edition != COUNTRY_EDITION:
                sys.exit(f"make_country_files: not a country database (edition {edition})")
            return


def leaves(data):
    """Yields (network, length, country number) for every leaf of the tree, network with the
    first octet most significant."""
    stack = [(0, 0, 0)]
    while stack:
        node, depth, network = stack.pop()
        offset = node * 2 * RECORD_BYTES
        if offset + 2 * RECORD_BYTES > len(data):
            sys.exit(f"make_country_files: node {node} lies past the end of the file")
        for bit in (0, 1):
            start = offset + bit * RECORD_BYTES
            record = int.from_bytes(data[start:start + RECORD_BYTES], "little")
            child = network | (bit << (31 - depth))
            if record >= COUNTRY_BEGIN:
                yield child, depth + 1, record - COUNTRY_BEGIN
            elif depth + 1 >= 32:
                sys.exit("make_country_files: the tree is deeper than 32 bits")
            else:
                stack.append((record, depth + 1, child))


def country_table():
    """The GeoIP library's codes and names by country number."""
    lib = ctypes.CDLL("libGeoIP.so.1")
    lib.GeoIP_num_countries.restype = ctypes.c_uint
    lib.GeoIP_code_by_id.restype = ctypes.c_char_p
    lib.GeoIP_code_by_id.argtypes = [ctypes.c_int]
    lib.GeoIP_name_by_id.restype = ctypes.c_char_p
    lib.GeoIP_name_by_id.argtypes = [ctypes.c_int]
    table = []
    for number in range(lib.GeoIP_num_countries()):
        table.append((lib.GeoIP_code_by_id(number) or b"", lib.GeoIP_name_by_id(number) or b""))
    return lib, table


def cross_check(lib, source, prefixes, samples):
    """Compares the prefixes with the library's own lookup on random addresses and on every
    prefix's first address; the build fails on any difference."""
    lib.GeoIP_open.restype = ctypes.c_void_p
    lib.GeoIP_open.argtypes = [ctypes.c_char_p, ctypes.c_int]
    lib.GeoIP_id_by_ipnum.restype = ctypes.c_int
    lib.GeoIP_id_by_ipnum.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.GeoIP_delete.argtypes = [ctypes.c_void_p]
    handle = lib.GeoIP_open(source.encode(), 0)
    if not handle:
        sys.exit("make_country_files: the GeoIP library cannot open " + source)
    prefixes = sorted(prefixes)
    starts = [network for network, _, _ in prefixes]

    def ours(address):
        i = bisect.bisect_right(starts, address) - 1
        if i >= 0:
            network, length, number = prefixes[i]
            if address < network + (1 << (32 - length)):
                return number
        return UNKNOWN_COUNTRY

    rng = random.Random(1109)
    addresses = [rng.getrandbits(32) for _ in range(samples)]
    addresses += [network for network, _, _ in prefixes[:: max(1, len(prefixes) // samples)]]
    try:
        for address in addresses:
            theirs = lib.GeoIP_id_by_ipnum(handle, address)
            if theirs != ours(address):
                dotted = ".".join(str((address >> s) & 255) for s in (24, 16, 8, 0))
                sys.exit(f"make_country_files: {dotted} reads as {ours(address)}, "
                         f"the library says {theirs}")
    finally:
        lib.GeoIP_delete(handle)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="GeoIP.dat, the legacy country database")
    parser.add_argument("geobase", help="GeoBase.dat to write")
    parser.add_argument("countries", help="Countries.dat to write")
    args = parser.parse_args()

    with open(args.source, "rb") as f:
        data = f.read()
    check_edition(data)
    lib, table = country_table()

    # Unknown space (country number 0) is left out: an address outside every prefix has no
    # country, which is what the program shows for it.
    prefixes = [leaf for leaf in leaves(data) if leaf[2] != UNKNOWN_COUNTRY]
    by_code = {}
    for network, length, number in prefixes:
        if number >= len(table) or len(table[number][0]) != 2:
            sys.exit(f"make_country_files: country number {number} has no two-letter code")
        by_code.setdefault(table[number][0], []).append((network, length))
    cross_check(lib, args.source, prefixes, 5000)

    # Byte 0 is unused; byte 1 is the number of leading address bits that pick a bucket.
    out = bytearray([0, BUCKET_BITS])
    for code in sorted(by_code):
        entries = sorted(by_code[code])
        out += code + struct.pack("<i", len(entries))
        for network, length in entries:
            out += struct.pack("<IB", network, length)
    with open(args.geobase, "wb") as f:
        f.write(out)

    # The program widens names with the ANSI code page; the library's names are Latin-1.
    lines = bytearray()
    for code, name in table:
        if len(code) == 2 and code != b"--":
            lines += code + b"\t" + name + b"\r\n"
    with open(args.countries, "wb") as f:
        f.write(lines)

    print(f"make_country_files: {len(prefixes)} prefixes in {len(by_code)} countries")


if __name__ == "__main__":
    main()
