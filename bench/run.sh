#!/usr/bin/env bash
# Throughput and memory of kml2csv against a bare libxml2 SAX parse, xml2 and cat, from one run on
# the same generated file; then -j 2 against -j 1 on twenty 10 MB files. BENCH_BIG=1 adds a 2 GB
# file for the memory comparison. Data goes to BENCH_DATA (default: BUILD/bench-data).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
data=${BENCH_DATA:-$build/bench-data}
mkdir -p "$data"

generate() { # file size_mb
    [ -s "$1" ] || "$bin/generate_kml" "$1" "$2"
}

# Runs a command once with output discarded; sets `seconds` and `peak_kb`.
measure() {
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$data/.peak" "$@" >/dev/null
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc -l)
    peak_kb=$(tail -n 1 "$data/.peak")
}

mb_of() { echo "$(stat -c %s "$1") / 1048576" | bc -l; }
rate() { printf '%.0f' "$(echo "$1 / $2" | bc -l)"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

small="$data/bench-200.kml"
generate "$small" 200
mb=$(mb_of "$small")
cat "$small" >/dev/null # warm the page cache for every contender alike

measure cat "$small"; cat_rate=$(rate "$mb" "$seconds")
measure "$bin/sax_baseline" "$small"; sax_rate=$(rate "$mb" "$seconds")
measure "$bin/kml2csv" -j 1 -o "$data" "$small"; k_rate=$(rate "$mb" "$seconds"); k_peak=$peak_kb
measure sh -c 'xml2 < "$1"' xml2 "$small"; xml2_rate=$(rate "$mb" "$seconds")

printf '\nOne file of %.0f MB\n' "$mb"
printf '  %-28s %8s MB/s\n' "cat" "$cat_rate" "libxml2 SAX, empty handlers" "$sax_rate" "kml2csv" "$k_rate" "xml2" "$xml2_rate"
printf '  kml2csv / libxml2 SAX: %s (target >= 0.75)\n' "$(ratio "$k_rate" "$sax_rate")"
printf '  kml2csv / xml2:        %s (target >= 2)\n' "$(ratio "$k_rate" "$xml2_rate")"
printf '  kml2csv peak memory:   %s KB\n' "$k_peak"

if [ "${BENCH_BIG:-0}" = 1 ]; then
    big="$data/bench-2000.kml"
    generate "$big" 2000
    measure "$bin/kml2csv" -j 1 -o "$data" "$big"
    printf '\nOne file of %.0f MB: kml2csv %s MB/s, peak memory %s KB (%s of the 200 MB peak; target <= 1.10)\n' \
        "$(mb_of "$big")" "$(rate "$(mb_of "$big")" "$seconds")" "$peak_kb" "$(ratio "$peak_kb" "$k_peak")"
fi

files=()
for i in $(seq -w 1 20); do
    files+=("$data/part-$i.kml")
    generate "$data/part-$i.kml" 10
done
cat "${files[@]}" >/dev/null
measure "$bin/kml2csv" -j 1 "${files[@]}"; one=$seconds
measure "$bin/kml2csv" -j 2 "${files[@]}"; two=$seconds
printf '\nTwenty 10 MB files: -j 1 %.2f s, -j 2 %.2f s, speed-up %s (target >= 1.7)\n' "$one" "$two" "$(ratio "$one" "$two")"
