# A script with a "#!" line runs as a program; the line is a comment.
cd "$DZ_TEST_WORK" || exit 2
printf '#!/usr/bin/env dz\non startUp\n  put "as a program:" && $0\nend startUp\n' > prog.dz
chmod +x prog.dz
./prog.dz
echo "status $?"
