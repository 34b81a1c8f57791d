# Conversions around the daylight-saving changes of several zones: the
# hours that are skipped and repeated, dateItems with fields out of range
# that carry over into such hours, dates after the zone tables end (the
# rule of the zone's TZ string), and each written form. The same script
# runs under each zone, so one zone's result never leans on another's.
w="${DZ_TEST_WORK:-$(mktemp -d)}"
cat >"$w/zones.dz" <<'DZ'
on startUp
  -- Local days with a change: every half hour, read as dateItems, then
  -- the seconds written back as dateItems.
  put "2021,3,14|2021,11,7|2021,3,28|2021,10,31|2021,4,4|2021,10,3|2045,3,26|2045,10,29|1970,4,26" into days
  set the itemDelimiter to "|"
  repeat for each item d in days
    put d & ":"
    repeat with m = 0 to 210 step 30
      put d & ",0," & m & ",0,1" into x
      put x into y
      convert y to seconds
      put y into z
      convert z to dateItems
      put "  " & m & " " & y & " " & z
    end repeat
  end repeat
  set the itemDelimiter to ","
  -- Fields out of range that carry into or over a change.
  repeat for each line x in \
      "2021,3,28,1,90,0,1" & cr & "2021,3,28,3,-30,0,1" & cr & \
      "2021,3,14,1,3600,-1,1" & cr & "2021,11,7,0,0,5400,1" & cr & \
      "2021,10,31,26,-30,0,1" & cr & "2021,4,3,25,30,0,1" & cr & \
      "2021,9,33,2,15,0,1" & cr & "2021,15,-40,0,0,0,1" & cr & \
      "2021,1,1,0,0,-86400,1" & cr & " 2021,3,28,2,30,0,1" & cr & \
      "2021,10,3,2,15,0,9" & cr & "1,5" & cr & "2021,3,28,2,30"
    put x into y
    convert y to seconds
    put x & " -> " & y & " / " & the result
  end repeat
  -- Seconds on both sides of the changes, in each written form.
  repeat for each item s in "1615705199,1615705200,1636264799,1636264800,1616893199,1616893200,1635641999,1635642000,1617494399,1617494400,1633188599,1633188600,2374383599,0,-1,4102444800"
    put s into a
    convert a to dateItems
    put s into b
    convert b to internet date
    put s into c
    convert c to long date and long time
    put s into e
    convert e to short date and short time
    put s & ": " & a & " | " & b & " | " & c & " | " & e
    convert a to seconds
    convert b to seconds
    convert c to seconds
    convert e to seconds
    put "  back: " & a && b && c && e
  end repeat
  -- Dates and times written as text, read in the zone.
  repeat for each line x in "3/14/21 2:30 AM" & cr & "11/7/21 1:30 AM" & cr & \
      "3/28/21 2:30 AM" & cr & "10/31/21 2:30 AM" & cr & "10/3/21 2:15 AM" & cr & \
      "4/4/21 1:45 AM" & cr & "Sun, 28 Mar 2021 02:30:00 +0100" & cr & \
      "Sunday, March 28, 2021"
    put x into y
    convert y to seconds
    put x into z
    convert z to dateItems
    put x & " -> " & y & " " & z
  end repeat
  put "2021,3,28,2,30,0,1" into x
  convert x from dateItems to seconds
  put x
  put "2021,11,7,1,30,0,1 10:15 PM" into x
  convert x from dateItems to dateItems
  put x
  put "3/28/21 2:30 AM" into x
  convert x from short date and short time to seconds
  put x
  put "bad 3/28/21" into x
  convert x from dateItems to seconds
  put x && the result
  put ("2021,11,7,1,30,0,1" is a date) && ("2021,11,7" is a date) && (" 2021,3,28" is a date)
end startUp
DZ
for zone in UTC America/New_York Europe/Berlin Australia/Lord_Howe \
    "EST5EDT,M3.2.0,M11.1.0" "<+0530>-5:30"; do
  echo "== $zone"
  TZ=$zone dz "$w/zones.dz" 2>&1
done
