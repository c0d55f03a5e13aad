#!/usr/bin/env bash
# The cost of odd shapes of XML: kml2csv -j 1 against the bare libxml2 flattener
# (bench/flatten_baseline), by CPU time (user + system), on files of SIZE_MB (default 20) made here,
# each a single shape: deep nesting, many attributes, tiny and empty elements, long CDATA sections,
# entity references, CR LF line ends, accented text, Japanese text. Each pair is measured RUNS times
# (default 3), alternating, and the least CPU time of each is kept. The outputs must be identical
# bytes, but for Japanese text: the bare flattener writes '?' for what windows-1252 lacks, kml2csv
# refuses it, so there kml2csv writes UTF-8 and only the times compare. BASELINE=path/to/kml2csv (an
# earlier build) adds it as a column. Prints a Markdown table.
#   bench/odd_shapes.sh [BUILD]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/bin"
data=${BENCH_DATA:-$build/bench-data}/shapes
runs=${RUNS:-3}
size_mb=${SIZE_MB:-20}
mkdir -p "$data"

# Writes shape $1 of about $size_mb MB to $2, by repeating one block of XML inside a root element.
make_shape() {
    [ -s "$2" ] && return
    /usr/bin/python3 - "$1" "$2" "$size_mb" <<'EOF'
import sys
shape, path, size = sys.argv[1], sys.argv[2], int(sys.argv[3]) << 20
end = "\n"
if shape == "deep":
    depth = 200
    block = "".join(f"<n{i}>" for i in range(depth)) + "v" + "".join(f"</n{i}>" for i in reversed(range(depth))) + "\n"
elif shape == "attributes":
    block = "<item " + " ".join(f'a{i}="value {i}"' for i in range(40)) + ">x</item>\n"
elif shape == "tiny":
    block = "<r><a/><b></b><c>1</c><d/><e>2</e><f/></r>\n"
elif shape == "cdata":
    block = "<d><![CDATA[" + ("<p>Long description, with <b>markup</b> kept as it stands.</p>\n" * 20000) + "]]></d>\n"
elif shape == "entities":
    block = "<t>Fish &amp; chips &lt;cheap&gt; at &quot;Joe&apos;s&quot; &#233;t&#xE9; &#163;5</t>\n"
elif shape == "crlf":
    block = "<p>\r\n  <name>Line one\r\nline two</name>\r\n  <c>-9.1,38.7,0\r\n-9.2,38.8,0</c>\r\n</p>\r\n"
    end = "\r\n"
elif shape == "accented":
    block = "<p><name>Café São João, Zürich Straße, Señora Lucía, Øresund, Fjällstugan</name></p>\n"
elif shape == "japanese":
    block = "<p><name>富士山の吉田ルート、五合目から山頂まで。京都の哲学の道。</name></p>\n"
with open(path, "w", encoding="utf-8", newline="") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>' + end + "<root>" + end)
    written = 0
    while written < size:
        out.write(block)
        written += len(block.encode("utf-8"))
    out.write("</root>" + end)
EOF
}

least_cpu() { # command...: the CPU time of one run, user + system
    /usr/bin/time -f '%U %S' -o "$data/.time" "$@" >/dev/null 2>&1
    awk '{printf "%.2f", $1 + $2}' "$data/.time"
}

min() { printf '%s\n' "$@" | sort -g | head -n 1; }

printf '| shape | MB | bare libxml2 flattener, CPU s | kml2csv, CPU s | ratio |%s identical |\n' \
    "${BASELINE:+ baseline kml2csv, CPU s | baseline ratio |}"
printf '|---|---|---|---|---|%s---|\n' "${BASELINE:+---|---|}"
for shape in deep attributes tiny cdata entities crlf accented japanese; do
    file="$data/$shape.xml"
    make_shape "$shape" "$file"
    encoding=windows-1252
    [ "$shape" = japanese ] && encoding=utf-8
    bare=() ours=() theirs=()
    for _ in $(seq 1 "$runs"); do
        rm -f "$data/bare.csv" "$data/$shape.csv"
        bare+=("$(least_cpu "$bin/flatten_baseline" "$file" "$data/bare.csv")")
        ours+=("$(least_cpu "$bin/kml2csv" -j 1 --encoding "$encoding" -o "$data" "$file")")
        if [ -n "${BASELINE:-}" ]; then
            mkdir -p "$data/baseline"
            rm -f "$data/baseline/$shape.csv"
            theirs+=("$(least_cpu "$BASELINE" -j 1 --encoding "$encoding" -o "$data/baseline" "$file")")
        fi
    done
    identical=yes
    if [ "$shape" = japanese ]; then
        identical="n/a (UTF-8)"
    elif ! cmp -s "$data/bare.csv" "$data/$shape.csv"; then
        identical=NO
    fi
    b=$(min "${bare[@]}") o=$(min "${ours[@]}")
    extra=""
    if [ -n "${BASELINE:-}" ]; then
        t=$(min "${theirs[@]}")
        extra=" $t | $(echo "$b / ($t + 0.005)" | bc -l | xargs printf '%.2f') |"
    fi
    printf '| %s | %.0f | %s | %s | %.2f |%s %s |\n' "$shape" "$(echo "$(stat -c %s "$file") / 1048576" | bc -l)" \
        "$b" "$o" "$(echo "$b / ($o + 0.005)" | bc -l)" "$extra" "$identical"
done
