# url "file:" reads text with line ends made LF and writes LF; "binfile:"
# keeps bytes unchanged (checked with cmp); other schemes go to the scripts.
cd "$DZ_TEST_WORK" || exit 1
printf 'l1\r\nl2\rl3\n' > crlf.txt
head -c 4096 /dev/urandom > in.bin
cat > urls.dz <<'DZ'
on startUp
  put url "file:crlf.txt" into t
  put the number of lines of t
  put line 2 of url "FILE:crlf.txt"
  put url "binfile:in.bin" into url "binfile:out.bin"
  put "a" & return & "b" & return into url "file:out.txt"
  put "z" into line 2 of url "file:out.txt"
  put url "c:name"
  put url "http://example.com/page"
  put "data" into url "ftp://host/file"
end startUp
on getURL u
  global Dzurlresult
  put "fetched" && u into Dzurlresult
end getURL
on putURL d, u
  put "putURL" && d && u
end putURL
DZ
dz urls.dz
cmp in.bin out.bin && echo binfile same
od -An -c out.txt
