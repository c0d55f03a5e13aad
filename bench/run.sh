#!/usr/bin/env bash
# Throughput and memory of kml2csv against a bare libxml2 SAX parse, xml2 and cat on the same
# generated file, the placemark table (--table) against the flattened output on that file, the placemark
# table and the table of points (--points) against the bare libxml2 flattener; then
# -j 2 against -j 1 on twenty 10 MB files, and one large file read in blocks on both cores against
# one thread (PLEXAROUTE_BLOCKS=0), which the flattener comparison measures. Every comparison is made RUNS times
# (default 3); the ratios are taken within each run, and their medians are held against the
# targets. Throughput is given by elapsed time and by CPU time (user + system, all threads): on a
# shared machine the elapsed time also holds the waits for a core. BENCH_BIG=1 adds a 2 GB file for the memory comparison. Data goes to BENCH_DATA
# (default: BUILD/bench-data). The same file packed as a KMZ archive is converted against the plain
# file. BASELINE=path/to/another/kml2csv (an earlier build) adds it as a contender, side by side.
# Smaller runs: BENCH_MB (default 200) sizes the first file, FLAT_MB (default 100) the two files of
# the flattener comparison (generated and realistic), and BENCH_PARTS=0 leaves out the twenty files.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
data=${BENCH_DATA:-$build/bench-data}
runs=${RUNS:-3}
bench_mb=${BENCH_MB:-200}
flat_mb=${FLAT_MB:-100}
mkdir -p "$data"

generate() { # file size_mb [realistic]
    [ -s "$1" ] || "$bin/generate_kml" "$@"
}

# Runs a command once with its standard output discarded; sets `seconds`, `cpu` and `peak_kb`. Dirty
# pages left by an earlier contender are written back first, so that nobody pays for another's
# output. The times are the shell's, in thousandths (/usr/bin/time gives hundredths, too coarse for
# a tenth of a second); /usr/bin/time gives the peak memory.
measure() {
    local user system
    sync
    { TIMEFORMAT='%3R %3U %3S' && time /usr/bin/time -f '%M' -o "$data/.time" "$@" >/dev/null 2>&3; } 3>&2 2>"$data/.cpu"
    read -r seconds user system < <(tail -n 1 "$data/.cpu")
    peak_kb=$(tail -n 1 "$data/.time")
    cpu=$(echo "$user + $system + 0.0005" | bc -l) # never zero
}

