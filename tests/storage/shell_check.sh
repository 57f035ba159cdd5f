#!/usr/bin/env bash
# Checks that database files pass between the program and other SQLite programs: the Linux
# sqlite3 shell makes a file of the older layout, the program (open_database.exe under Wine)
# converts it and creates a new one, and the shell checks and reads both.
# Usage: shell_check.sh <open_database.exe>; WINEPREFIX names the prefix to run it in.
set -euo pipefail
tool=$1
command -v sqlite3 >/dev/null || { echo "shell check: no sqlite3 shell (run scripts/setup)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
expect() { # name, actual, expected
  if [ "$2" != "$3" ]; then
    printf 'shell check: %s\n  got:      %s\n  expected: %s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
open_with_program() { # file; prints the version the program reports
  wine "$tool" "Z:${1//\//\\}" | tr -d '\r'
}

sqlite3 "$work/old.db" "
  create table MAIN(ID integer, NAME text, RECV float, SENT float, HOST varchar(32),
                    PORT integer, CACHE integer, ENABLED integer);
  insert into MAIN values (1, 'Web r$(printf '\xc3\xa9')seau', 100, 200, '0.0.0.0', 80, 1, 1),
                          (2, 'Peer', 5, 6, '00-1A-2B-3C-4D-5E', 443, 0, 0);"
expect "version after converting" "$(open_with_program "$work/old.db")" "2.3.0.0"
expect "integrity of the converted file" "$(sqlite3 "$work/old.db" 'pragma integrity_check')" ok
expect "converted filters" "$(sqlite3 "$work/old.db" 'select * from MAIN order by ID')" \
  "$(printf '1|Web r\xc3\xa9seau|100.0|200.0|0.0.0.0|1|1\n2|Peer|5.0|6.0|00-1A-2B-3C-4D-5E|0|0')"
expect "converted ports" "$(sqlite3 "$work/old.db" 'select ID, PORT1 from PORT_FILTER order by ID')" \
  "$(printf '1|80\n2|443')"
expect "stored version" "$(sqlite3 "$work/old.db" 'select * from INFO')" "VERSION|2.9.0"

expect "version of a new file" "$(open_with_program "$work/new.db")" "2.9.0"
expect "integrity of the new file" "$(sqlite3 "$work/new.db" 'pragma integrity_check')" ok
expect "tables of the new file" \
  "$(sqlite3 "$work/new.db" "select group_concat(name, ' ') from
       (select name from sqlite_master where type = 'table' order by name)")" \
  "HISTORY HOSTNAMES HOSTS INFO IP_FILTER MAIN PORT_FILTER"
expect "version of the new file" "$(sqlite3 "$work/new.db" 'select * from INFO')" "VERSION|2.9.0"

[ "$failures" -eq 0 ] || exit 1
echo "shell check: the program and the sqlite3 shell read each other's files"
