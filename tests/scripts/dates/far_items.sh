# dateItems whose day, month or hour lies far out of its range are carried
# into the years as date(1) counts them (under UTC): days up to tens of
# millions either way, months past twelve and below one, hours in the
# thousands. A convert takes the same few steps whatever the day count.
export TZ=UTC
w="${DZ_TEST_WORK:-$(mktemp -d)}"
cases="1970,1,1 1970,1,800000 1970,1,31000000 2000,3,-1000000 1999,26,400 \
2024,-5,70000 1600,2,146097 2100,1,-36524 1970,14,-90 1,1,3000000"
{
  echo 'on startUp'
  echo "  repeat for each word d in \"$cases\""
  cat <<'DZ'
    put d & ",12,0,0,1" into x
    convert x to dateItems
    put d & "|" & x
  end repeat
  put "1970,1,900000000000000000,0,0,0,1" into x
  convert x to dateItems
  put "far:" && x
end startUp
DZ
} >"$w/far.dz"
dz "$w/far.dz" >"$w/got" || exit 1
bad=0
n=0
while IFS='|' read -r given got; do
  case "$given" in far:*) echo "$given"; continue ;; esac
  y=${given%%,*}; rest=${given#*,}; m=${rest%%,*}; d=${rest#*,}
  want=$(date -u -d "$(printf '%04d' "$y")-01-01 12:00:00 UTC $((m - 1)) months $((d - 1)) days" \
         +'%Y,%-m,%-d,12,0,0,%w' | awk -F, '{ printf "%d,%s,%s,%s,%s,%s,%d\n", $1, $2, $3, $4, $5, $6, $7 + 1 }')
  n=$((n + 1))
  if [ "$got" != "$want" ]; then
    echo "$given: got $got, date(1) says $want"
    bad=1
  fi
done <"$w/got"
echo "$n dates checked"
exit $bad