# measure, for a contender that writes a result: the result ($1, a file or a pattern) is removed
# first, so that every contender writes a new file. Replacing an existing one costs more, in
# rename(2), which the file system makes safe against a crash by writing the new data out first:
# that is the price of a safe replacement, not of the engine.
measure_new() {
    local result=$1
    shift
    rm -f $result
    measure "$@"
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

small_name=bench-$bench_mb
small="$data/$small_name.kml"
generate "$small" "$bench_mb"
mb=$(mb_of "$small")
packed="$data/$small_name.kmz"
[ -s "$packed" ] || zip -q -j "$packed" "$small"
cat "$small" "$packed" >/dev/null # warm the page cache for every contender alike

printf 'One file of %.0f MB, MB/s by elapsed time (by CPU time)\n' "$mb"
printf '  kml2csv writes windows-1252 to a file; kml2csv stdout and xml2 write to standard output;\n'
printf '  kml2csv --table writes the placemark table to a file; kmz is kml2csv on the same file packed in\n'
printf '  a KMZ archive (MB/s of the plain file); kml2csv reads the file in blocks on both cores, with -j 1\n'
printf '  and with the default -j; one thread is kml2csv -j 1 with PLEXAROUTE_BLOCKS=0\n'
printf '  %-3s %6s %13s %13s %15s %13s %15s %13s %13s %13s%s\n' run cat "libxml2 SAX" kml2csv "kml2csv stdout" xml2 \
    "kml2csv --table" kmz "one thread" "default -j" "${BASELINE:+      baseline}"
contenders=(sax file stdout xml2 table kmz one all)
[ -n "${BASELINE:-}" ] && contenders+=(baseline)
peaks=()
table_peaks=()
table_ratios=()
table_cpu_ratios=()
mkdir -p "$data/table"
declare -A rates cpu_rates sax_ratios sax_cpu_ratios xml2_ratios xml2_cpu_ratios
kmz_ratios=() baseline_ratios=() baseline_cpu_ratios=()
declare -A busy_ratios # CPU time / elapsed time, by way of running
block_gains=()         # elapsed time, one thread / in blocks
blocks_differ=0
for run in $(seq 1 "$runs"); do
    measure cat "$small"
    cat_rate=$(rate "$mb" "$seconds")
    for c in "${contenders[@]}"; do
        case $c in
        sax) measure "$bin/sax_baseline" "$small" ;;
        file)
            measure_new "$data/${small_name}.csv" "$bin/kml2csv" -j 1 -o "$data" "$small" && peaks+=("$peak_kb")
            busy_ratios[file]+=" $(ratio "$cpu" "$seconds")" file_seconds=$seconds
            ;;
        one)
            mv "$data/${small_name}.csv" "$data/${small_name}-blocks.csv"
            measure_new "$data/${small_name}.csv" env PLEXAROUTE_BLOCKS=0 "$bin/kml2csv" -j 1 -o "$data" "$small"
            block_gains+=("$(ratio "$seconds" "$file_seconds")")
            cmp -s "$data/${small_name}.csv" "$data/${small_name}-blocks.csv" || blocks_differ=1
            ;;
        all)
            measure_new "$data/${small_name}.csv" "$bin/kml2csv" -o "$data" "$small"
            busy_ratios[all]+=" $(ratio "$cpu" "$seconds")"
            ;;
        stdout) measure sh -c '"$1" - < "$2"' kml2csv "$bin/kml2csv" "$small" ;;
        xml2) measure sh -c 'xml2 < "$1"' xml2 "$small" ;;
        table)
            measure_new "$data/table/${small_name}.csv" "$bin/kml2csv" -j 1 --table -o "$data/table" "$small" &&
                table_peaks+=("$peak_kb")
            ;;
        kmz) measure_new "$data/${small_name}.csv" "$bin/kml2csv" -j 1 -o "$data" "$packed" ;;
        baseline) measure_new "$data/${small_name}.csv" "$BASELINE" -j 1 -o "$data" "$small" ;;
        esac
        rates[$c]=$(rate "$mb" "$seconds") cpu_rates[$c]=$(rate "$mb" "$cpu")
    done
    kmz_ratios+=("$(ratio "${rates[kmz]}" "${rates[one]}")") # a KMZ entry is read in one go
    if [ -n "${BASELINE:-}" ]; then
        baseline_ratios+=("$(ratio "${rates[file]}" "${rates[baseline]}")")
        baseline_cpu_ratios+=("$(ratio "${cpu_rates[file]}" "${cpu_rates[baseline]}")")
    fi
    printf '  %-3s %6s' "$run" "$cat_rate"
    for c in "${contenders[@]}"; do printf ' %6s (%4s)' "${rates[$c]}" "${cpu_rates[$c]}"; done
    printf '\n'
    for kind in file stdout; do
        sax_ratios[$kind]+=" $(ratio "${rates[$kind]}" "${rates[sax]}")"
        sax_cpu_ratios[$kind]+=" $(ratio "${cpu_rates[$kind]}" "${cpu_rates[sax]}")"
        xml2_ratios[$kind]+=" $(ratio "${rates[$kind]}" "${rates[xml2]}")"
        xml2_cpu_ratios[$kind]+=" $(ratio "${cpu_rates[$kind]}" "${cpu_rates[xml2]}")"
    done
    # The table is read on one thread: it is held against the flattened lines read so.
    table_ratios+=("$(ratio "${rates[table]}" "${rates[one]}")")
    table_cpu_ratios+=("$(ratio "${cpu_rates[table]}" "${cpu_rates[one]}")")
