#!/usr/bin/env bash
# Builds the playlist-file fuzzer with clang, apart from the main build and
# without Qt, and runs it.
#
#   tests/fuzz/run.sh FOLDER [SECONDS] [libFuzzer options...]
#
# FOLDER keeps the binaries, the starting files (made anew each run), the
# corpus the fuzzer grows across runs, and any input that crashed, leaked or
# hung, which also makes this script fail.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))

cxx=${FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || { echo "run.sh: $cxx not found (scripts/deps installs it)" >&2; exit 1; }

here="$src/tests/fuzz"
sources=("$src/platform/record_file.cpp" "$src/platform/file_length.cpp" "$src/playlist/playlist_records.cpp" "$here/playlist_fuzz.cpp" "$here/make_seeds.cpp")
inputs=("${sources[@]}" "$src/platform/record_file.h" "$src/platform/file_length.h" "$src/playlist/playlist_records.h" "$here/run.sh")
if [[ ! -x "$out/playlist_fuzz" || -n $(find "${inputs[@]}" -newer "$out/playlist_fuzz") ]]; then
    mkdir -p "$out/obj"
    # The seed maker shares the instrumented objects: the address sanitizer's
    # runtime answers their coverage calls when libFuzzer is not linked in.
    pids=()
    for source in "${sources[@]}"; do
        "$cxx" -std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I"$src" \
            -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
            -c "$source" -o "$out/obj/$(basename "$source" .cpp).o" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
    common=("$out/obj/record_file.o" "$out/obj/file_length.o" "$out/obj/playlist_records.o" -lsqlite3)
    "$cxx" -fsanitize=address,undefined "$out/obj/make_seeds.o" "${common[@]}" -o "$out/make_seeds"
    "$cxx" -fsanitize=fuzzer,address,undefined "$out/obj/playlist_fuzz.o" "${common[@]}" -o "$out/playlist_fuzz.new"
    mv "$out/playlist_fuzz.new" "$out/playlist_fuzz"
fi

rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds"
mkdir -p "$out/corpus"

export ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
exec "$out/playlist_fuzz" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -dict="$here/sqlite.dict" -artifact_prefix="$out/" "$@" "$out/corpus" "$out/seeds"
