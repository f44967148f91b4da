#!/usr/bin/env bash
# Both programs of one build against a reference build's, on every drawing
# of the folders given: dxfints's output is the drawing's NAME.expected
# where it has one, and the reference's where it has none; dxfsection's cut
# (of the entities, as without a name) and its --list are the reference's;
# dxf2ints's output, standard error and status are those of the
# reference's pipeline, dxfsection piped into dxfints (its messages under
# dxf2ints's name, its status 1 when either program failed).
# Byte for byte, standard error too, and the same status. BUILD's programs
# run under DXFINTS_EMULATOR when it is set (a cross build's emulator, or
# qemu-x86_64 -cpu NAME for an x86-64 build on another processor), the
# reference's as they are.
#
# A build for Windows has dxfints.exe and dxfsection.exe, run under Wine
# as its DXFINTS_EMULATOR. With DXFINTS_COMPARE_PIPES=1 every run is made
# twice, the drawing given once as a file and once through a pipe.
#
# Each run that differs is named, with what differs in it; the last line
# counts the drawings and the runs that differed. The status is 1 when one
# did; 77 when a folder is not there (the rest are compared), with CI=true
# as well, as CI cannot install it.
#   compare_builds.sh REFERENCE_BUILD BUILD FOLDER...
set -u
[ $# -ge 3 ] || { echo "usage: compare_builds.sh REFERENCE_BUILD BUILD FOLDER..." >&2; exit 2; }
reference=$1 build=$2
shift 2
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exe=
[ ! -e "$build/dxfints.exe" ] || exe=.exe
dxfints=$(runnable "$build/dxfints$exe" "$work/emulated") dxfsection=$(runnable "$build/dxfsection$exe" "$work/emulated")
dxf2ints=$(runnable "$build/dxf2ints$exe" "$work/emulated")
inputs=file
[ "${DXFINTS_COMPARE_PIPES:-}" != 1 ] || inputs="file pipe"
for program in "$reference/dxfints" "$reference/dxfsection" "$build/dxfints$exe" "$build/dxfsection$exe" "$build/dxf2ints$exe"; do
  [ -x "$program" ] || { echo "FAIL: no program $program"; exit 1; }
done

# What differs between two runs, each a set of files RUN.out, RUN.err and
# RUN.status; nothing when they agree. The output is held to WANT.
differences() { # RUN REFERENCE_RUN WANT
  local at whose
  if ! cmp -s "$1.out" "$3"; then
    at=$(cmp "$1.out" "$3" 2> /dev/null | sed -n 's/.* differ: byte \([0-9]*\).*/\1/p')
    whose="the reference's"
    [ "$3" = "$2.out" ] || whose=$(basename "$3")
    echo -n " output differs from $whose${at:+ from byte $at} ($(wc -c < "$1.out") bytes, not $(wc -c < "$3"));"
  fi
  cmp -s "$1.err" "$2.err" ||
    echo -n " standard error [$(head -c 200 "$1.err" | tr '\n' ' ')], not [$(head -c 200 "$2.err" | tr '\n' ' ')];"
  [ "$(cat "$1.status")" = "$(cat "$2.status")" ] || echo -n " status $(cat "$1.status"), not $(cat "$2.status");"
}

drawings=0 runs=0 differed=0 drawings_differed=0
for folder in "$@"; do
  if ! compgen -G "$folder/*.dxf" > /dev/null; then
    left_out "the drawings of $folder" "as it holds none (it is not there)"
    continue
  fi
  for drawing in "$folder"/*.dxf; do
    name=$(basename "$folder")/$(basename "$drawing")
    drawings=$((drawings + 1))
    before=$differed
    for run in dxfints dxfsection dxfsection--list dxf2ints; do
      case $run in
        dxfints) program=dxfints args=() ;;
        dxfsection) program=dxfsection args=() ;;
        dxf2ints) program=dxf2ints args=() ;;
        *) program=dxfsection args=(--list) ;;
      esac
      if [ $run = dxf2ints ]; then
        "$reference/dxfsection" < "$drawing" 2> "$work/cut.err" | "$reference/dxfints" > "$work/reference.out" 2> "$work/reference.err"
        statuses=("${PIPESTATUS[@]}")
        { sed 's/^dxfsection: /dxf2ints: /' "$work/cut.err"; cat "$work/reference.err"; } > "$work/both.err"
        mv "$work/both.err" "$work/reference.err"
        [ "${statuses[0]}${statuses[1]}" = 00 ] && echo 0 > "$work/reference.status" || echo 1 > "$work/reference.status"
      else
        "$reference/$program" "${args[@]}" < "$drawing" > "$work/reference.out" 2> "$work/reference.err"
        echo $? > "$work/reference.status"
      fi
      want=$work/reference.out
      [ $run != dxfints ] || [ ! -e "${drawing%.dxf}.expected" ] || want=${drawing%.dxf}.expected
      for input in $inputs; do
        if [ $input = file ]; then
          "${!program}" "${args[@]}" < "$drawing" > "$work/run.out" 2> "$work/run.err"
          echo $? > "$work/run.status"
        else
          cat "$drawing" | "${!program}" "${args[@]}" > "$work/run.out" 2> "$work/run.err"
          echo "${PIPESTATUS[1]}" > "$work/run.status"
        fi
        runs=$((runs + 1))
        what=$(differences "$work/run" "$work/reference" "$want")
        # Wine now and then starts a program without its standard handles:
        # it fails, having written nothing, and this says so for CI.
        if [ -n "$what" ] && [ -n "$exe" ] && [ "$(cat "$work/run.status")" = 1 ] &&
          [ ! -s "$work/run.out" ] && [ ! -s "$work/run.err" ]; then
          what="$what $program failed and wrote nothing, as a program that Wine starts without its standard handles does;"
        fi
        if [ -n "$what" ]; then
          echo "differs: $name, $program${args[*]:+ ${args[*]}} from a $input:${what%;}"
          differed=$((differed + 1))
        fi
      done
    done
    [ $differed = "$before" ] || drawings_differed=$((drawings_differed + 1))
  done
done
[ $drawings -gt 0 ] || bad "no drawing in $*"
[ $differed = 0 ] || fail=1
echo "$build against $reference${emulator[*]:+, under ${emulator[*]}}: $drawings drawings, $runs runs;" \
  "$differed runs differed, on $drawings_differed drawings"
finish
