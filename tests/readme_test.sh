#!/usr/bin/env bash
# Runs every shell block of the README marked "<!-- tested -->", in a
# scratch folder holding examples/ and a folder drawings/ of whole
# drawings, with the built dxfints first on PATH, and checks what each
# block wrote: the entity recipe gives the example's lines, and each
# folder recipe turns every drawings/NAME.dxf into the lines of NAME's
# entity section.
#   readme_test.sh SOURCE_DIR BINARY SHARED_DIR
set -u
src=$1 bin=$2 shared=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/drawings" "$work/home/.parallel"
ln -s "$bin" "$work/bin/dxfints"
touch "$work/home/.parallel/will-cite" # GNU parallel's notice, once per user
cp -r "$src/examples" "$work/"
cp "$src/examples/shapes-whole.dxf" "$work/drawings/"
want_shapes_whole=$src/examples/shapes.expected
for f in "$shared"/corpus/*.whole.dxf; do
  [ -e "$f" ] && cp "$f" "$work/drawings/"
done
expected_for() { # drawings/NAME.dxf -> the lines of its entity section
  case "$1" in
    *shapes-whole.dxf) echo "$want_shapes_whole" ;;
    *) echo "$shared/corpus/$(basename "${1%.whole.dxf}").entities.expected" ;;
  esac
}

# The blocks, one file each.
awk -v dir="$work" '
  /^<!-- tested -->$/ { marked = 1; next }
  marked && /^```sh$/ { n++; file = sprintf("%s/block%d.sh", dir, n); inblock = 1; marked = 0; next }
  inblock && /^```$/ { inblock = 0; close(file); next }
  inblock { print > file }
  { marked = 0 }' "$src/README.md"

drawings=$(ls "$work"/drawings/*.dxf | wc -l)
fail=0 count=0
for block in "$work"/block*.sh; do
  count=$((count + 1))
  if grep -q '^ *parallel ' "$block" && ! command -v parallel > /dev/null; then
    # A fresh machine has no GNU parallel; CI installs it.
    if [ "${CI:-}" = true ]; then
      echo "FAIL: $(basename "$block") needs GNU parallel"; fail=1
    else
      echo "skipped: $(basename "$block"), GNU parallel is not installed"
    fi
    continue
  fi
  rm -f "$work"/drawings/*.txt
  (cd "$work" && PATH="$work/bin:$PATH" HOME="$work/home" bash -e "$block" > "$work/out" 2> "$work/err")
  status=$?
  if [ $status != 0 ]; then
    echo "FAIL: $(basename "$block") exited $status:"; cat "$block"; cat "$work/err"; fail=1; continue
  fi
  ok=1
  [ "$(ls "$work"/drawings/*.dxf | wc -l)" = "$drawings" ] || { echo "FAIL: $(basename "$block") lost drawings"; ok=0; }
  if ls "$work"/drawings/*.txt > /dev/null 2>&1; then
    for d in "$work"/drawings/*.dxf; do
      cmp -s "${d%.dxf}.txt" "$(expected_for "$d")" || { echo "FAIL: $(basename "$block"): ${d%.dxf}.txt"; ok=0; }
    done
  else
    cmp -s "$work/out" "$want_shapes_whole" || { echo "FAIL: $(basename "$block") wrote:"; cat "$work/out"; ok=0; }
  fi
  if [ $ok = 1 ]; then
    echo "ok: $(basename "$block") ($(head -n 1 "$block"))"
  else
    fail=1
  fi
done
[ $count -ge 4 ] || { echo "FAIL: only $count tested blocks found"; fail=1; }
exit $fail
