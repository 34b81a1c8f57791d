# "the <word> of ..." where the word names no property or function and
# the rest no object: the report says so in its first line, whether the
# statement parses (read at run time as a custom property of an object
# that is not there) or not. A custom property of an object that exists,
# or of an object that is missing, keeps its own report.
cd "$DZ_TEST_WORK" || exit 2
try() {
  printf 'on startUp\n  put "a b c" into x\n  %s\nend startUp\n' "$1" > case.dz
  dz case.dz >out 2>err
  echo "[$1] status $? out: $(tr '\n' ' ' <out)"
  grep -v '^  \(file\|object\|handler\):' err | sed 's/^/  /'
}
try 'put the lenght of "abc"'
try 'put the nmber of words of x'
try 'put the lenght of x'
try 'try
    get the lenght of x
  catch e
    put line 1 of e
  end try'
try 'put the foo of button "none"'
try 'put the foo of me & "|" & the length of x'
