#!/usr/bin/env bash
# Fails, listing the files, when a source of the project drifts from
# .clang-format. `tools/check-format.sh --fix` rewrites them in place.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

fix=0
[[ ${1:-} == --fix ]] && fix=1
drift=()
while IFS= read -r f; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    if ((fix)); then
      clang-format --style=file -i "$f"
    else
      drift+=("$f")
    fi
  fi
done < <(git ls-files '*.cpp' '*.h' '*.c')

if ((${#drift[@]})); then
  printf '%s\n' "${drift[@]}"
  echo "check-format: ${#drift[@]} file(s) drift from .clang-format (tools/check-format.sh --fix)" >&2
  exit 1
fi
