#!/usr/bin/env bash
# Runs the capture benchmark, the real road at line rate: in test namespaces of its own
# ($TOLLGATE_NETNS, default "tgbench", made by scripts/test-network), capture_bench.exe counts
# under Wine on the test host 10.99.0.1 while the native capture_sender sends it FRAMES frames of
# mixed traffic from the peer as fast as it can; RUNS runs, each a new process. Prints each run's
# offered rate, the frames the test host's interface received, the capture library's drop count
# and the counted bytes against the exact total, then one row per run. The sender uses THREADS
# threads (default 4): with a capture on the other end one thread reaches about 0.6 M frames/s on
# this veth, four about 1 GbE's small-frame line rate (1.488 M frames/s) or more.
# Usage: bench/capture/capture_bench.sh [RUNS [FRAMES [THREADS]]]
#        (as root; TOLLGATE_BUILD names the build, default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TOLLGATE_BUILD:-$root/build}
runs=${1:-5}
frames=${2:-2000000}
threads=${3:-4}
ns=${TOLLGATE_NETNS:-tgbench}
bench=$build/bench/capture/capture_bench.exe
sender=$build/bench/capture/capture_sender
if [ ! -f "$bench" ] || [ ! -x "$sender" ]; then
  echo "capture_bench: build it first: cmake --build $build --target capture_bench capture_sender" >&2
  exit 1
fi

export TOLLGATE_NETNS=$ns
export TOLLGATE_RUN_DIR=$build/capture-bench
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix of its own, whose wineserver and services start inside the namespace, so that Wine's
# IP Helper sees the namespace's interfaces.
export WINEPREFIX=$build/wineprefix-capture-bench
mkdir -p "$TOLLGATE_RUN_DIR"

teardown() {
  ip netns exec "$ns" wineserver -k 2>/dev/null || true
  "$root/scripts/test-network" down
}
if ! "$root/scripts/test-network" up; then
  echo "capture_bench: skipped: it needs network namespaces (root)" >&2
  exit 0
fi
trap teardown EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "capture_bench: creating the Wine prefix"
  ip netns exec "$ns" sh -c 'wineboot -i && wineserver -w' >/dev/null 2>&1
fi
"$root/scripts/wine-fonts" "$WINEPREFIX"
ip netns exec "$ns" sh -c 'wineserver -p && wine wineboot' >/dev/null 2>&1

received() { ip netns exec "$ns" cat /sys/class/net/vA/statistics/rx_packets; }

echo "capture benchmark: $runs runs of $frames frames, $threads sender threads; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
rows=()
for run in $(seq "$runs"); do
  log=$TOLLGATE_RUN_DIR/run-$run.log
  before=$(received)
  ip netns exec "$ns" wine "$bench" "$frames" >"$log" 2>&1 &
  counter=$!
  for _ in $(seq 600); do
    grep -q '^ready' "$log" && break
    kill -0 "$counter" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^ready' "$log"; then
    cat "$log" >&2
    echo "capture_bench: the counting side did not start" >&2
    exit 1
  fi
  offered=$(ip netns exec "${ns}peer" "$sender" vB "$frames" "$threads")
  wait "$counter"
  delivered=$(($(received) - before))

  echo "--- run $run"
  echo "$offered"
  echo "test host's interface received $delivered frames"
  grep -v '^ready' "$log"
  rate=$(sed -n 's/.*s: \([0-9]*\) frames\/s.*/\1/p' <<<"$offered")
  queued=$(sed -n 's/^frames queued by the sink: \([0-9]*\) .*/\1/p' "$log")
  dropped=$(sed -n 's/.*capture library dropped \([0-9]*\).*/\1/p' "$log")
  result=$(sed -n 's/^result: \([^;]*\);.*(\(.*\) missing).*/\1, \2 missing/p' "$log")
  rows+=("$(printf '%3s %14s %12s %12s %10s   %s' "$run" "$rate" "$delivered" "$queued" \
    "$dropped" "$result")")
done

echo "--- summary ($frames frames per run)"
printf '%3s %14s %12s %12s %10s   %s\n' run "offered fr/s" delivered queued "pcap drops" \
  "counted bytes"
printf '%s\n' "${rows[@]}"
