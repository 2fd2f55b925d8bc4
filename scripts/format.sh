#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format and the project's .clang-format.
# Usage: scripts/format.sh           rewrite the files in place
#        scripts/format.sh --check   change nothing; list the files that differ and fail if any do
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "format.sh: $CLANG_FORMAT not found (scripts/setup.sh installs clang-format)" >&2
  exit 2
fi

mode="write"
case "${1:-}" in
  "") ;;
  --check) mode="check" ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# Our own sources only: tracked C++ files, without the test fixtures (inputs kept byte for byte).
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/fixtures/**')

if [ "$mode" = "write" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P 4 "$CLANG_FORMAT" -i --style=file
  exit 0
fi

differ=0
for file in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --style=file "$file" | cmp -s - "$file"; then
    echo "format.sh: $file is not formatted (run scripts/format.sh)" >&2
    differ=$((differ + 1))
  fi
done
if [ "$differ" -gt 0 ]; then
  echo "format.sh: $differ of ${#files[@]} files differ from .clang-format" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files formatted"
