#!/usr/bin/env bash
# Fails, listing file:line, when a file of the engine includes a header of a
# layer above its own. A folder may include its own layer and those below;
# the platform may include of the interpreter only its value types. main.cpp,
# tests/ and bench/ stand above every layer. A new folder gets its row here
# before its first file lands.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder, layer (bottom up)
table="
platform     0
interpreter  1
objects      1
commands     2
functions    2
text         3
controls     3
images       3
graphics     3
import       4
x11          4
engine       5
"
# All that the platform may include of the interpreter: its value types and
# the pure encodings of plain text.
platform_allowed=" interpreter/types.h interpreter/valueholder.h interpreter/textcodecs.h "

declare -A layer
folders=()
while read -r folder rank; do
  [[ -n $folder ]] || continue
  layer[$folder]=$rank
  folders+=("$folder")
done <<<"$table"

status=0
for dir in "${folders[@]}"; do
  [[ -d $dir ]] || continue
  while IFS=: read -r file line text; do
    [[ $text =~ include[[:space:]]*\"([^\"]*)\" ]] || continue
    header=${BASH_REMATCH[1]}
    top=${header%%/*}
    [[ $header == */* && -n ${layer[$top]+set} ]] || continue
    if [[ $dir == platform && $top != platform ]]; then
      [[ $platform_allowed == *" $header "* ]] && continue
    elif ((layer[$top] <= layer[$dir])); then
      continue
    fi
    echo "$file:$line: $dir/ (layer ${layer[$dir]}) includes $header (layer ${layer[$top]})"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" \
             --include='*.h' --include='*.cpp' --include='*.c' || true)
done
if ((status != 0)); then
  echo "check-layers: a lower layer includes a higher one (see README, Layout)" >&2
fi
exit $status
