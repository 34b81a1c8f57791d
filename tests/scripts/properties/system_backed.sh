# The working folder and the clock against the shell's.
set -e
mkdir -p "$DZ_TEST_WORK/inner"
cp system_backed.dz "$DZ_TEST_WORK/inner/"
cd "$DZ_TEST_WORK/inner"
before=$(date +%s)
dz system_backed.dz > out.txt
after=$(date +%s)
sed -n 1p out.txt | grep -qx "$(pwd -P)" && echo "defaultFolder is pwd"
sed -n 2p out.txt
sed -n 3p out.txt | grep -qx "$(pwd -P)" && echo "unchanged after a bad folder"
sed -n 4p out.txt | grep -qx "$(dirname "$(pwd -P)")" && echo "set to the parent"
secs=$(sed -n 5p out.txt)
echo "$secs" | grep -q '\.' && echo "long seconds has a fraction"
whole=${secs%%.*}
[ "$whole" -ge "$before" ] && [ "$whole" -le "$after" ] && echo "long seconds is now"
sed -n '6,$p' out.txt
