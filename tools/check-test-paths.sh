#!/usr/bin/env bash
# Fails, listing file:line, when a test, a benchmark or an example names a
# path outside the repository: a folder beside it (../shared, the shared
# test data), an absolute path into the work folder, or a chain of
# ".." that climbs above the repository's root from the file's own folder.
# A clone must pass its own tests, so every file a test reads lives in
# tests/data/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

dirs=(tests bench examples)
status=0
report() {
  echo "$1: $2"
  status=1
}

# Names of places outside the repository.
while IFS=: read -r file line text; do
  report "$file:$line" "names a path outside the repository: ${text#"${text%%[![:space:]]*}"}"
done < <(grep -rnE '(^|[^[:alnum:]_])(\.\./+shared([/"'"'"' ]|$)|shared/testdata|/work/)' \
           "${dirs[@]}" --exclude-dir=data --exclude-dir=corpus \
           --exclude-dir=build -I || true)

# Chains of ".." longer than the file's depth below the root.
while IFS=: read -r file line chain; do
  dir=$(dirname "$file")
  depth=$(awk -F/ '{ print NF }' <<<"$dir")
  ups=$(grep -o '\.\.' <<<"$chain" | wc -l)
  if ((ups > depth)); then
    report "$file:$line" "climbs $ups folders from a folder $depth deep: $chain"
  fi
done < <(grep -rnoE '(\.\./+){2,}(\.\.)?' "${dirs[@]}" --exclude-dir=data \
           --exclude-dir=corpus --exclude-dir=build -I || true)

if ((status != 0)); then
  echo "check-test-paths: tests must read only files of the repository" \
       "(copy outside test data into tests/data/, see tests/data/README.md)" >&2
fi
exit $status
