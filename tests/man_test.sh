#!/usr/bin/env bash
# The man pages render without a warning in 80 columns, and name exactly
# the messages and exit statuses their programs have: every message a page
# lists under DIAGNOSTICS is produced here by the failure it names, every
# message produced here is listed, and every status a page lists is seen.
# Every option a page lists is taken, and every option --help lists is on
# the page. The folder recipe of dxfints.1 runs as man shows it, and
# --version and --help write what the pages say they do. Of dxf2ints, the
# files dxf2ints.1 says it writes, replaces and leaves alone are checked
# too, and its temporary file's name and its removal by a signal.
# A check whose tool is missing (mandoc, script) is skipped, and the run
# then exits 77, except with CI=true, where it fails. Under an emulator
# (DXFINTS_EMULATOR, which a cross build's tests are given) the programs
# run through it, and dxfints's failure for want of memory, which ulimit -v
# brings about, is left out, as the address space bounded there would be
# the emulator's: the run then exits 77.
#   man_test.sh SOURCE_DIR DXFINTS_BINARY DXFSECTION_BINARY DXF2INTS_BINARY [sanitized]
set -u
src=$1 dxfints=$2 dxfsection=$3 dxf2ints=$4 sanitized=${5:-}
# Some checks below run in other folders.
for prog in dxfints dxfsection dxf2ints; do
  case ${!prog} in /*) ;; *) printf -v $prog '%s' "$PWD/${!prog}" ;; esac
done
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dxfints=$(runnable "$dxfints" "$work/emulated") dxfsection=$(runnable "$dxfsection" "$work/emulated")
dxf2ints=$(runnable "$dxf2ints" "$work/emulated")
programs="dxfints dxfsection dxf2ints"
version=$(sed -n 's/^project(dxfints VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")

render_clean() { # PROGRAM: its page gets no warning, fits 80 columns, splits no word it must not
  local page=$src/man/$1.1 out
  out=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$out" ] || bad "$1.1: groff warns: $out"
  if command -v mandoc >/dev/null; then
    out=$(mandoc -Tlint "$page" 2>&1)
    [ -z "$out" ] || bad "$1.1: mandoc warns: $out"
  else
    without mandoc "$1.1 under mandoc -Tlint"
  fi
  # As man shows it with MANWIDTH=80.
  groff -man -Tascii -rLL=78n -rLT=78n -P-cbou "$page" > "$work/$1.txt" 2>&1
  out=$(awk 'length > 80' "$work/$1.txt")
  [ -z "$out" ] || bad "$1.1: past 80 columns: $out"
  # A word hyphenated across two lines that is a keyword in capitals, a file
  # name or a program's name.
  out=$(awk 'part != "" { w = $1; if ((part w) ~ /^[A-Z]+[[:punct:]]*$|\.[a-z]|^dxf/) print part "-" w }
    { part = match($0, /[A-Za-z.]+-$/) ? substr($0, RSTART, RLENGTH - 1) : "" }' "$work/$1.txt")
  [ -z "$out" ] || bad "$1.1: hyphenated across lines: $out"
  out=$(sed -n '1s/^\.TH [^"]*"[^"]*" "\([^"]*\)".*/\1/p' "$page")
  [ "$out" = "$1 $version" ] || bad "$1.1: its header names [$out], not [$1 $version]"
}
for prog in $programs; do render_clean $prog; done

