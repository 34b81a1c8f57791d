# Seconds written as dateItems and internet dates agree with date(1), under
# UTC and under Europe/Berlin (daylight saving), for random seconds up to
# 2^33 (past 2038) and for seconds on both sides of Berlin's changes; the
# written forms read back to the same seconds.
w="${DZ_TEST_WORK:-$(mktemp -d)}"

# Deterministic random seconds in [0, 2^33): two Park-Miller draws each.
awk 'BEGIN { x = 20240601
  for (i = 0; i < 300; i++) {
    x = (x * 16807) % 2147483647; a = x % 65536
    x = (x * 16807) % 2147483647; b = x % 131072
    printf "%.0f\n", a * 131072 + b } }' >"$w/random"

# Berlin's changes: the last Sundays of March and October at 01:00 UTC.
: >"$w/edges"
for y in 1997 2005 2021 2037 2038 2039 2070 2150; do
  for m in 03 10; do
    u=$(date -u -d "$y-$m-31" +%u)
    t=$(date -u -d "$y-$m-$((31 - u % 7)) 01:00:00" +%s)
    for d in -3601 -1 0 1 3599 3600; do echo $((t + d)); done >>"$w/edges"
  done
done

# The script: one line per second, "s|dateItems|internet|back|back".
{
  echo 'on startUp'
  printf '  put "%s" into nums\n' "$(cat "$w/random" "$w/edges" | tr '\n' ' ')"
  cat <<'DZ'
  repeat for each word s in nums
    put s into a
    convert a to dateItems
    put s into b
    convert b to internet date
    put b into c
    convert c to seconds
    put a into d
    convert d to seconds
    put s & "|" & a & "|" & b & "|" & (c = s) & "|" & (d = s)
  end repeat
end startUp
DZ
} >"$w/check.dz"

nrandom=$(wc -l <"$w/random")
for zone in UTC Europe/Berlin; do
  cat "$w/random" "$w/edges" | sed 's/^/@/' >"$w/at"
  TZ=$zone date -f "$w/at" '+%Y,%-m,%-d,%-H,%-M,%-S,%u|%a, %-d %b %Y %H:%M:%S %z' |
    awk -F'|' '{ n = split($1, f, ","); w = f[7] % 7 + 1
                 printf "%s,%s,%s,%s,%s,%s,%d|%s\n", f[1], f[2], f[3], f[4], f[5], f[6], w, $2 }' >"$w/want"
  TZ=$zone dz "$w/check.dz" >"$w/got" 2>&1
  paste -d'|' "$w/want" "$w/got" | awk -F'|' -v zone="$zone" -v nrandom="$nrandom" '
    { if ($1 != $4) { items++; if (items <= 3) print zone " dateItems mismatch: " $3 " " $4 " want " $1 }
      if ($2 != $5) { inet++; if (inet <= 3) print zone " internet date mismatch: " $3 " " $5 " want " $2 }
      if ($6 != "true") { back++; if (back <= 3) print zone " internet date read back mismatch: " $3 }
      # dateItems carry no daylight-saving flag: the repeated hour of an
      # autumn change reads back one way only, so edges are not checked
      if (NR <= nrandom && $7 != "true") { iback++; if (iback <= 3) print zone " dateItems read back mismatch: " $3 }
      lines++ }
    END { if (lines < 100) print zone " too few lines: " lines
          print zone " dateItems: " (items ? "mismatch" : "ok")
          print zone " internet date: " (inet ? "mismatch" : "ok")
          print zone " read back: " (back || iback ? "mismatch" : "ok") }'
done
