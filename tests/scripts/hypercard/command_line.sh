# A HyperCard stack named on the command line opens as a stack (not as a
# script): its stack script gets "startUp", and "openCard" follows; a
# damaged one says why it could not be read.
cd "$DZ_TEST_WORK" || exit 2
here=$OLDPWD
python3 "$here/hcwriter.py" . startup blocklength || exit 2
dz startup.stack
echo "status $?"
dz blocklength.stack 2>err
echo "status $?"
sed 's/^[^:]*dz:/dz:/' err
