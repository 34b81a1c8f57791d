# The README's examples run as it says (doc_examples.py: each block marked
# "dz example" is a script whose output is the "text output" block after
# it, and its error report the "text stderr" block, if any). The scripts
# run in a folder of their own, which holds the repository's HyperCard
# stack at the path the README names.
cd "$DZ_TEST_WORK" || exit 2
readme="$OLDPWD/../../../README.md"
mkdir -p tests/data/hypercard
cp "$OLDPWD/../../data/hypercard/StyleDecoder.stak" tests/data/hypercard/
python3 "$OLDPWD/doc_examples.py" "$readme"
