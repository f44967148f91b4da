#!/bin/sh
# The table of powers of ten that dxfsection writes doubles with is the
# one dxfsection/powers_of_ten.py computes with exact integers, and the
# logarithms it computes with multiplies hold at every exponent.
#   powers_of_ten_test.sh SOURCE_DIR
python=$(command -v python3 || true)
if [ -z "$python" ]; then
  echo "skipped: python3 is needed to recompute the table (Debian: apt-get install python3)"
  [ "${CI:-}" != true ] || exit 1
  exit 77
fi
"$python" "$1/dxfsection/powers_of_ten.py" --check "$1/dxfsection/powers_of_ten.inc" || exit 1
echo "the table and the logarithms hold"
