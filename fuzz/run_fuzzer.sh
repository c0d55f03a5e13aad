#!/usr/bin/env bash
# Runs a libFuzzer binary for SECONDS over the seed corpus. Inputs it finds interesting are kept in
# WORK (so later runs start from them), crashing inputs in WORK-artifacts; the seed corpus is never
# written. Further arguments go to libFuzzer (e.g. -jobs=1).
# Usage: run_fuzzer.sh BINARY SECONDS SEEDS WORK [libFuzzer options...]
set -euo pipefail
binary=$1 seconds=$2 seeds=$3 work=$4
shift 4
mkdir -p "$work" "$work-artifacts"
exec "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work-artifacts/" "$@" "$work" "$seeds"
