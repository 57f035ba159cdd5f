#!/usr/bin/env python3
"""Reads back the reports that app_report_tests wrote with hostile names (ReportRoundTripTest.cpp)
through Python's own readers: every HTML page through html.parser, every CSV file through csv.
Each table's title, header cells and data cells, each link and anchor, and each CSV row must be
exactly the texts in expected.json; no element may come from a name (a script, say).
Usage: report_check.py FOLDER
"""
import csv
import io
import json
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote

URL_SAFE = set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%#")
OWN_TAGS = {"html", "head", "meta", "title", "style", "body", "div", "b", "a", "br", "table",
            "tr", "td", "th"}


class ReportParser(HTMLParser):
    """Collects the report's tables (title, header, rows), links, anchors and every tag seen."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags = set()
        self.charset = None
        self.tables = []
        self.links = []
        self.anchors = []
        self.depth = 0  # of nested tables
        self.cell = None  # text of the open cell
        self.row = None
        self.header_row = False
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.tags.add(tag)
        if tag == "meta" and "charset=" in (attrs.get("content") or ""):
            self.charset = attrs["content"].split("charset=")[1].strip().lower()
        if tag == "table":
            self.depth += 1
            if attrs.get("class") == "border":
                self.tables.append({"title": "", "header": [], "rows": []})
        elif tag == "td" and attrs.get("class") == "title":
            self.in_title = True
        elif tag == "tr" and self.depth == 2:
            self.row = []
            self.header_row = False
        elif tag in ("td", "th") and self.depth == 2:
            self.cell = ""
            self.header_row = self.header_row or tag == "th"
        elif tag == "a":
            if "href" in attrs and self.depth == 2:
                self.links.append(attrs["href"])
            if "id" in attrs:
                self.anchors.append(attrs["id"])

    def handle_endtag(self, tag):
        if tag == "table":
            self.depth -= 1
        elif tag == "td" and self.in_title:
            self.in_title = False
            self.tables[-1]["title"] = self.tables[-1]["title"].strip()
        elif tag in ("td", "th") and self.cell is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            if self.header_row:
                self.tables[-1]["header"] = self.row
            else:
                self.tables[-1]["rows"].append(self.row)
            self.row = None

    def handle_data(self, data):
        if self.in_title:
            self.tables[-1]["title"] += data
        elif self.cell is not None:
            self.cell += data


def fail(message):
    print(f"report_check: {message}")
    sys.exit(1)


def check_html(folder, expected):
    path = os.path.join(folder, expected["file"])
    if not os.path.exists(path):
        fail(f"{expected['file']} was not written")
    raw = open(path, "rb").read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(f"{expected['file']} is no UTF-8: {error}")
    parser = ReportParser()
    parser.feed(text)
    parser.close()
    if parser.charset != "utf-8":
        fail(f"{expected['file']} declares charset {parser.charset!r}")
    foreign = parser.tags - OWN_TAGS
    if foreign:
        fail(f"{expected['file']}: elements made of names: {sorted(foreign)}")
    if parser.tables != expected["tables"]:
        for got, want in zip(parser.tables, expected["tables"]):
            if got != want:
                fail(f"{expected['file']}: table {want['title']!r} reads\n{got}\nnot\n{want}")
        fail(f"{expected['file']}: {len(parser.tables)} tables, not {len(expected['tables'])}")
    for href in parser.links:
        if not set(href) <= URL_SAFE:
            fail(f"{expected['file']}: link {href!r} is not percent-encoded")
    targets = [unquote(href) for href in parser.links]
    if targets != expected["links"]:
        fail(f"{expected['file']}: links {targets} not {expected['links']}")
    for target in targets:
        if not target.startswith("#") and not os.path.exists(os.path.join(folder, target)):
            fail(f"{expected['file']}: link to {target!r}, which was not written")
        if target.startswith("#") and target[1:] not in parser.anchors:
            fail(f"{expected['file']}: link to {target!r}, which the page does not define")
    if parser.anchors != expected["anchors"]:
        fail(f"{expected['file']}: anchors {parser.anchors} not {expected['anchors']}")
    return sum(len(table["rows"]) for table in parser.tables)


def check_csv(folder, expected):
    path = os.path.join(folder, expected["file"])
    if not os.path.exists(path):
        fail(f"{expected['file']} was not written")
    raw = open(path, "rb").read()
    if not raw.startswith(b"\xef\xbb\xbf"):
        fail(f"{expected['file']} has no UTF-8 byte-order mark")
    text = raw.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=expected["delimiter"]))
    if rows != expected["rows"]:
        for number, (got, want) in enumerate(zip(rows, expected["rows"]), 1):
            if got != want:
                fail(f"{expected['file']} line {number} reads\n{got}\nnot\n{want}")
        fail(f"{expected['file']}: {len(rows)} lines, not {len(expected['rows'])}")
    return len(rows)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    expected_path = os.path.join(folder, "expected.json")
    if not os.path.exists(expected_path):
        fail(f"{expected_path} is missing: app_report_tests writes it")
    expected = json.load(open(expected_path, encoding="utf-8"))
    cells = sum(check_html(folder, page) for page in expected["html"])
    lines = sum(check_csv(folder, table) for table in expected["csv"])
    print(f"report_check: {len(expected['html'])} pages ({cells} rows) and "
          f"{len(expected['csv'])} CSV files ({lines} lines) read back exactly")


if __name__ == "__main__":
    main()
