#!/usr/bin/env bash
# Throughput and memory of kml2csv against a bare libxml2 SAX parse, xml2 and cat on the same
# generated file; then -j 2 against -j 1 on twenty 10 MB files. Every comparison is made RUNS times
# (default 3); the ratios are taken within each run, and their medians are held against the
# targets. BENCH_BIG=1 adds a 2 GB file for the memory comparison. Data goes to BENCH_DATA
# (default: BUILD/bench-data).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
data=${BENCH_DATA:-$build/bench-data}
runs=${RUNS:-3}
mkdir -p "$data"

generate() { # file size_mb
    [ -s "$1" ] || "$bin/generate_kml" "$1" "$2"
}

# Runs a command once with its standard output discarded; sets `seconds` and `peak_kb`. Dirty
# pages left by an earlier contender are written back first, so that nobody pays for another's
# output.
measure() {
    local start end
    sync
    start=$(date +%s.%N)
    /usr/bin/time -f %M -o "$data/.peak" "$@" >/dev/null
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc -l)
    peak_kb=$(tail -n 1 "$data/.peak")
}

mb_of() { echo "$(stat -c %s "$1") / 1048576" | bc -l; }
rate() { printf '%.0f' "$(echo "$1 / $2" | bc -l)"; }
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Prints one target line: name, median, target, comparison (ge or le), the values of every run.
verdict() {
    local name=$1 value=$2 target=$3 sense=$4 verdict=FAIL
    shift 4
    if [ "$(echo "$value $([ "$sense" = ge ] && echo '>=' || echo '<=') $target" | bc -l)" = 1 ]; then
        verdict=pass
    fi
    printf '  %-44s %6s  (target %s %s; runs: %s)  %s\n' "$name" "$value" \
        "$([ "$sense" = ge ] && echo '>=' || echo '<=')" "$target" "$*" "$verdict"
}

small="$data/bench-200.kml"
generate "$small" 200
mb=$(mb_of "$small")
cat "$small" >/dev/null # warm the page cache for every contender alike

printf 'One file of %.0f MB, MB/s (kml2csv writes windows-1252 to a file, or to stdout; xml2 to stdout)\n' "$mb"
printf '  %-4s %6s %6s %12s %14s %6s %14s %14s\n' run cat SAX "kml2csv" "kml2csv stdout" xml2 "kml2csv/SAX" "kml2csv/xml2"
sax_ratios=() xml2_ratios=() stdout_sax_ratios=() stdout_xml2_ratios=() peaks=()
for run in $(seq 1 "$runs"); do
    measure cat "$small"; cat_rate=$(rate "$mb" "$seconds")
    measure "$bin/sax_baseline" "$small"; sax_rate=$(rate "$mb" "$seconds")
    measure "$bin/kml2csv" -j 1 -o "$data" "$small"; k_rate=$(rate "$mb" "$seconds"); peaks+=("$peak_kb")
    measure sh -c '"$1" - < "$2"' kml2csv "$bin/kml2csv" "$small"; s_rate=$(rate "$mb" "$seconds")
    measure sh -c 'xml2 < "$1"' xml2 "$small"; xml2_rate=$(rate "$mb" "$seconds")
    sax_ratios+=("$(ratio "$k_rate" "$sax_rate")") xml2_ratios+=("$(ratio "$k_rate" "$xml2_rate")")
    stdout_sax_ratios+=("$(ratio "$s_rate" "$sax_rate")") stdout_xml2_ratios+=("$(ratio "$s_rate" "$xml2_rate")")
    printf '  %-4s %6s %6s %12s %14s %6s %14s %14s\n' "$run" "$cat_rate" "$sax_rate" "$k_rate" "$s_rate" \
        "$xml2_rate" "${sax_ratios[-1]} / ${stdout_sax_ratios[-1]}" "${xml2_ratios[-1]} / ${stdout_xml2_ratios[-1]}"
done
k_peak=$(median "${peaks[@]}")
printf '  (ratios: kml2csv to a file / kml2csv to stdout)\n'

if [ "${BENCH_BIG:-0}" = 1 ]; then
    big="$data/bench-2000.kml"
    generate "$big" 2000
    measure "$bin/kml2csv" -j 1 -o "$data" "$big"
    big_peak=$peak_kb
    printf '\nOne file of %.0f MB: kml2csv %s MB/s, peak memory %s KB\n' \
        "$(mb_of "$big")" "$(rate "$(mb_of "$big")" "$seconds")" "$big_peak"
fi

files=()
for i in $(seq -w 1 20); do
    files+=("$data/part-$i.kml")
    generate "$data/part-$i.kml" 10
done
cat "${files[@]}" >/dev/null
printf '\nTwenty 10 MB files, seconds\n  %-4s %6s %6s %8s\n' run "-j 1" "-j 2" speed-up
speedups=()
for run in $(seq 1 "$runs"); do
    measure "$bin/kml2csv" -j 1 "${files[@]}"; one=$seconds
    measure "$bin/kml2csv" -j 2 "${files[@]}"; two=$seconds
    speedups+=("$(ratio "$one" "$two")")
    printf '  %-4s %6.2f %6.2f %8s\n' "$run" "$one" "$two" "${speedups[-1]}"
done

printf '\nAgainst the targets (medians of %s runs)\n' "$runs"
verdict "kml2csv / libxml2 SAX" "$(median "${sax_ratios[@]}")" 0.75 ge "${sax_ratios[@]}"
verdict "kml2csv / xml2" "$(median "${xml2_ratios[@]}")" 2 ge "${xml2_ratios[@]}"
verdict "kml2csv stdout / libxml2 SAX (no file write)" "$(median "${stdout_sax_ratios[@]}")" 0.75 ge \
    "${stdout_sax_ratios[@]}"
verdict "kml2csv stdout / xml2 (both to stdout)" "$(median "${stdout_xml2_ratios[@]}")" 2 ge "${stdout_xml2_ratios[@]}"
verdict "-j 2 speed-up over -j 1" "$(median "${speedups[@]}")" 1.7 ge "${speedups[@]}"
printf '  %-44s %6s KB (runs: %s)\n' "kml2csv peak memory, 200 MB file" "$k_peak" "${peaks[*]}"
if [ -n "${big_peak:-}" ]; then
    verdict "peak memory, 2 GB / 200 MB file" "$(ratio "$big_peak" "$k_peak")" 1.10 le "$big_peak KB"
fi
