#!/bin/sh
# SPDX-License-Identifier: MIT
# Fuzzes a target (the seed check and Allegro's reader, or one of lifeseed's readers) for a while,
# then replays under valgrind the seeds and the inputs this run found, so that the libraries the
# sanitizers do not see into are checked too, and merges those into the corpus of earlier runs.
# Flags after SECONDS go to libFuzzer.
# usage: fuzz.sh FUZZER SEEDER REPLAY WORKDIR SECONDS [LIBFUZZER-FLAG...]
set -eu
fuzzer=$1 seeder=$2 replay=$3 work=$4 seconds=$5
shift 5

rm -rf "$work/new" "$work/merged"
mkdir -p "$work/corpus" "$work/seeds" "$work/findings" "$work/new"
"$seeder" "$work/seeds"
# The run starts from the corpus of earlier runs and the seeds, and writes what it finds to new/
# (libFuzzer writes to the first folder it is given); a finding lands in findings/ and fails the run.
# The seed-check target writes each input to a file in TMPDIR, here the work folder, and removes
# it at exit. AddressSanitizer's quarantine of freed memory, 256 MB unless told, would fill half
# the run's memory limit with the blocks of inputs long done and end a long run for no fault of
# any input; a quarter of that still keeps each freed block from use for many inputs.
asan="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# What the libraries below the readers leak or read of their own, and only theirs, by name
# (lsan.supp and valgrind.supp say which): found fuzzing libheif's codecs, whichever target
# reaches them, from make check or make fuzz alike.
here=$(dirname "$0")
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export VALGRIND_OPTS="--suppressions=$here/valgrind.supp${VALGRIND_OPTS:+ $VALGRIND_OPTS}"
if ! TMPDIR="$work" ASAN_OPTIONS="$asan" "$fuzzer" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 "$@" \
    -artifact_prefix="$work/findings/" "$work/new" "$work/corpus" "$work/seeds" >"$work/fuzz.log" 2>&1; then
    tail -n 40 "$work/fuzz.log"
    echo "fuzz.sh: the fuzzer found a fault; the input is in $work/findings" >&2
    exit 1
fi
if ls "$work"/bmp_fuzz-*.bmp 2>/dev/null; then
    echo "fuzz.sh: the fuzz target left its input file behind" >&2
    exit 1
fi
grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$work/fuzz.log" || true
# libjpeg-turbo's SIMD code computes on the padding past a row's end and then drops it, which
# valgrind cannot follow; its C code, which gives the same samples to the bit, it can. The inputs
# of earlier runs were replayed in their own runs.
echo "fuzz.sh: replaying $(ls "$work/seeds" | wc -l) seeds and $(ls "$work/new" | wc -l) new inputs"
JSIMD_FORCENONE=1 valgrind -q --error-exitcode=99 "$replay" "$work/new" "$work/seeds"
# The corpus keeps, of its inputs and the new ones, those that add coverage, so that it grows with
# what the fuzzer reaches and not with every run.
mkdir "$work/merged"
if ! TMPDIR="$work" ASAN_OPTIONS="$asan" "$fuzzer" -merge=1 "$@" -artifact_prefix="$work/findings/" \
    "$work/merged" "$work/corpus" "$work/new" >"$work/merge.log" 2>&1; then
    tail -n 40 "$work/merge.log"
    echo "fuzz.sh: merging the corpus failed" >&2
    exit 1
fi
rm -rf "$work/corpus" "$work/new"
mv "$work/merged" "$work/corpus"
echo "fuzz.sh: corpus of $(ls "$work/corpus" | wc -l) inputs"
