#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source of the project says its licence in its first line, as SPDX
# writes it: C++ files with //, scripts and CMake files with # (after the
# shebang, when there is one). A file copied out of the tree on its own still
# says under which terms it may be used. The files without it are named.
# Usage: spdx_test.sh [SOURCE_DIR]   (default: the tree this script is in)
set -euo pipefail

root=$(cd "${1:-$(dirname "$0")/../..}" && pwd -P)
cd "$root"
licence='SPDX-License-Identifier: GPL-3.0-or-later'

# The files git has or would take (new ones included, so that a file is
# caught before its first commit); in a tree that is no checkout of its own
# (an unpacked release), every file but the build folders.
files=()
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$root" ]]; then
  mapfile -d '' files < <(git ls-files -z -co --exclude-standard)
else
  mapfile -d '' files < <(find . \( -name .git -o -name 'build' -o -name 'build-*' -o -name 'obj-*' \) -prune \
    -o -type f -printf '%P\0' | sort -z)
fi

checked=0
missing=()
for file in "${files[@]}"; do
  # A file deleted but not yet committed is gone from the tree.
  [[ -f $file ]] || continue
  magic=
  IFS= read -r -n 2 magic <"$file" 2>/dev/null || true
  case $file in
    *.cpp | *.h) comment='//' ;;
    *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt) comment='#' ;;
    *)
      # Other scripts are known by their shebang; the rest is data.
      [[ $magic == '#!' ]] || continue
      comment='#'
      ;;
  esac
  checked=$((checked + 1))
  line=$(sed -n "$([[ $magic == '#!' ]] && echo 2 || echo 1)p" "$file")
  [[ $line == "$comment $licence" ]] || missing+=("$file")
done

if [[ $checked -eq 0 ]]; then
  echo "spdx_test: no sources found under $root" >&2
  exit 1
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "spdx_test: ${#missing[@]} of $checked sources do not begin with their licence:"
  printf '  %s\n' "${missing[@]}"
  echo "Their first line (after any shebang) should read \"// $licence\" in C++, \"# $licence\" elsewhere."
  exit 1
fi
echo "spdx_test: all $checked sources name their licence ($licence)"