page_messages() { # PROGRAM: each message its page lists, as a pattern in which the italic parts match anything
  sed -n '/^\.SH DIAGNOSTICS/,/^\.SH /p' "$src/man/$1.1" | awk '
    function glob(s) { gsub(/[][\\*?]/, "\\\\&", s); return s }
    /^\.T[PQ]/ { tag = 1; next }
    tag && /^\.(B|BI) / {
      font = $1; line = $0; sub(/^\.[A-Z]+[ \t]+/, "", line); n = 0
      while (line != "") {
        if (line ~ /^"/) { line = substr(line, 2); i = index(line, "\""); if (!i) i = length(line) + 1 }
        else { i = match(line, /[ \t]/); if (!i) i = length(line) + 1 }
        arg[++n] = substr(line, 1, i - 1); line = substr(line, i + 1); sub(/^[ \t]+/, "", line)
      }
      out = ""
      for (i = 1; i <= n; i++) {
        a = arg[i]; gsub(/\\\(aq/, "\047", a); gsub(/\\\(dq/, "\"", a); gsub(/\\~/, " ", a)
        gsub(/\\%/, "", a); gsub(/\\-/, "-", a); gsub(/\\e/, "\\", a)
        if (font == ".BI" && i % 2 == 0) out = out "*"
        else out = out (font == ".B" && i > 1 ? " " : "") glob(a)
      }
      print out; tag = 0; next
    }
    tag && !/^\./ { tag = 0 }'
}
page_statuses() { # PROGRAM: the statuses its page lists
  sed -n '/^\.SH "EXIT STATUS"/,/^\.SH /p' "$src/man/$1.1" | sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}' | sort -u | tr '\n' ' '
}
page_options() { # PROGRAM: the options its page lists, without the = of a value
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$src/man/$1.1" | sed -n '/^\.TP/{n;s/^\.B[RI]* //p}' | tr -d '"' |
    sed 's/\\f[RPBI]//g' | tr ' ' '\n' | sed -n 's/^\(\\-.*\)/\1/p' | sed 's/\\-/-/g;s/,$//;s/=$//'
}
help_options() { # PROGRAM: the options its --help lists
  "${!1}" --help | sed -n 's/^  *\(-.*\)/\1/p' | sed 's/  .*//' | tr ',' '\n' | sed 's/^ *//;s/[= ].*//'
}

