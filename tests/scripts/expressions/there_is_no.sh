# "there is no x" answers as "there is not a x", the opposite of
# "there is a x", for objects, files and folders, in any case of letters;
# "no" takes no article after it.
cd "$DZ_TEST_WORK" || exit 2
mkdir -p dir
printf 'x' > file.txt
cat > s.dz <<'DZ'
on startUp
  create stack "s"
  go stack "s"
  create field "f"
  create button "b"
  put "field f,field zz,button b,button zz,card 1,card 9" into objs
  repeat for each item o in objs
    put word 2 of o into n
    if word 1 of o is "field" then
      put o & ":" && (there is a field n) && (there is not a field n) && \
          (there is no field n) && (there is NO field n)
    else if word 1 of o is "button" then
      put o & ":" && (there is a button n) && (there is not a button n) && \
          (there is no button n)
    else
      put o & ":" && (there is a card n) && (there is not a card n) && \
          (there is no card n)
    end if
  end repeat
  repeat for each item p in "file.txt,dir,nothing"
    put p & ":" && (there is a file p) && (there is not a file p) && \
        (there is no file p) && "/" && (there is a folder p) && \
        (there is not a folder p) && (there is no folder p)
  end repeat
  put "literal:" && (there is no file "/x/y/none") && (there is no folder "/") && \
      (there is no stack "nope") && (there is no process "nope")
  if there is no field "zz" then put "if: no field zz"
  put not (there is no field "f")
end startUp
DZ
dz s.dz
# "no" followed by an article is not the "no" of "there is no"
printf 'on startUp\n  put there is no a file "/x"\nend startUp\n' > a.dz
dz a.dz >/dev/null 2>&1 && echo "no a: accepted" || echo "no a: refused"
