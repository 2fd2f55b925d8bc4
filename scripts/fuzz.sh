#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and UBSan in build/fuzz,
# then runs each for SECONDS (default 600). Fails if any harness finds a crash, a leak, a
# timeout, an out-of-memory or a sanitizer report; what it found is kept in
# build/fuzz/artifacts/<harness>/ and its output in build/fuzz/logs/<harness>.log.
# Usage: scripts/fuzz.sh [SECONDS]
#   FUZZ_JOBS=N      harnesses run at the same time (default: the number of cores)
#   FUZZ_ONLY="a b"  run only these harnesses (names as in fuzz/corpus/)
#   FUZZ_BUILD_JOBS=N  compile jobs for the build (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-600}"
if ! [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || [ "$SECONDS_EACH" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/setup.sh

BUILD_DIR="build/fuzz"
HARNESSES=(plist sheet particle bmfont pvr_ccz tmx tsx action_info image script store)
if [ -n "${FUZZ_ONLY:-}" ]; then
  read -r -a HARNESSES <<<"$FUZZ_ONLY"
fi
JOBS="${FUZZ_JOBS:-$(nproc)}"
BUILD_JOBS="${FUZZ_BUILD_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNACK_FUZZ=ON \
  -DVORNACK_TESTS=OFF -DVORNACK_BENCH=OFF -DVORNACK_JNI=OFF
cmake --build "$BUILD_DIR" -j "$BUILD_JOBS" --target vornack_fuzzers

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A small quarantine, so that the RSS limit measures what the program holds rather than the
# freed blocks AddressSanitizer keeps aside to catch use after free (256 MB by default).
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=16:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
mkdir -p "$BUILD_DIR/logs"

# One harness: the seeds stay untouched in fuzz/corpus/<name>; what libFuzzer learns goes to the
# working corpus in the build folder, so later runs start from it. fuzz/dict/<name>.dict holds
# the format's words, which mutations then splice in.
run_harness() {
  local name="$1"
  local program="$BUILD_DIR/fuzz/fuzz_$name"
  local work="$BUILD_DIR/corpus/$name"
  local artifacts="$BUILD_DIR/artifacts/$name"
  local log="$BUILD_DIR/logs/$name.log"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"/*
  local options=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=512 -timeout=10 -print_final_stats=1
                 -artifact_prefix="$artifacts/")
  if [ -f "fuzz/dict/$name.dict" ]; then options+=(-dict="fuzz/dict/$name.dict"); fi
  local status=0
  "$program" "${options[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ] ||
     grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    echo "fuzz: $name FAILED (exit $status); see $log and $artifacts/"
    return 1
  fi
  local runs
  runs="$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)"
  echo "fuzz: $name clean: ${runs:-no summary}"
}

failed=0
running=0
for name in "${HARNESSES[@]}"; do
  if [ ! -d "fuzz/corpus/$name" ]; then
    echo "fuzz: no harness named '$name'" >&2
    exit 2
  fi
  run_harness "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done

if [ "$failed" -ne 0 ]; then
  echo "fuzz: FAILED" >&2
  exit 1
fi
echo "fuzz: every harness ran ${SECONDS_EACH} s clean"
