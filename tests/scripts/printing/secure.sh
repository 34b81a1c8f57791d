# Secure mode (DZNOFILES) refuses setting the command; the job goes to lp
# (here a stand-in that keeps the PDF). Outside secure mode the command runs.
mkdir "$DZ_TEST_WORK/bin"
cat > "$DZ_TEST_WORK/bin/lp" <<LP
#!/bin/sh
cat > "$DZ_TEST_WORK/lp.pdf"
LP
chmod +x "$DZ_TEST_WORK/bin/lp"
PATH="$DZ_TEST_WORK/bin:$PATH" DZNOFILES=1 dz secure.dz
[ -e "$DZ_TEST_WORK/printed-anyway" ] && echo "the command ran" || echo "the command did not run"
head -c 5 "$DZ_TEST_WORK/lp.pdf"; echo
dz secure.dz >/dev/null
[ -e "$DZ_TEST_WORK/printed-anyway" ] && echo "outside secure mode it ran"
