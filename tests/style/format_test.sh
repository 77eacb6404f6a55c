#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ source and header of the player, its tests and its benchmarks
# reads as .clang-format lays it out, so that the file stays the style the code
# is written in: a formatter run over the tree changes nothing. The files that
# drift are named, with what the formatter would make of them.
# Usage: format_test.sh [SOURCE_DIR]   (default: the tree this script is in)
# CLANG_FORMAT names the formatter; otherwise clang-format-14, then
# clang-format. It must be version 14: other versions lay code out otherwise.
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/../..}" && pwd -P)
cd "$root"

if [[ ! -f .clang-format ]]; then
  echo "format_test: $root has no .clang-format" >&2
  exit 1
fi

tool=${CLANG_FORMAT:-}
if [[ -z $tool ]]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
      tool=$candidate
      break
    fi
  done
fi
if [[ -z $tool ]] || ! command -v "$tool" >/dev/null; then
  echo "format_test: no clang-format found${tool:+ (CLANG_FORMAT=$tool)}:" \
    "install clang-format-14 (apt-get install clang-format-14) or set CLANG_FORMAT" >&2
  exit 1
fi
version=$("$tool" --version)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "format_test: $tool is not clang-format 14 but \"$version\";" \
    "another version would lay out code the style does not ask for." \
    "Install clang-format-14 or set CLANG_FORMAT to it" >&2
  exit 1
fi

# The files git tracks, so that build trees and scratch files never count; a
# tree that is no checkout of its own (an unpacked release) is searched.
files=()
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . \( -name .git -o -name 'build' -o -name 'build-*' \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0' | sort -z)
fi
# Code that is made by a tool or kept as its authors wrote it is not ours to
# lay out.
outside='^(.*/)?(third_party|thirdparty|external|vendor|generated)/'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

checked=0
drifted=()
for file in "${files[@]}"; do
  # A file deleted but not yet committed is gone from the tree.
  [[ -f $file && ! $file =~ $outside ]] || continue
  if ! "$tool" --style=file "$file" >"$scratch/out" 2>"$scratch/err"; then
    echo "format_test: $tool could not format $file:" >&2
    cat "$scratch/err" >&2
    exit 1
  fi
  checked=$((checked + 1))
  if ! cmp -s "$file" "$scratch/out"; then
    drifted+=("$file")
    echo "--- $file as it is, +++ as .clang-format lays it out:"
    diff -u "$file" "$scratch/out" | tail -n +3 | head -n 40 || true
  fi
done

if [[ $checked -eq 0 ]]; then
  echo "format_test: no C++ files found under $root" >&2
  exit 1
fi
if [[ ${#drifted[@]} -gt 0 ]]; then
  echo
  echo "format_test: ${#drifted[@]} of $checked files drift from .clang-format:"
  printf '  %s\n' "${drifted[@]}"
  echo "Run: (cd $root && $tool -i ${drifted[*]})"
  echo "A table laid out by hand goes between // clang-format off and // clang-format on."
  exit 1
fi
echo "format_test: all $checked files follow .clang-format ($tool)"
