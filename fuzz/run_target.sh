#!/bin/sh
# Runs one fuzz target: run_target.sh BINARY NAME SECONDS WORK
# for SECONDS on its seed corpus (fuzz/corpus/NAME) with its dictionary
# (fuzz/dict/NAME.dict). New inputs go to WORK/corpus/NAME, a crashing or
# hanging input to WORK/findings/NAME/; the seed corpus in the tree is only
# read. The exit status is 0 when the target ran clean.
set -e
binary=$1
name=$2
seconds=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/corpus/$name" "$work/findings/$name"
exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict="$here/dict/$name.dict" -artifact_prefix="$work/findings/$name/" \
  -print_final_stats=1 "$work/corpus/$name" "$here/corpus/$name"