done
k_peak=$(median "${peaks[@]}")
table_peak=$(median "${table_peaks[@]}")

if [ "${BENCH_BIG:-0}" = 1 ]; then
    big="$data/bench-2000.kml"
    generate "$big" 2000
    measure_new "$data/bench-2000.csv" "$bin/kml2csv" -j 1 -o "$data" "$big"
    big_peak=$peak_kb
    printf '\nOne file of %.0f MB: kml2csv %s MB/s, peak memory %s KB\n' \
        "$(mb_of "$big")" "$(rate "$(mb_of "$big")" "$seconds")" "$big_peak"
fi

# Our own scanner against a bare libxml2 flattener writing the same lines, and against the
# libxml2 path of kml2csv (PLEXAROUTE_PARSER=libxml2), on a generated file and on a realistic one
# (CR LF, long coordinate strings, long CDATA descriptions, SchemaData) of FLAT_MB each; the three
# outputs of each must be identical bytes. Every contender writes a new result.
declare -A yard_ratios yard_cpu_ratios path_ratios identical
flatten_against_baseline() { # shape: generated or realistic
    local shape=$1 name="flat-$1-$flat_mb" file mb
    file="$data/$name.kml"
    if [ "$shape" = realistic ]; then generate "$file" "$flat_mb" realistic; else generate "$file" "$flat_mb"; fi
    mb=$(mb_of "$file")
    cat "$file" >/dev/null
    mkdir -p "$data/fast" "$data/libxml2"
    printf '\n%s file of %.0f MB, MB/s by elapsed time (by CPU time), all three writing windows-1252 to a file\n' \
        "${shape^}" "$mb"
    printf '  %-3s %17s %15s %17s\n' run "bare libxml2" "one thread" "kml2csv libxml2"
    for run in $(seq 1 "$runs"); do
        measure_new "$data/baseline.csv" "$bin/flatten_baseline" "$file" "$data/baseline.csv"
        local yard=$seconds yard_cpu=$cpu
        measure_new "$data/fast/$name.csv" env PLEXAROUTE_BLOCKS=0 "$bin/kml2csv" -j 1 -o "$data/fast" "$file"
        local fast=$seconds fast_cpu=$cpu
        measure_new "$data/libxml2/$name.csv" env PLEXAROUTE_PARSER=libxml2 "$bin/kml2csv" -j 1 -o "$data/libxml2" "$file"
        local slow=$seconds slow_cpu=$cpu
        printf '  %-3s %10s (%4s) %8s (%4s) %10s (%4s)\n' "$run" "$(rate "$mb" "$yard")" "$(rate "$mb" "$yard_cpu")" \
            "$(rate "$mb" "$fast")" "$(rate "$mb" "$fast_cpu")" "$(rate "$mb" "$slow")" "$(rate "$mb" "$slow_cpu")"
        yard_ratios[$shape]+=" $(ratio "$yard" "$fast")" yard_cpu_ratios[$shape]+=" $(ratio "$yard_cpu" "$fast_cpu")"
        path_ratios[$shape]+=" $(ratio "$slow" "$fast")"
    done
    identical[$shape]=yes
    cmp -s "$data/baseline.csv" "$data/fast/$name.csv" && cmp -s "$data/baseline.csv" "$data/libxml2/$name.csv" ||
        identical[$shape]=NO
    printf '  identical bytes: %s\n' "${identical[$shape]}"
}
flatten_against_baseline generated
flatten_against_baseline realistic

