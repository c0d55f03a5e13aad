#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian package that `make package` built, with Debian's own tools: lintian on the
# package, then the package unpacked into a temporary root and used from there, as a user would.
# Usage: tests/package/check-package.sh [BUILD_FOLDER]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/plexaroute_${version}_$(dpkg --print-architecture).deb"
work=$(mktemp -d)
window=""
cleanup()
{
    if [ -n "$window" ]; then
        kill "$window" 2>/dev/null || true
        wait "$window" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "package check FAILED: $*" >&2
    exit 1
}
step()
{
    echo "package check: $*"
}

[ -f "$deb" ] || fail "$deb is missing; make package builds it"

step "lintian $(basename "$deb")"
# Every warning kept is overridden in dist/debian/lintian-overrides, with its reason.
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

step "the install command of the README resolves the package's dependencies"
apt-get install --simulate --quiet=2 "$deb" >/dev/null || fail "apt cannot install $deb"

root="$work/root"
dpkg-deb -x "$deb" "$root"
# man-db may read pages as another user; the unpacked tree must be readable by everyone.
chmod 755 "$work"
usr="$root/usr"

step "desktop-file-validate"
output=$(desktop-file-validate "$usr/share/applications/io.github.plexaroute.Plexaroute.desktop" 2>&1) ||
    fail "desktop-file-validate: $output"
[ -z "$output" ] || fail "desktop-file-validate has something to say: $output"

step "the desktop entry opens KML, KMZ and GPX files and folders (Open With)"
desktop="$usr/share/applications/io.github.plexaroute.Plexaroute.desktop"
grep -qx 'Exec=plexaroute %F' "$desktop" || fail "the desktop entry does not pass files on: Exec=plexaroute %F"
for type in application/vnd.google-earth.kml+xml application/vnd.google-earth.kmz application/gpx+xml; do
    grep -q "^MimeType=\(.*;\)\?$type;" "$desktop" || fail "the desktop entry does not declare $type"
done

step "appstreamcli validate"
output=$(appstreamcli validate --no-net --strict "$usr/share/metainfo/io.github.plexaroute.Plexaroute.metainfo.xml" 2>&1) ||
    fail "appstreamcli reports errors, warnings or notes: $output"

step "the changelog's latest entry is this version"
gzip -dc "$usr/share/doc/plexaroute/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
    fail "dist/debian/changelog needs an entry for $version"

step "kml2csv --version"
[ "$("$usr/bin/kml2csv" --version)" = "kml2csv $version" ] || fail "kml2csv --version does not name $version"

step "kml2csv converts the samples as the tested build does"
mkdir "$work/packaged" "$work/built"
"$usr/bin/kml2csv" -o "$work/packaged" "$usr/lib/plexaroute/Samples/"* || fail "kml2csv could not convert"
"$build/bin/kml2csv" -o "$work/built" "$build/bin/Samples/"*
diff -r "$work/built" "$work/packaged" >/dev/null || fail "the packaged kml2csv converts differently"

for page in kml2csv plexaroute; do
    step "man -l $page.1.gz"
    MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err" ||
        fail "man could not show $page(1): $(cat "$work/$page.err")"
    [ ! -s "$work/$page.err" ] || fail "man warns about $page(1): $(cat "$work/$page.err")"
done
for section in OPTIONS "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" "$work/kml2csv.txt" || fail "kml2csv(1) has no $section section"
done

step "bash completion of kml2csv"
bash "$here/check-completion.sh" "$root" || fail "the completion of kml2csv"

step "the window, started through /usr/bin/plexaroute, finds its samples"
mkdir -m 700 "$work/home" "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    "$usr/bin/plexaroute" &
window=$!
settings="$work/home/.config/Quorvane.ini"
# The window records the samples at its first start; a minute covers a slow machine's start.
recorded=none
for _ in $(seq 600); do
    if [ -f "$settings" ] && recorded=$("$build/tests/recorded_samples" "$settings"); then
        break
    fi
    kill -0 "$window" 2>/dev/null || fail "the window ended at its start"
    sleep 0.1
done
[ "$recorded" != none ] || fail "the window recorded no sample list within a minute"
expected=$(printf '%s\n' "$usr/lib/plexaroute/Samples/"* | LC_ALL=C sort)
[ "$(LC_ALL=C sort <<<"$recorded")" = "$expected" ] ||
    fail "the window recorded other samples than those it ships: '$recorded'"

step "all checks passed"
