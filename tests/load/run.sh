#!/usr/bin/env bash
# Load: kml2csv -j 2 against -j 1 over 10,000 small files and over 50 files of 100 MB. Every file
# must convert, the two runs must give identical outputs, and the peak memory must stay small
# whatever the number and size of the files. Prints the figures kept in docs/reliability.md.
# Needs about 16 GB of free disk in TMPDIR; everything generated is removed at the end.
# Usage: tests/load/run.sh BUILD_FOLDER
set -euo pipefail
bin=${1:-build}/bin
memory_limit_kb=$((128 * 1024))
work=$(mktemp -d "${TMPDIR:-/tmp}/plexaroute-load-XXXXXX")
trap 'rm -rf "$work"' EXIT

# convert NAME JOBS: converts $work/NAME into $work/NAME-jJOBS and prints seconds and peak KiB.
convert() {
    local out="$work/$1-j$2"
    mkdir -p "$out"
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin/kml2csv" -r -j "$2" -o "$out" "$work/$1"
    read -r seconds peak <"$work/time"
    local converted
    converted=$(find "$out" -name '*.csv' | wc -l)
    printf '| %s | -j %s | %s files | %s s | %s MiB |\n' "$1" "$2" "$converted" "$seconds" $((peak / 1024))
    if [ "$peak" -gt "$memory_limit_kb" ]; then
        echo "FAIL: peak memory $peak KiB over $memory_limit_kb KiB" >&2
        exit 1
    fi
}

# check NAME COUNT: both runs converted COUNT files into identical outputs.
check() {
    for jobs in 1 2; do
        local count
        count=$(find "$work/$1-j$jobs" -name '*.csv' | wc -l)
        [ "$count" -eq "$2" ] || { echo "FAIL: $1 -j $jobs converted $count of $2" >&2; exit 1; }
    done
    diff -r -q "$work/$1-j1" "$work/$1-j2" >/dev/null || { echo "FAIL: $1: -j 1 and -j 2 differ" >&2; exit 1; }
    rm -rf "$work/$1-j1" "$work/$1-j2"
}

mkdir -p "$work/small"
for i in $(seq 1 10000); do
    printf '<kml><Document><name>File %d</name><Placemark><name>P%d</name><Point><coordinates>%d.5,47.1,0</coordinates></Point></Placemark></Document></kml>\n' \
        "$i" "$i" $((i % 180)) >"$work/small/f$i.kml"
done
echo '| Inputs | Jobs | Converted | Time | Peak memory |'
echo '|---|---|---|---|---|'
convert small 1
convert small 2
check small 10000
rm -rf "$work/small"

mkdir -p "$work/large"
"$bin/generate_kml" "$work/large/f01.kml" 100
for i in $(seq -w 2 50); do
    cp "$work/large/f01.kml" "$work/large/f$i.kml"
done
convert large 1
convert large 2
check large 50
echo "All converted; -j 2 outputs identical to -j 1."
