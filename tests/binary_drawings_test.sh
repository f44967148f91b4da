#!/usr/bin/env bash
# Binary DXF drawings read as their ASCII twins are.
#
# Each drawing is held as two saves of the same pairs, one ASCII and one
# binary: the pairs of tests/data (NAME.asc.dxf and NAME.bin.dxf), and
# every whole drawing of SHARED_DIR/corpus and examples/, two drawings made
# to hold a value of each binary type (tests/binary_saves.py types), and,
# when this build has bench/gen_drawing, its whole drawings in each of its
# modes (gen_drawing 1 [MODE] whole), each saved twice by ezdxf
# (tests/binary_saves.py save), in the DXF version it was loaded as: R12 ones with 1-byte group
# codes, later ones with 2-byte. A drawing ezdxf cannot load as a document
# is saved pair by pair by its tag writers instead; one it cannot save
# either way is left out, and counted.
#
# First the value types of the group codes (dxfsection/value_types.h) are
# held to those that ezdxf's binary reader gives them.
# For the two saves of a drawing: dxfsection --list names the same
# sections; every section cut from them holds the same pairs, group codes
# as integers, values as text or as the same number (ezdxf writes 0.0
# where dxfsection writes a double read from the binary save as 0); dxfints
# on the entity cut of each writes the same bytes, with the same status;
# every cut and list of either save, given through a pipe, is the same
# bytes as from the file; and the cuts of every section, one after another
# from the drawing opened once, are the cuts made one by one.
#
# The last line counts the drawings, the runs and the differences; each
# difference is named. The status is 1 when there was one; 77 when all
# that ran agreed but something was skipped: the ezdxf saves without
# /usr/bin/python3 and ezdxf (with CI=true a failure, as CI installs them),
# or the corpus, when it is not there. A build without gen_drawing (it is
# built only when asked for) has the rest checked, and a note said.
#   binary_drawings_test.sh DXFINTS_BINARY DXFSECTION_BINARY SOURCE_DIR SHARED_DIR
set -u
[ $# = 4 ] || { echo "usage: binary_drawings_test.sh DXFINTS_BINARY DXFSECTION_BINARY SOURCE_DIR SHARED_DIR" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
dxfints=$(absolute "$1") dxfsection=$(absolute "$2") src=$(absolute "$3") shared=$(absolute "$4")
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
gen_drawing=$(dirname "$dxfints")/gen_drawing
[ -x "$gen_drawing" ] || gen_drawing=
dxfints=$(runnable "$dxfints" "$work/emulated") dxfsection=$(runnable "$dxfsection" "$work/emulated")
[ -z "$gen_drawing" ] || gen_drawing=$(runnable "$gen_drawing" "$work/emulated")
python=/usr/bin/python3 helper=$src/tests/binary_saves.py

drawings=0 runs=0 differences=0 left=0 saved_by_tags=0
differs() { # LABEL WHAT
  echo "differs: $1: $2"
  differences=$((differences + 1))
}
run() { # OUT INPUT PROGRAM ARG...: PROGRAM ARG... < INPUT > OUT.out, its status in OUT.status
  local out=$1 input=$2
  shift 2
  "$@" < "$input" > "$out.out" 2> "$out.err"
  echo $? > "$out.status"
  runs=$((runs + 1))
}
run_piped() { # OUT INPUT PROGRAM ARG...: the same, INPUT given through a pipe
  local out=$1 input=$2
  shift 2
  # shellcheck disable=SC2002 # a pipe, not the file, is what is read
  cat "$input" | "$@" > "$out.out" 2> "$out.err"
  echo "${PIPESTATUS[1]}" > "$out.status"
  runs=$((runs + 1))
}
same_run() { # A B: the same output and status
  cmp -s "$1.out" "$2.out" && [ "$(cat "$1.status")" = "$(cat "$2.status")" ]
}
status_of() { cat "$1.status"; }
first_line() { head -c 200 "$1.err" | head -n 1; }

# The two saves of one drawing, ASCII and binary, held to each other.
check_saves() { # LABEL ASCII BINARY
  local label=$1 c=$work/cut name form what
  local -A save=([asc]=$2 [bin]=$3)
  rm -rf "$c" && mkdir "$c"
  drawings=$((drawings + 1))
  for form in asc bin; do
    run "$c/$form.list" "${save[$form]}" "$dxfsection" --list
    run_piped "$c/$form.list.piped" "${save[$form]}" "$dxfsection" --list
    same_run "$c/$form.list.piped" "$c/$form.list" || differs "$label" "dxfsection --list on the $form save through a pipe differs from the file"
  done
  if [ "$(status_of "$c/asc.list")" != 0 ] || [ ! -s "$c/asc.list.out" ]; then
    differs "$label" "dxfsection --list on the ASCII save: status $(status_of "$c/asc.list"), $(first_line "$c/asc.list")"
    return
  fi
  if ! same_run "$c/bin.list" "$c/asc.list"; then
    differs "$label" "dxfsection --list on the binary save (status $(status_of "$c/bin.list")) names [$(tr '\n' ' ' < "$c/bin.list.out")$(first_line "$c/bin.list")], not [$(tr '\n' ' ' < "$c/asc.list.out")]"
    return
  fi
  local n=0 cut
  while IFS= read -r name; do
    n=$((n + 1))
    for form in asc bin; do
      cut=$c/$form.$n
      run "$cut" "${save[$form]}" "$dxfsection" -- "$name"
      run_piped "$cut.piped" "${save[$form]}" "$dxfsection" -- "$name"
      same_run "$cut.piped" "$cut" || differs "$label" "dxfsection $name on the $form save through a pipe differs from the file"
    done
    if [ "$(status_of "$c/asc.$n")" != 0 ] || [ "$(status_of "$c/bin.$n")" != 0 ]; then
      differs "$label" "dxfsection $name: status $(status_of "$c/bin.$n") on the binary save ($(first_line "$c/bin.$n")), $(status_of "$c/asc.$n") on the ASCII one"
    elif ! what=$("$python" "$helper" compare "$c/asc.$n.out" "$c/bin.$n.out"); then
      differs "$label" "section $name, ASCII save against binary: $what"
    fi
  done < "$c/asc.list.out"
  # Every section in one pass over the open drawing, as the README's
  # recipe cuts two: each cut reads on where the one before left the
  # offset, and is the same as the cut by itself (a name that comes again
  # is the next section of that name, and is left out).
  local names pass
  mapfile -t names < "$c/asc.list.out"
  for form in asc bin; do
    pass=$c/$form.pass
    {
      for ((n = 1; n <= ${#names[@]}; n++)); do
        "$dxfsection" -- "${names[n - 1]}" > "$pass.$n.out" 2> /dev/null
        echo $? > "$pass.$n.status"
      done
    } < "${save[$form]}"
    runs=$((runs + ${#names[@]}))
    local -A first=()
    for ((n = 1; n <= ${#names[@]}; n++)); do
      [ -z "${first[${names[n - 1]}]:-}" ] || continue
      first[${names[n - 1]}]=$n
      same_run "$pass.$n" "$c/$form.$n" ||
        differs "$label" "dxfsection ${names[n - 1]} in one pass over the $form save, after the sections before it, differs from the cut by itself (status $(status_of "$pass.$n"))"
    done
    unset first
  done
  # The entities, cut as without a name, converted.
  for form in asc bin; do
    run "$c/$form.entities" "${save[$form]}" "$dxfsection"
    run "$c/$form.converted" "$c/$form.entities.out" "$dxfints"
  done
  if [ "$(status_of "$c/bin.entities")" != "$(status_of "$c/asc.entities")" ]; then
    differs "$label" "dxfsection, as without a name: status $(status_of "$c/bin.entities") on the binary save ($(first_line "$c/bin.entities")), $(status_of "$c/asc.entities") on the ASCII one"
  elif [ "$(status_of "$c/asc.entities")" = 0 ] && ! what=$("$python" "$helper" compare "$c/asc.entities.out" "$c/bin.entities.out"); then
    differs "$label" "dxfsection, as without a name, ASCII save against binary: $what"
  fi
  same_run "$c/bin.converted" "$c/asc.converted" ||
    differs "$label" "dxfints on the entities: $(wc -c < "$c/bin.converted.out") bytes, status $(status_of "$c/bin.converted") from the binary save, $(wc -c < "$c/asc.converted.out") bytes, status $(status_of "$c/asc.converted") from the ASCII one"
}

# A drawing saved twice by ezdxf, then held as above.
check_drawing() { # LABEL DRAWING
  local saves=$work/saves said
  rm -rf "$saves"
  said=$("$python" "$helper" save "$2" "$saves" 2> "$work/saves.err")
  case $? in
    0) ;;
    3) echo "left out: $1: ${said#left out: }"; left=$((left + 1)); return ;;
    *) bad "binary_saves.py save $2 failed: $(tail -n 3 "$work/saves.err" | tr '\n' ' ')"; return ;;
  esac
  case $said in *" tags "*) saved_by_tags=$((saved_by_tags + 1)) ;; esac
  echo "$1: $said"
  check_saves "$1" "$saves/asc.dxf" "$saves/bin.dxf"
}

if [ ! -x "$python" ]; then
  without /usr/bin/python3 "binary drawings against their ASCII twins"
  finish
fi

pairs=0
for bin in "$src"/tests/data/*.bin.dxf; do
  [ -e "$bin" ] || continue
  pairs=$((pairs + 1))
  check_saves "tests/data/$(basename "$bin")" "${bin%.bin.dxf}.asc.dxf" "$bin"
done
[ $pairs -gt 0 ] || bad "no binary drawing in $src/tests/data"

if "$python" -c 'import ezdxf' 2> /dev/null; then
  # The value types of the group codes, the program's table against ezdxf's.
  if said=$("$python" "$helper" codes "$src/dxfsection/value_types.h"); then
    echo "$said"
  else
    echo "$said" | head -n 20
    differs "dxfsection/value_types.h" "group codes typed otherwise than ezdxf types them"
  fi
  compgen -G "$shared/corpus/*.whole.dxf" > /dev/null ||
    left_out "the corpus's whole drawings" "as $shared/corpus holds none (it is not there)"
  for drawing in "$shared"/corpus/*.whole.dxf "$src"/examples/*-whole.dxf; do
    [ -e "$drawing" ] || continue
    check_drawing "$(basename "$(dirname "$drawing")")/$(basename "$drawing")" "$drawing"
  done
  if "$python" "$helper" types "$work/types" > "$work/types.err" 2>&1; then
    for drawing in "$work"/types/*.dxf; do
      check_drawing "made/$(basename "$drawing")" "$drawing"
    done
  else
    bad "binary_saves.py types failed: $(tail -n 3 "$work/types.err" | tr '\n' ' ')"
  fi
  if [ -n "$gen_drawing" ]; then
    for mode in mixed regular exponents; do
      generated=$work/gen-$mode-whole.dxf
      args=(1 whole)
      [ $mode = mixed ] || args=(1 "$mode" whole)
      if "$gen_drawing" "${args[@]}" > "$generated"; then
        check_drawing "gen_drawing ${args[*]}" "$generated"
      else
        bad "gen_drawing ${args[*]} failed"
      fi
      rm -f "$generated"
    done
  else
    echo "note: bench/gen_drawing's drawings left out, as this build has no gen_drawing (cmake --build BUILD --target gen_drawing)"
  fi
else
  without python3-ezdxf "binary saves of the drawings made by ezdxf"
fi

[ $differences = 0 ] || fail=1
echo "binary drawings: $drawings drawings held to their ASCII twins ($saved_by_tags saved pair by pair, as ezdxf cannot load them" \
  "as documents), $left left out; $runs runs; $differences differences"
finish