# The failures each page names, each brought about for real: PROGRAM STATUS
# MESSAGE COMMAND runs the command (under sh, the binaries and drawings in
# its environment), which must exit with STATUS and say on its first line
# of standard error what begins with MESSAGE; a usage error then says, in
# a second line and last, where to look.
export dxfints dxfsection
export part="$src/examples/shapes.dxf" whole="$src/examples/shapes-whole.dxf" binary="$work/binary.dxf" same="$work/same.dxf"
printf 'Drawing Binary DXF\r\n\032\000\000\000SECTION\000\002\000ENTITIES\000' > "$binary"
# The same, and then a pair of what its form does not allow: a group code
# of no range, a string with a line end, one with byte 26, a string too
# long.
export odd_code="$work/odd_code.dxf" line_end="$work/line_end.dxf" long_string="$work/long_string.dxf"
export eof_byte="$work/eof_byte.dxf"
{ cat "$binary"; printf '\377\000A\000'; } > "$odd_code"
{ cat "$binary"; printf '\010\000A\nB\000'; } > "$line_end"
{ cat "$binary"; printf '\010\000A\032B\000'; } > "$eof_byte"
{ cat "$binary"; printf '\010\000'; head -c 20000 /dev/zero | tr '\0' x; printf '\000'; } > "$long_string"
declare -A seen=() ran=()
said=""
expect() {
  local prog=$1 want=$2 msg=$3 cmd=$4 err status first
  err=$(sh -c "$cmd" 2>&1 >/dev/null); status=$?
  seen[$prog]+="$status"$'\n'
  first=${err%%$'\n'*}
  [ "$status" = "$want" ] || bad "$cmd: status $status, not $want"
  case "$first" in "$msg"*) ;; *) bad "$cmd: said [$err], not [$msg...]" ;; esac
  [ -z "$first" ] || said+="$first"$'\n'
  if [ "$want" = 2 ] && [ "$err" != "$first"$'\n'"Try '$prog --help' for more information." ]; then
    bad "$cmd: not one line and where to look: [$err]"
  fi
  [ "$status" = 2 ] || ran[$prog]+=" $cmd "
}
unprovoked=() # messages not brought about in this build
expect dxfints 0 "" '"$dxfints" < "$part"'
expect dxfints 1 "dxfints: standard input is a binary DXF drawing; dxfsection converts it (dxfsection < FILE | dxfints)" '"$dxfints" < "$binary"'
expect dxfints 1 "dxfints: cannot read standard input: " '"$dxfints" < /'
expect dxfints 1 "dxfints: cannot write standard output: " '"$dxfints" < "$part" > /dev/full'
expect dxfints 1 "dxfints: standard input is standard output" 'cp "$part" "$same" && "$dxfints" < "$same" >> "$same"'
expect dxfints 0 "" '"$dxfints" --help < /dev/null'
expect dxfints 0 "" '"$dxfints" --version < /dev/null'
expect dxfints 1 "dxfints: cannot write standard output: " '"$dxfints" --help > /dev/full'
# "PROGRAM drawing.dxf" with a terminal for standard input: script(1)
# gives it one, at its end at once, and the note goes out on descriptor 3.
at_a_terminal() { # PROGRAM STATUS NOTE PATTERN: the note it gives there, PATTERN as its page lists it
  if command -v script > /dev/null; then
    expect "$1" "$2" "$3" "script -qec \"\\\"\\\$$1\\\" drawing.dxf 2>&3 > /dev/null\" /dev/null 3>&2 < /dev/null > /dev/null"
  else
    without script "$1's note at a terminal"
    unprovoked+=("$4")
  fi
}
expect dxfints 0 "dxfints: reading standard input; arguments are ignored (dxfints < FILE)" '"$dxfints" drawing.dxf < "$part"'
if [ ${#emulator[@]} -gt 0 ]; then
  left_out "dxfints out of memory" "as under an emulator the address space that ulimit -v bounds is the emulator's"
  unprovoked+=("dxfints: out of memory")
elif [ -z "$sanitized" ]; then
  # One record of three million values, in 64 MiB of address space.
  expect dxfints 1 "dxfints: out of memory" "ulimit -v 65536; awk 'BEGIN { print \"999\nc\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n62\n1\"; for (i = 0; i < 3000000; i++) print \"10\n-123456789\" }' | \"\$dxfints\""
else
  unprovoked+=("dxfints: out of memory")
fi

expect dxfsection 0 "" '"$dxfsection" < "$whole"'
expect dxfsection 0 "" '"$dxfsection" TABLES < "$whole"'
expect dxfsection 0 "" '"$dxfsection" --list < "$whole"'
expect dxfsection 0 "" '"$dxfsection" -l < "$whole"'
expect dxfsection 0 "" '"$dxfsection" --help < /dev/null'
expect dxfsection 0 "" '"$dxfsection" -h < /dev/null'
expect dxfsection 0 "" '"$dxfsection" --version < /dev/null'
expect dxfsection 1 "dxfsection: no BLOCKS section in standard input" '"$dxfsection" BLOCKS < "$whole"'
expect dxfsection 1 "dxfsection: no -x section in standard input" '"$dxfsection" -- -x < "$whole"'
expect dxfsection 1 "dxfsection: standard input ends inside the ENTITIES section" 'head -n 100 "$whole" | "$dxfsection"'
expect dxfsection 1 "dxfsection: standard input ends inside the ENTITIES section" 'head -n 100 "$whole" | "$dxfsection" --list'
expect dxfsection 0 "dxfsection: standard input's lines end in CR CR LF, as a drawing written twice through a text stream has them: read, and written, as CR LF" 'sed "s/\$/\r\r/" "$whole" | "$dxfsection"'
expect dxfsection 1 "dxfsection: standard input ends inside the ENTITIES section" '"$dxfsection" < "$binary"'
expect dxfsection 1 "dxfsection: standard input has group code 255, which has no value type, at byte 43" '"$dxfsection" < "$odd_code"'
expect dxfsection 1 "dxfsection: standard input has a line end inside a string value at byte 45" '"$dxfsection" < "$line_end"'
expect dxfsection 1 "dxfsection: standard input has byte 26 inside a string value at byte 45" '"$dxfsection" < "$eof_byte"'
expect dxfsection 1 "dxfsection: standard input has a string value of more than 16380 bytes at byte 45" '"$dxfsection" < "$long_string"'
expect dxfsection 1 "dxfsection: cannot read standard input: " '"$dxfsection" < /'
expect dxfsection 1 "dxfsection: cannot write standard output: " '"$dxfsection" < "$whole" > /dev/full'
expect dxfsection 1 "dxfsection: standard input is standard output" 'cp "$whole" "$same" && "$dxfsection" < "$same" >> "$same"'
expect dxfsection 2 "dxfsection: unknown option " '"$dxfsection" -x < /dev/null'
expect dxfsection 2 "dxfsection: unknown option " '"$dxfsection" --entities < /dev/null'
expect dxfsection 2 "dxfsection: more than one section name" '"$dxfsection" TABLES ENTITIES < /dev/null'
expect dxfsection 2 "dxfsection: --list takes no section name" '"$dxfsection" --list TABLES < /dev/null'
at_a_terminal dxfsection 1 "dxfsection: reading the drawing from standard input; 'drawing.dxf' is the name of the section to write (dxfsection NAME < FILE)" \
  "dxfsection: reading the drawing from standard input; '*' is the name of the section to write (dxfsection * < *)"

# dxf2ints on files: each run in a folder of its own under $d2i, which
# the checks after these look into.
export dxf2ints d2i="$work/d2i" missing="$work/missing" expected="$src/examples/shapes.expected"
export long_name # a drawing's name whose output's name does not fit the system's
long_name=$(printf './%.0s' $(seq 2046))x
mkdir "$d2i"
expect dxf2ints 0 "" '"$dxf2ints" < "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" - < "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" -c "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" --stdout "$whole" "$whole"'
expect dxf2ints 0 "" 'mkdir "$d2i/o" && "$dxf2ints" -o "$d2i/o" "$whole"'
expect dxf2ints 0 "" 'mkdir "$d2i/od" && "$dxf2ints" --output-dir="$d2i/od" "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" -s TABLES -c "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" --section=HEADER < "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" -t < "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" --types -c "$whole"'
expect dxf2ints 0 "" '"$dxf2ints" --help < /dev/null'
expect dxf2ints 0 "" '"$dxf2ints" -h < /dev/null'
expect dxf2ints 0 "" '"$dxf2ints" --version < /dev/null'
expect dxf2ints 0 "" '"$dxf2ints" -c -- "$whole"'
expect dxf2ints 1 "dxf2ints: cannot write standard output: " '"$dxf2ints" --help > /dev/full'
expect dxf2ints 1 "dxf2ints: no BLOCKS section in $whole" '"$dxf2ints" -c -s BLOCKS "$whole"'
expect dxf2ints 1 "dxf2ints: no BLOCKS section in standard input" '"$dxf2ints" -s BLOCKS < "$whole"'
expect dxf2ints 1 "dxf2ints: standard input ends inside the ENTITIES section" 'head -n 100 "$whole" | "$dxf2ints"'
expect dxf2ints 1 "dxf2ints: $binary ends inside the ENTITIES section" '"$dxf2ints" -c "$binary"'
expect dxf2ints 0 "dxf2ints: standard input's lines end in CR CR LF, as a drawing written twice through a text stream has them: read, and written, as CR LF" 'sed "s/\$/\r\r/" "$whole" | "$dxf2ints"'
expect dxf2ints 1 "dxf2ints: $odd_code has group code 255, which has no value type, at byte 43" '"$dxf2ints" -c "$odd_code"'
expect dxf2ints 1 "dxf2ints: $line_end has a line end inside a string value at byte 45" '"$dxf2ints" -c "$line_end"'
expect dxf2ints 1 "dxf2ints: $eof_byte has byte 26 inside a string value at byte 45" '"$dxf2ints" -c "$eof_byte"'
expect dxf2ints 1 "dxf2ints: $long_string has a string value of more than 16380 bytes at byte 45" '"$dxf2ints" -c "$long_string"'
expect dxf2ints 1 "dxf2ints: cannot read $missing.dxf: " '"$dxf2ints" "$missing.dxf"'
expect dxf2ints 1 "dxf2ints: cannot write standard output: " '"$dxf2ints" -c "$whole" > /dev/full'
expect dxf2ints 1 "dxf2ints: cannot write a.txt: " 'mkdir -p "$d2i/folder/a.txt" && cd "$d2i/folder" && cp "$whole" a.dxf && "$dxf2ints" a.dxf'
# The CR CR LF note comes first; the failure is the line after it.
expect dxf2ints 1 "dxf2ints: cannot make a file for the cut of standard input: " 'sed "s/\$/\r\r/" "$whole" | TMPDIR=$missing "$dxf2ints" 2> "$d2i/err"; s=$?; sed 1d "$d2i/err" >&2; exit $s'
expect dxf2ints 1 "dxf2ints: a.txt is one of the drawings read: it is not written over" 'mkdir "$d2i/link" && cd "$d2i/link" && cp "$whole" a.dxf && ln a.dxf a.txt && "$dxf2ints" a.dxf'
# The message shortens the name, as it does any long one.
expect dxf2ints 1 "dxf2ints: ./././" 'cd "$d2i" && cp "$whole" x && "$dxf2ints" "$long_name"'
expect dxf2ints 1 "dxf2ints: standard input is standard output" 'cp "$whole" "$same" && "$dxf2ints" < "$same" >> "$same"'

# The progress line, which the page describes: on a terminal, a run that
# has lasted a second shows it at the end of a drawing and clears it at the
# end of the run; a standard error that is no terminal gets none. The
# second drawing comes through a FIFO a second and a half late, which
# makes the run last.
if command -v script > /dev/null; then
  mkdir -p "$d2i/progress"
  mkfifo "$d2i/progress/slow.dxf"
  (sleep 1.5; cat "$whole" > "$d2i/progress/slow.dxf") &
  shown=$(script -qec "\"$dxf2ints\" -o \"$d2i/progress\" \"$whole\" \"$d2i/progress/slow.dxf\" \"$whole\" > /dev/null" /dev/null < /dev/null | tr '\r' '\n')
  wait
  case $shown in
    *"dxf2ints: 2 of 3 drawings, "*" MB, "*" MB/s"*) ;;
    *) bad "dxf2ints at a terminal: no progress line in [$shown]" ;;
  esac
  [ -z "$(printf '%s\n' "$shown" | tail -n 1 | tr -d ' ')" ] || bad "dxf2ints at a terminal: the progress line is not cleared: [$shown]"
  (sleep 1.5; cat "$whole" > "$d2i/progress/slow.dxf") &
  err=$("$dxf2ints" -o "$d2i/progress" "$whole" "$d2i/progress/slow.dxf" 2>&1 > /dev/null)
  wait
  [ -z "$err" ] || bad "dxf2ints: a progress line on a standard error that is no terminal: [$err]"
