#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's picture of the window: the program started on a virtual X display (Xvfb) with
# the openbox window manager, so the window wears a title bar as on a desktop, and the screen cut
# down to the window. Run it again whenever the window changes.
# Usage: scripts/make-screenshot.sh [PROGRAM] [PICTURE]
#   PROGRAM  the window to show (default build/bin/plexaroute; an unpacked package's
#            usr/bin/plexaroute works as well)
#   PICTURE  where the PNG goes (default docs/screenshot.png)
set -euo pipefail
program=${1:-build/bin/plexaroute}
picture=${2:-docs/screenshot.png}
[ -x "$program" ] || { echo "There is no program at $program; make build builds it." >&2; exit 1; }

work=$(mktemp -d)
started=()
cleanup()
{
    local i
    # The program first and the X server last, so that no client sees its display go away.
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
        wait "${started[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to a minute for the command to succeed: slow machines take a while to start X programs.
await()
{
    for _ in $(seq 600); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Gave up waiting for: $*" >&2
    exit 1
}

# A black screen, so that the picture can be cut to the window by trimming the black around it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" 2>/dev/null &
started+=($!)
await test -s "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# A fresh home: the window's settings are those of a first start, with a results folder of a user.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
mkdir "$XDG_CONFIG_HOME"
printf '[Plexaroute]\nText1=/home/user/Desktop/\n' >"$XDG_CONFIG_HOME/Quorvane.ini"

openbox --sm-disable >/dev/null 2>&1 &
started+=($!)
await xprop -root _NET_SUPPORTING_WM_CHECK

"$program" &
started+=($!)
await bash -c 'xwininfo -name Plexaroute | grep -q IsViewable'
# Time for the first paint after the window is mapped.
sleep 1

mkdir -p "$(dirname "$picture")"
import -window root "$work/screen.png"
convert "$work/screen.png" -trim +repage -strip "$picture"
echo "Wrote $picture ($(identify -format '%wx%h' "$picture"))"
