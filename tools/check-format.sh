#!/usr/bin/env bash
# Fails, listing the files, when a source of the project drifts from
# .clang-format. `tools/check-format.sh --fix` rewrites them in place; files
# named after the options are checked instead of every source (tracked, or
# new and not ignored).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=0
if [[ ${1:-} == --fix ]]; then
  fix=1
  shift
fi
if (($#)); then
  files=$(printf '%s\n' "$@" | grep -E '\.(cpp|h|c)$' || true)
else
  files=$(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c')
fi
[[ -n $files ]] || exit 0

if ((fix)); then
  printf '%s\n' "$files" | xargs -P "$(nproc)" -n 16 clang-format --style=file -i
  exit 0
fi
drift=$(printf '%s\n' "$files" |
  xargs -P "$(nproc)" -n 16 clang-format --style=file --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [[ -n $drift ]]; then
  printf '%s\n' "$drift"
  echo "check-format: $(printf '%s\n' "$drift" | wc -l) file(s) drift from .clang-format (tools/check-format.sh --fix)" >&2
  exit 1
fi
