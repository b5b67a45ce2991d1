#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60), keeping each
# target's corpus in build-fuzz/corpus/<target> between runs. Seeds come from our own tools and
# content. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -e
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"fuzz_issue_file fuzz_build_issue fuzz_tune_compiler fuzz_player fuzz_regstream fuzz_terminal_input"}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target $targets >/dev/null

top=$(pwd)
corpus=$top/build-fuzz/corpus
issue=$top/build-fuzz/issue/m-vrk00h.dat
seed() {  # seed TARGET FILES...
  dir=$corpus/$1
  shift
  mkdir -p "$dir"
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/" || true; done
}
seed fuzz_issue_file "$issue"
seed fuzz_build_issue content/articles/*.txt content/lead.txt
seed fuzz_tune_compiler content/tunes/*.tune
seed fuzz_regstream tests/opl2/reference/0[1-9]*.regs tests/opl2/reference/1[0-2]*.regs
if [ -f "$issue" ]; then
  mkdir -p $corpus/fuzz_player
  offset=66891
  for size in 3924 2982 3348 3447 5888 2829 2454; do
    dd if="$issue" of=$corpus/fuzz_player/tune-$offset.mod bs=1 skip=$offset count=$size 2>/dev/null
    offset=$((offset + size))
  done
fi
mkdir -p $corpus/fuzz_terminal_input  # keys as xterm, rxvt and the Linux console send them
printf '\003\004\033[[A\033[A\033[1;5D\033O5A\033[[A\033[11~\033\033[B\033[<64;1;1M\033[M`!!\303\251q' \
  > $corpus/fuzz_terminal_input/keys
if [ -f "$issue" ]; then  # the issue file cut short at a few lengths
  for n in 0 1 100 5000 66890 66891 91762; do head -c $n "$issue" > $corpus/fuzz_issue_file/cut-$n; done
fi

status=0
for target in $targets; do
  binary=$top/build-fuzz/bin/$target
  maxlen=
  [ "$target" = fuzz_issue_file ] && maxlen=-max_len=100000
  [ -x "$binary" ] || { echo "fuzz: $target is not built, skipped"; continue; }
  mkdir -p "$corpus/$target" "$top/build-fuzz/findings/$target"
  echo "fuzz: $target for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 $maxlen \
      -artifact_prefix="$top/build-fuzz/findings/$target/" "$corpus/$target" \
      > build-fuzz/$target.log 2>&1; then
    echo "fuzz: $target FOUND A FAULT, see build-fuzz/$target.log and build-fuzz/findings/$target/"
    tail -40 build-fuzz/$target.log
    status=1
  fi
  grep -E 'stat::number_of_executed_units|cov:' build-fuzz/$target.log | tail -2
done
exit $status
