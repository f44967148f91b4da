# Sourced by the benchmark scripts (run, constant, forms, emulated,
# windows, real_binary): what more than one of them does, in one place.
# Each runs in the tree's root, named root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

# seconds COMMAND...: the wall time of one run of COMMAND, in seconds to
# the nanosecond (bc; awk's doubles where bc is missing), standard input
# and output as the caller set them.
seconds() {
  local t0 t1
  t0=$(date +%s.%N)
  "$@"
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l 2>/dev/null || awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

# milliseconds COMMAND...: the same, printed to the millisecond.
milliseconds() { printf '%.3f' "$(seconds "$@")"; }

# median: the median of the numbers on standard input, one a line (the
# upper one of an even count's middle two).
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# callgrind_per_line LINES FORMAT COMMAND...: COMMAND under callgrind's
# count and branch simulation, standard input as the caller set it and
# its output dropped; prints its instructions and its mispredicted
# branches (conditional and indirect) each divided by LINES, by printf's
# FORMAT: figures that stay the same from run to run, where times move
# with the machine's load.
callgrind_per_line() {
  local lines=$1 format=$2 out
  shift 2
  out=$(mktemp)
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file="$out" "$@" > /dev/null 2> /dev/null
  callgrind_annotate "$out" 2> /dev/null | awk -v lines="$lines" -v format="$format" '
    /PROGRAM TOTALS/ { gsub(/,/, ""); printf format, $1 / lines, ($5 + $9) / lines }'
  rm -f "$out"
}

# pairs_to_entities CUT DRAWING: the pairs that dxfsection (CUT) reads to
# cut the entities out of DRAWING: every pair of the sections up to and
# with ENTITIES, where it stops.
pairs_to_entities() {
  local name lines total=0
  while IFS= read -r name; do
    lines=$("$1" -- "$name" < "$2" | wc -l)
    total=$(( total + (lines - 4) / 2 ))
    [ "$name" = ENTITIES ] && break
  done < <("$1" --list < "$2")
  echo "$total"
}

# copy_tree [--untracked] DIR [COMMIT]: the files of a tree into DIR: a
# commit's, or without one the working tree's files that git tracks, as
# they are now, and with --untracked also the new ones it does not ignore.
copy_tree() {
  local list=(--cached)
  if [ "$1" = --untracked ]; then
    list+=(--others --exclude-standard)
    shift
  fi
  mkdir -p "$1"
  if [ $# -eq 1 ]; then
    git ls-files -z "${list[@]}" | xargs -0 cp --parents -t "$1"
  else
    git archive "$2" | tar -x -C "$1"
  fi
}

# make_real CORPUS MIB OUT: the real mix, into OUT: the record bodies of
# the entity sections of the drawings in CORPUS, as dxfints reads them (up
# to their first ENDSEC pair), repeated to about MIB MiB behind one set of
# leading pairs. Nothing of the corpus is kept in the repository.
make_real() {
  python3 - "$1" "$2" "$3" <<'PY'
import glob, sys
corpus, mib, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
bodies = []
for name in sorted(glob.glob(corpus + "/*.entities.dxf")):
    lines = open(name, "rb").read().split(b"\n")[6:]
    end = next(i for i in range(1, len(lines), 2)
               if lines[i].rstrip(b"\r") == b"ENDSEC" and lines[i - 1].strip(b" \t\r") == b"0")
    bodies.append(b"\n".join(lines[:end - 1]) + b"\n")
chunk = b"".join(bodies)
with open(out, "wb") as f:
    f.write(b"999\nthe corpus's records\n  0\nSECTION\n  2\nENTITIES\n")
    for _ in range(max(1, int(mib * 1048576) // len(chunk))):
        f.write(chunk)
    f.write(b"  0\nENDSEC\n  0\nEOF\n")
PY
}
