#!/usr/bin/env bash
# Holds the layout to what docs/architecture.md says of it: which folder's headers each folder may
# include, which folders build without Qt, and no folder of sources with more than 24 files.
# Headers are included by their bare names, so each name must be unique for the check to know its
# folder. Usage: check-layout.sh [source tree]
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# Each folder of sources and what it may include besides its own headers: a folder, or one header
# of a folder (folder/name.h) where only that interface may be used.
declare -A may_include=(
    [platform]=""
    [base]=""
    [input]="base"
    [output]="base"
    [xml]="base input"
    [flat]="base output xml/xml_events.h xml/xml_chars.h"
    [table]="base output xml/xml_events.h xml/xml_chars.h"
    [points]="base output table xml/xml_events.h xml/xml_chars.h"
    [conversion]="base input xml flat table points output"
    [folders]="platform base output"
    [filelist]="platform base output folders"
    [samples]="platform base output folders filelist"
    [options]="platform base output folders conversion"
    [run]="platform base output folders filelist conversion options"
    [app]="platform base output folders filelist samples conversion options run"
    [cli]="base input output xml conversion folders"
)
qt_free="base input output xml flat table points conversion cli"
# The sources: every .cpp and .h outside the tests, fuzz targets, benchmarks and build folders.
sources() {
    find . \( -name tests -o -name fuzz -o -name bench -o -path './.*' -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
        -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort
}
max_files=24
failures=0
fail() {
    echo "layout: $*" >&2
    failures=$((failures + 1))
}

declare -A folder_of
while read -r header; do
    name=${header##*/}
    [ -z "${folder_of[$name]:-}" ] || fail "$name is in both ${folder_of[$name]}/ and ${header%/*}/"
    folder_of[$name]=${header%%/*}
done < <(sources | grep '\.h$')

for folder in "${!may_include[@]}"; do
    allowed=" $folder ${may_include[$folder]} "
    while IFS=: read -r file include; do
        name=${include#*\"}
        name=${name%\"*}
        home=${folder_of[$name]:-}
        [ -n "$home" ] || continue # generated (moc) or a test's own
        case "$allowed" in
        *" $home "* | *" $home/$name "*) ;;
        *) fail "$file includes $name from $home/, which $folder/ may not use" ;;
        esac
    done < <(grep -H '^#include "' "$folder"/*.cpp "$folder"/*.h 2>/dev/null | sed 's/:#include /:/')
done

for folder in $qt_free; do
    qt_users=$(grep -l '^#include <Q' "$folder"/*.cpp "$folder"/*.h 2>/dev/null | tr '\n' ' ' || true)
    [ -z "$qt_users" ] || fail "$folder/ must build without Qt: $qt_users"
done

while read -r count folder; do
    [ "$count" -le "$max_files" ] || fail "$folder/ holds $count source files; more than $max_files is two stages"
done < <(sources | xargs -n1 dirname | sort | uniq -c)

for folder in $(sources | cut -d/ -f1 | sort -u); do
    [ -n "${may_include[$folder]+known}" ] || fail "$folder/ is not in this check's table of folders"
done

[ "$failures" -eq 0 ] && echo "layout: every folder keeps its place"
exit $((failures > 0))
