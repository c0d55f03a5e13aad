#!/usr/bin/env bash
# Runs a libFuzzer binary for SECONDS over the seed corpus. Inputs it finds interesting are kept in
# WORK (so later runs start from them), crashing inputs in WORK-artifacts; the seed corpus is never
# written. Further arguments starting with "-" go to libFuzzer (e.g. -jobs=1); others are more seed
# folders.
# Usage: run_fuzzer.sh BINARY SECONDS SEEDS WORK [libFuzzer options or seed folders...]
set -euo pipefail
binary=$1 seconds=$2 seeds=$3 work=$4
shift 4
mkdir -p "$work" "$work-artifacts"
options=() more_seeds=()
for argument in "$@"; do
    case $argument in
    -*) options+=("$argument") ;;
    *) more_seeds+=("$argument") ;;
    esac
done
exec "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work-artifacts/" "${options[@]}" "$work" "$seeds" "${more_seeds[@]}"
