#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a fuzzer with clang, apart from the main build and without Qt, and
# runs it: "playlist" loads playlist files, "sound" plays sound files.
#
#   tests/fuzz/run.sh playlist|sound FOLDER [SECONDS] [libFuzzer options...]
#
# FOLDER keeps the binaries, the starting files (made anew each run), the
# corpus the fuzzer grows across runs, and any input that crashed, leaked or
# hung, which also makes this script fail.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:?usage: run.sh playlist|sound FOLDER [SECONDS] [options...]}
mkdir -p "$2"
out=$(cd "$2" && pwd)/$target
mkdir -p "$out"
seconds=${3:-60}
shift $(($# < 3 ? $# : 3))

cxx=${FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || { echo "run.sh: $cxx not found (scripts/deps installs it)" >&2; exit 1; }

here="$src/tests/fuzz"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -I"$src" -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)

# Compiles the sources given (in parallel) into $out/obj and says whether
# anything was rebuilt; $out/$target stands until one of `inputs` changes.
stale() {
    [[ ! -x "$out/$target" || -n $(find "$@" -newer "$out/$target") ]]
}
compile() {
    mkdir -p "$out/obj"
    local pids=() source
    for source in "$@"; do
        "$cxx" "${flags[@]}" "${extra_flags[@]}" -c "$source" -o "$out/obj/$(basename "$source" .cpp).o" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid"; done
}

case $target in
playlist)
    sources=("$src/platform/system/record_file.cpp" "$src/platform/system/file_length.cpp" "$src/playlist/playlist_records.cpp" "$here/playlist_fuzz.cpp" "$here/make_seeds.cpp")
    extra_flags=()
    if stale "${sources[@]}" "$src/platform/system/record_file.h" "$src/platform/system/file_length.h" "$src/playlist/playlist_records.h" "$src/tests/support/scratch_folder.h" "$here/run.sh"; then
        # The seed maker shares the instrumented objects: the address sanitizer's
        # runtime answers their coverage calls when libFuzzer is not linked in.
        compile "${sources[@]}"
        common=("$out/obj/record_file.o" "$out/obj/file_length.o" "$out/obj/playlist_records.o" -lsqlite3)
        "$cxx" -fsanitize=address,undefined "$out/obj/make_seeds.o" "${common[@]}" -o "$out/make_seeds"
        "$cxx" -fsanitize=fuzzer,address,undefined "$out/obj/playlist_fuzz.o" "${common[@]}" -o "$out/$target.new"
        mv "$out/$target.new" "$out/$target"
    fi
    rm -rf "$out/seeds"
    "$out/make_seeds" "$out/seeds"
    options=(-dict="$here/sqlite.dict")
    ;;
sound)
    sources=("$src/platform/desktop/sound/sdl_audio.cpp" "$src/platform/desktop/sound/sound_formats.cpp" "$here/sound_fuzz.cpp" "$here/sound_seeds.cpp")
    read -ra extra_flags <<<"$(pkg-config --cflags SDL2_mixer sdl2)"
    if stale "${sources[@]}" "$src/platform/desktop/audio.h" "$src/platform/desktop/sound/sound_formats.h" "$src/tests/support/sound_shapes.h" "$src/tests/support/scratch_folder.h" "$here/run.sh"; then
        compile "${sources[@]}"
        # shellcheck disable=SC2046
        "$cxx" -fsanitize=fuzzer,address,undefined "$out/obj/sdl_audio.o" "$out/obj/sound_formats.o" "$out/obj/sound_fuzz.o" \
            $(pkg-config --libs SDL2_mixer sdl2) -o "$out/$target.new"
        # The seed maker shares the instrumented checks: the address
        # sanitizer's runtime answers their coverage calls.
        "$cxx" -fsanitize=address,undefined "$out/obj/sound_seeds.o" "$out/obj/sound_formats.o" -o "$out/sound_seeds"
        mv "$out/$target.new" "$out/$target"
    fi
    # Starting files: one of each kind that plays, made by sox, and every
    # shape of file the format checks are held to, good and hostile; the
    # first byte picks the extension.
    rm -rf "$out/seeds" && mkdir -p "$out/seeds"
    sox -n -r 8000 -c 1 -b 16 "$out/seeds/tone.wav" synth 0.2 sine 440
    sox -n -r 22050 -c 2 "$out/seeds/tone.mp3" synth 0.3 sine 440
    { printf '\x00'; cat "$out/seeds/tone.wav"; } >"$out/seeds/wav"
    { printf '\x01'; cat "$out/seeds/tone.mp3"; } >"$out/seeds/mp3"
    printf '\x02MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x00\x00\x00\x15\x00\xc0\x00\x00\x90\x3c\x64\x81\x70\x80\x3c\x40\x00\x90\x40\x64\x60\x80\x40\x40\x00\xff\x2f\x00' >"$out/seeds/mid"
    rm "$out/seeds/tone.wav" "$out/seeds/tone.mp3"
    "$out/sound_seeds" "$out/seeds" >/dev/null
    # The MIDI synthesizer reports each broken file on stderr, thousands of
    # lines a run; the fuzzer's own reports and the sanitizers' go to a copy.
    options=(-close_fd_mask=2 -dict="$here/sound.dict")
    ;;
*)
    echo "run.sh: no fuzzer called $target" >&2
    exit 2
    ;;
esac
mkdir -p "$out/corpus"

export ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
exec "$out/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    "${options[@]}" -artifact_prefix="$out/" "$@" "$out/corpus" "$out/seeds"
