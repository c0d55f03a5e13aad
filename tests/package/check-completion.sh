#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the bash completion of kml2csv installed under ROOT (an unpacked package or a DESTDIR):
# bash-completion finds it where it looks for completions, and it offers what each case expects.
# Usage: tests/package/check-completion.sh ROOT
set -uo pipefail
root=$1

# Each case: the command line up to the cursor | the words offered, sorted, blank-separated.
cases=(
    "kml2csv --enc|--encoding"
    "kml2csv --de|--delimiter --description-fields"
    "kml2csv -d |comma comma-space semicolon tab"
    "kml2csv --delimiter se|semicolon"
    "kml2csv --encoding |utf-8 utf-8-bom windows-1252"
    "kml2csv --encoding=u|utf-8 utf-8-bom"
    "kml2csv --ta|--table"
    "kml2csv -o |maps"
    "kml2csv -j |"
    "kml2csv |maps trip.kml"
    "kml2csv -r m|maps"
)

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/maps"
touch "$folder/trip.kml"

# Prints the words offered for the line, as bash would ask the completion function for them: the
# words split at blanks and at '=', which bash treats as a word of its own.
offered()
{
    local line=$1
    local spaced=${line//=/ = }
    local -a words
    read -r -a words <<<"$spaced"
    [[ $line == *' ' ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$completion" kml2csv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | xargs echo
}

export PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$root/usr/share"
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
__load_completion kml2csv || {
    echo "bash-completion finds no completion for kml2csv in $XDG_DATA_DIRS" >&2
    exit 1
}
completion=$(complete -p kml2csv | sed -n 's/.*-F \([^ ]*\) .*/\1/p')

cd "$folder" || exit 1
status=0
for case in "${cases[@]}"; do
    line=${case%%|*}
    expected=${case#*|}
    actual=$(offered "$line")
    if [ "$actual" != "$expected" ]; then
        echo "completing '$line' offers '$actual', not '$expected'" >&2
        status=1
    fi
done
exit $status
