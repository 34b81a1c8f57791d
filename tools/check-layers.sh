#!/usr/bin/env bash
# Fails, listing file:line, when a file of the engine includes a header of a
# layer above its own. A folder may include its own layer and those below;
# the platform may include of the interpreter only its value types. Within
# layers 2 and 3 the folders stand in an order of their own (2a below 2b):
# the commands use the functions' helpers, never the other way round; the
# controls build on fields and images, the images on the drawing back end.
# main.cpp, tests/ and bench/ stand above every layer. A new folder gets its
# row here before its first file lands.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# folder, layer (bottom up)
table="
platform     0
interpreter  1
objects      1
functions    2a
commands     2b
graphics     3a
images       3b
text         3c
controls     3d
import       4
x11          4
engine       5
"
# All that the platform may include of the interpreter: its value types and
# the pure encodings of plain text.
platform_allowed=" interpreter/types.h interpreter/valueholder.h interpreter/textcodecs.h "

# A layer's rank: ten times its number, plus the place of its letter.
declare -A layer rank
folders=()
while read -r folder name; do
  [[ -n $folder ]] || continue
  layer[$folder]=$name
  letter=${name:1:1}
  place=0
  [[ -z $letter ]] || place=$(($(printf '%d' "'$letter") - 96))
  rank[$folder]=$((${name:0:1} * 10 + place))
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
    elif ((rank[$top] <= rank[$dir])); then
      continue
    fi
    echo "$file:$line: $dir/ (layer ${layer[$dir]}) includes $header (layer ${layer[$top]})"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir" \
             --include='*.h' --include='*.cpp' --include='*.c' || true)
done
if ((status != 0)); then
  echo "check-layers: a lower layer includes a higher one (see docs/architecture.md, Layers)" >&2
fi
exit $status
