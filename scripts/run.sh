#!/usr/bin/env bash
# Starts the window when it is built; until then converts the sample files with kml2csv and says
# where the results went.
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/plexaroute" ]; then
    exec "$build/bin/plexaroute"
fi

shopt -s nullglob
samples=(samples/data/*.kml)
if [ ${#samples[@]} -eq 0 ]; then
    echo "There are no sample files (*.kml) in samples/data/ to convert."
    exit 0
fi
out="$build/samples-out"
mkdir -p "$out"
status=0
"$build/bin/kml2csv" -o "$out" "${samples[@]}" || status=$?
echo "Converted the ${#samples[@]} sample file(s) of samples/data/ with kml2csv; the results are in $out:"
ls -l "$out"/*.csv 2>/dev/null || true
exit $status