else
  without script "dxf2ints's progress line at a terminal"
fi
expect dxf2ints 1 "dxf2ints: $same is standard output" 'cp "$whole" "$same" && "$dxf2ints" -c "$same" >> "$same"'
expect dxf2ints 2 "dxf2ints: unknown option '-x'" '"$dxf2ints" -x "$whole"'
expect dxf2ints 2 "dxf2ints: unknown option '--entities'" '"$dxf2ints" --entities "$whole"'
expect dxf2ints 2 "dxf2ints: option '-o' needs a value" '"$dxf2ints" -o'
expect dxf2ints 2 "dxf2ints: option '--section' needs a value" '"$dxf2ints" --section'
expect dxf2ints 2 "dxf2ints: the section's name is empty" '"$dxf2ints" --section= "$whole"'
expect dxf2ints 2 "dxf2ints: '$missing' is not a folder" '"$dxf2ints" -o "$missing" "$whole"'
expect dxf2ints 2 "dxf2ints: --output-dir and --stdout do not go together" '"$dxf2ints" -c -o "$d2i" "$whole"'
if [ ${#emulator[@]} -gt 0 ]; then
  left_out "dxf2ints out of memory" "as under an emulator the address space that ulimit -v bounds is the emulator's"
  unprovoked+=("dxf2ints: out of memory")
elif [ -n "$sanitized" ]; then
  unprovoked+=("dxf2ints: out of memory")
else
  expect dxf2ints 1 "dxf2ints: out of memory" "ulimit -v 65536; awk 'BEGIN { print \"0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n62\n1\"; for (i = 0; i < 3000000; i++) print \"10\n-123456789\" }' | \"\$dxf2ints\""
fi

# What the page says of the files: NAME.txt for NAME.dxf in any case and
# NAME.txt added to another name, beside the drawing or in -o's folder; a
# drawing that fails writes none, and the run goes on past it; an existing
# NAME.txt is replaced by a new file; the lines with -t; nothing left
# under a temporary name.
run=$d2i/run
mkdir "$run" "$run/out" && cd "$run"
cp "$whole" good.dxf && cp "$whole" BIG.DXF && cp "$whole" plain && head -n 100 "$whole" > cut.dxf
printf '0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nEOF\n' > tables.dxf
echo old > good.txt && ln good.txt kept.txt
"$dxf2ints" good.dxf tables.dxf BIG.DXF cut.dxf plain 2> "$work/run.err"
status=$?
[ $status = 1 ] || bad "dxf2ints over drawings of which two fail: status $status"
for out in good.txt BIG.txt plain.txt; do cmp -s "$out" "$expected" || bad "dxf2ints did not write $out"; done
[ ! -e tables.txt ] && [ ! -e cut.txt ] || bad "dxf2ints wrote the output of a drawing that failed"
[ "$(cat kept.txt)" = old ] || bad "dxf2ints wrote into the file it replaces, not a new one"
[ "$(cat "$work/run.err")" = "dxf2ints: no ENTITIES section in tables.dxf"$'\n'"dxf2ints: cut.dxf ends inside the ENTITIES section" ] ||
  bad "dxf2ints over drawings of which two fail said [$(cat "$work/run.err")]"
"$dxf2ints" -o out good.dxf ../run/BIG.DXF 2> /dev/null && cmp -s out/good.txt "$expected" && cmp -s out/BIG.txt "$expected" ||
  bad "dxf2ints -o out did not write out/good.txt and out/BIG.txt"
left=$(find "$d2i" -name '.*.txt.*')
[ -z "$left" ] || bad "dxf2ints left files under a temporary name: $left"
out=$("$dxf2ints" -t -c good.dxf | cut -d , -f 1 | tr '\n' ' ')
[ "$out" = "LINE CIRCLE ARC LWPOLYLINE " ] || bad "dxf2ints -t begins its lines with [$out]"
"$dxf2ints" -t -c good.dxf | sed 's/^[A-Z]*, //' | cmp -s - "$expected" || bad "dxf2ints -t: the lines after the types are not the lines without -t"
# A drawing read from a FIFO holds the run while its output is under its
# temporary name: SIGTERM and SIGHUP remove it, and no NAME.txt is made.
for signal in TERM HUP; do
  rm -f pipe.dxf && mkfifo pipe.dxf
  "$dxf2ints" pipe.dxf 2> /dev/null &
  pid=$!
  exec 3<> pipe.dxf
  head -n 40 "$whole" >&3
  temp=
  for _ in $(seq 100); do temp=$(find . -name '.pipe.txt.??????'); [ -z "$temp" ] || break; sleep 0.05; done
  [ -n "$temp" ] || bad "dxf2ints made no .pipe.txt.XXXXXX beside pipe.dxf while reading it"
  kill -$signal $pid
  { wait $pid; } 2> /dev/null # without bash's word of the signal
  status=$?
  exec 3>&-
  [ $status = $((128 + $(kill -l $signal))) ] || bad "dxf2ints given SIG$signal ended with status $status"
  [ -z "$(find . -name '.pipe.txt.*' -o -name pipe.txt)" ] || bad "SIG$signal left $(find . -name '*pipe.txt*')"
done
cd "$work"

# Every message a page lists was said above, and every message said is listed.
patterns=$(for prog in $programs; do page_messages $prog; done)
while IFS= read -r pattern; do
  for u in "${unprovoked[@]}"; do [ "$u" = "$pattern" ] && continue 2; done
  found=""
  while IFS= read -r line; do [[ $line == $pattern ]] && found=1; done <<< "$said"
  [ -n "$found" ] || bad "a page lists [$pattern], which no failure here brought about"
done <<< "$patterns"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  found=""
  while IFS= read -r pattern; do [[ $line == $pattern ]] && found=1; done <<< "$patterns"
  [ -n "$found" ] || bad "[$line] is not under DIAGNOSTICS"
done <<< "$said"

for prog in $programs; do
  listed=$(page_statuses $prog)
  got=$(printf '%s' "${seen[$prog]}" | sort -u | tr '\n' ' ')
  [ "$listed" = "$got" ] || bad "$prog.1 lists statuses [$listed], $prog gave [$got]"
done
# Every option a page lists was taken above, and every option --help
# lists is on the page.
for prog in $programs; do
  listed=" $(page_options $prog | tr '\n' ' ') "
  for option in $listed; do
    case "${ran[$prog]}" in *" $option "* | *" $option="*) ;; *) bad "$prog.1 lists $option, which no command here took" ;; esac
  done
  [ "$listed" != "  " ] || bad "$prog.1 lists no option"
  for option in $(help_options $prog); do
    case "$listed" in *" $option "*) ;; *) bad "$prog --help lists $option, which $prog.1 does not" ;; esac
  done
