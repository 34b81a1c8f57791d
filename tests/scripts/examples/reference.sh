# The language reference's examples run as it says (doc_examples.py: each
# block marked "dz example" is a script whose output is the "text output"
# block after it, and its error report the "text stderr" block, if any),
# in a folder of their own.
reference="$(pwd)/../../../docs/reference.md"
examples="$(pwd)/doc_examples.py"
cd "$DZ_TEST_WORK" || exit 2
python3 "$examples" "$reference"