# The placemark table against the same bare libxml2 flattener on the same generated FLAT_MB file: the table
# reads every element as the flattener does, and writes one row per placemark instead of a line per
# value.
table_file="$data/flat-generated-$flat_mb.kml" table_mb=$(mb_of "$table_file")
mkdir -p "$data/table-flat"
printf '\nThe placemark table on the %.0f MB file, MB/s by elapsed time (by CPU time)\n' "$table_mb"
printf '  %-3s %17s %17s\n' run "bare libxml2" "kml2csv --table"
table_yard_ratios=() table_yard_cpu_ratios=()
for run in $(seq 1 "$runs"); do
    measure_new "$data/baseline.csv" "$bin/flatten_baseline" "$table_file" "$data/baseline.csv"
    yard=$seconds yard_cpu=$cpu
    measure_new "$data/table-flat/flat-generated-$flat_mb.csv" "$bin/kml2csv" -j 1 --table -o "$data/table-flat" "$table_file"
    printf '  %-3s %10s (%4s) %10s (%4s)\n' "$run" "$(rate "$table_mb" "$yard")" "$(rate "$table_mb" "$yard_cpu")" \
        "$(rate "$table_mb" "$seconds")" "$(rate "$table_mb" "$cpu")"
    table_yard_ratios+=("$(ratio "$yard" "$seconds")") table_yard_cpu_ratios+=("$(ratio "$yard_cpu" "$cpu")")
done

# The table of points against the same flattener on the same file: one row per coordinate tuple,
# each placemark's points (and a track's times, coordinates and arrays) spooled until it ends.
mkdir -p "$data/points-flat"
printf '\nThe table of points on the %.0f MB file, MB/s by elapsed time (by CPU time)\n' "$table_mb"
printf '  %-3s %17s %17s\n' run "bare libxml2" "kml2csv --points"
points_cpu_ratios=()
for run in $(seq 1 "$runs"); do
    measure_new "$data/baseline.csv" "$bin/flatten_baseline" "$table_file" "$data/baseline.csv"
    yard=$seconds yard_cpu=$cpu
    measure_new "$data/points-flat/flat-generated-$flat_mb.csv" "$bin/kml2csv" -j 1 --points -o "$data/points-flat" \
        "$table_file"
    printf '  %-3s %10s (%4s) %10s (%4s)\n' "$run" "$(rate "$table_mb" "$yard")" "$(rate "$table_mb" "$yard_cpu")" \
        "$(rate "$table_mb" "$seconds")" "$(rate "$table_mb" "$cpu")"
    points_cpu_ratios+=("$(ratio "$yard_cpu" "$cpu")")
done

files=()
[ "${BENCH_PARTS:-1}" = 0 ] || for i in $(seq -w 1 20); do
    files+=("$data/part-$i.kml")
    generate "$data/part-$i.kml" 10
done
[ "${#files[@]}" = 0 ] || cat "${files[@]}" >/dev/null
[ "${#files[@]}" = 0 ] || printf '\nTwenty 10 MB files, seconds\n  %-4s %6s %6s %8s\n' run "-j 1" "-j 2" speed-up
speedups=()
[ "${#files[@]}" = 0 ] || for run in $(seq 1 "$runs"); do
    measure_new "$data/part-*.csv" "$bin/kml2csv" -j 1 "${files[@]}"; one=$seconds
    measure_new "$data/part-*.csv" "$bin/kml2csv" -j 2 "${files[@]}"; two=$seconds
    speedups+=("$(ratio "$one" "$two")")
    printf '  %-4s %6.2f %6.2f %8s\n' "$run" "$one" "$two" "${speedups[-1]}"
done

printf '\nAgainst the targets (medians of %s runs)\n' "$runs"
# shellcheck disable=SC2086 # the values of the runs are a blank-separated list
for kind in file stdout; do
    name="kml2csv$([ "$kind" = stdout ] && echo ' stdout' || true)"
    verdict "$name / libxml2 SAX, elapsed" "$(median ${sax_ratios[$kind]})" 0.75 ge ${sax_ratios[$kind]}
    verdict "$name / libxml2 SAX, CPU" "$(median ${sax_cpu_ratios[$kind]})" 0.75 ge ${sax_cpu_ratios[$kind]}
    verdict "$name / xml2, elapsed" "$(median ${xml2_ratios[$kind]})" 2 ge ${xml2_ratios[$kind]}
    verdict "$name / xml2, CPU" "$(median ${xml2_cpu_ratios[$kind]})" 2 ge ${xml2_cpu_ratios[$kind]}