done

# The pages' examples on the example drawing: its entities, and its sections.
out=$("$dxfsection" < "$whole" | "$dxfints")
[ "$out" = "$(cat "$src/examples/shapes.expected")" ] || bad "dxfsection < shapes-whole.dxf | dxfints gave [$out]"
out=$("$dxfsection" --list < "$whole" | tr '\n' ' ')
[ "$out" = "HEADER TABLES ENTITIES " ] || bad "dxfsection --list < shapes-whole.dxf gave [$out]"
# The page's folder recipe, as man shows it, on a drawing that converts
# and one that fails: the one's lines, nothing left of the other, which the
# only message names, and a status that is not 0.
recipe=$(sed -n '/^ *find \. -name/,/ bash$/s/^ \{14\}//p' "$work/dxfints.txt")
folder=$work/folder
mkdir -p "$folder" "$work/bin"
for program in "$dxfints" "$dxfsection"; do
  case $program in /*) ln -s "$program" "$work/bin/" ;; *) ln -s "$PWD/$program" "$work/bin/" ;; esac
done
cp "$whole" "$folder/good.dxf" && printf '0\nSECTION\n2\nTABLES\n0\nENDSEC\n0\nEOF\n' > "$folder/bad.dxf"
(cd "$folder" && PATH=$work/bin:$PATH bash -c "$recipe" 2> "$work/recipe.err") && bad "dxfints.1's folder recipe exited 0 past a drawing that failed"
cmp -s "$folder/good.txt" "$src/examples/shapes.expected" || bad "dxfints.1's folder recipe did not convert good.dxf: [$recipe]"
[ ! -e "$folder/bad.txt" ] || bad "dxfints.1's folder recipe left bad.txt"
[ "$(cat "$work/recipe.err")" = "./bad.dxf: dxfsection: no ENTITIES section in standard input" ] ||
  bad "dxfints.1's folder recipe said [$(cat "$work/recipe.err")]"

# --version as GNU tools write it, with the holder and the licence that
# LICENSE names; --help ends with where this page is.
holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
licence=$(sed -n '1s/ License$//p' "$src/LICENSE")
for prog in $programs; do
  out=$("${!prog}" --version)
  want="$prog $version"$'\n'"Copyright (C) $holder"$'\n'"License $licence <*>."$'\n'
  want+="This is free software: you are free to change and redistribute it."$'\n'"There is NO WARRANTY, to the extent permitted by law."
  [[ $out == $want ]] || bad "$prog --version gave [$out], not [$want]"
  out=$("${!prog}" --help | tail -n 1)
  [[ $out == "Full documentation: man $prog "* ]] || bad "$prog --help ends in [$out], not where its page is"
done

[ $fail = 0 ] && echo "man pages: render clean; messages, statuses and options match the programs"
finish