done
for shape in generated realistic; do
    verdict "one thread / bare flattener, $shape, elapsed" "$(median ${yard_ratios[$shape]})" 2 ge \
        ${yard_ratios[$shape]}
    verdict "one thread / bare flattener, $shape, CPU" "$(median ${yard_cpu_ratios[$shape]})" 3.5 ge \
        ${yard_cpu_ratios[$shape]}
    printf '  %-44s %6s  (runs:%s)\n' "kml2csv / libxml2 path, $shape, elapsed" \
        "$(median ${path_ratios[$shape]})" "${path_ratios[$shape]}"
    printf '  %-44s %6s\n' "identical bytes, $shape $flat_mb MB file" "${identical[$shape]}"
done
verdict "kml2csv --table / bare libxml2 flattener, CPU" "$(median "${table_yard_cpu_ratios[@]}")" 1.6 ge \
    "${table_yard_cpu_ratios[@]}"
printf '  %-44s %6s  (runs: %s)\n' "kml2csv --table / bare libxml2 flattener, elapsed" \
    "$(median "${table_yard_ratios[@]}")" "${table_yard_ratios[*]}"
verdict "kml2csv --points / bare libxml2 flattener, CPU" "$(median "${points_cpu_ratios[@]}")" 1.2 ge \
    "${points_cpu_ratios[@]}"
verdict "kml2csv --table / one thread, elapsed" "$(median "${table_ratios[@]}")" 0.5 ge "${table_ratios[@]}"
verdict "kml2csv --table / one thread, CPU" "$(median "${table_cpu_ratios[@]}")" 0.5 ge "${table_cpu_ratios[@]}"
verdict "KMZ / plain file, elapsed" "$(median "${kmz_ratios[@]}")" 0.75 ge "${kmz_ratios[@]}"
verdict "kml2csv -j 1 in blocks, CPU / elapsed" "$(median ${busy_ratios[file]})" 1.5 ge ${busy_ratios[file]}
verdict "kml2csv in blocks, CPU / elapsed" "$(median ${busy_ratios[all]})" 1.5 ge ${busy_ratios[all]}
printf '  %-44s %6s  (runs: %s)\n' "kml2csv -j 1 in blocks / one thread, elapsed" \
    "$(median "${block_gains[@]}")" "${block_gains[*]}"
printf '  %-44s %6s\n' "blocks and one thread, identical bytes" "$([ "$blocks_differ" = 0 ] && echo pass || echo FAIL)"
if [ -n "${BASELINE:-}" ]; then
    verdict "kml2csv / baseline, elapsed" "$(median "${baseline_ratios[@]}")" 0.95 ge "${baseline_ratios[@]}"
    verdict "kml2csv / baseline, CPU" "$(median "${baseline_cpu_ratios[@]}")" 0.95 ge "${baseline_cpu_ratios[@]}"
fi
[ "${#speedups[@]}" = 0 ] || verdict "-j 2 speed-up over -j 1" "$(median "${speedups[@]}")" 1.7 ge "${speedups[@]}"
printf '  %-44s %6s KB (runs: %s)\n' "kml2csv peak memory, $bench_mb MB file" "$k_peak" "${peaks[*]}"
printf '  %-44s %6s KB (runs: %s)\n' "kml2csv --table peak memory, $bench_mb MB file" "$table_peak" "${table_peaks[*]}"
if [ -n "${big_peak:-}" ]; then
    verdict "peak memory, 2 GB / 200 MB file" "$(ratio "$big_peak" "$k_peak")" 1.10 le "$big_peak KB"
fi
