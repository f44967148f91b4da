#!/usr/bin/env bash
# The README's recipes and what they say of dxfsection.
#
# First, on every whole drawing of SHARED_DIR/corpus and on
# examples/shapes-whole.dxf: "dxfsection | dxfints" writes the lines of the
# drawing's entity section, "dxfsection --list" names the sections an awk
# reading of the drawing finds, and every section cut in one pass over the
# drawing holds that section's lines byte for byte.
#
# Then every shell block of the README marked "<!-- tested -->" runs in a
# fresh scratch folder holding examples/, drawing.dxf (the whole shapes
# drawing) and drawings/ (the whole drawings, one whose entity section is
# empty, and two that fail: one with no entity section, one cut short
# inside it), with the three programs first on PATH (run under
# DXFINTS_EMULATOR, when it is set, there and on the sshd's side). What a
# block wrote is checked: each drawings/NAME.txt, or out/NAME.txt, holds
# the lines of NAME's entities (empty for the empty section), a drawing
# that failed has none, every message names its drawing (before it, or in
# dxf2ints's own text) and the block's status is not 0; a NAME.txt beside drawing.dxf
# holds its entities, a NAME.dxf beside it holds its section NAME; a block
# that writes no file writes on standard output the plain block shown after
# it in the README, or else the shapes entities, and exits 0. The
# --sshlogin block runs against an sshd started here on 127.0.0.1, with its
# own keys, port and configuration; the hosts the block names are that
# sshd, through an ssh configuration given to GNU parallel in PARALLEL_SSH,
# and the remote home is a scratch folder of its own. A marker with no
# shell block after it is a failure. A block whose tools are missing is skipped, and the run then exits
# 77, except with CI=true, where it fails; without SHARED_DIR/corpus the
# run exits 77 too, with CI=true as well, as CI cannot install it.
#   readme_test.sh SOURCE_DIR DXFINTS_BINARY DXFSECTION_BINARY DXF2INTS_BINARY SHARED_DIR
set -u
[ $# = 5 ] || { echo "usage: readme_test.sh SOURCE_DIR DXFINTS_BINARY DXFSECTION_BINARY DXF2INTS_BINARY SHARED_DIR" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
src=$(absolute "$1") dxfints=$(absolute "$2") dxfsection=$(absolute "$3") dxf2ints=$(absolute "$4") shared=$(absolute "$5")
work=$(mktemp -d)
sshd_pid='' sshd_up='' port=''
stop() {
  if [ -n "$sshd_pid" ]; then kill "$sshd_pid" 2> /dev/null; wait "$sshd_pid" 2> /dev/null; fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM HUP
. "$(dirname "$0")/lib.sh"
dxfints=$(runnable "$dxfints" "$work/emulated") dxfsection=$(runnable "$dxfsection" "$work/emulated")
dxf2ints=$(runnable "$dxf2ints" "$work/emulated")
programs="dxfints dxfsection dxf2ints"

mkdir -p "$work/bin" "$work/home/.parallel"
for program in $programs; do ln -s "${!program}" "$work/bin/$program"; done
touch "$work/home/.parallel/will-cite" # GNU parallel's notice, once per user

# The drawing read independently of dxfsection: pairs of lines, group codes
# trimmed, values without a CR.
section_names() { # DRAWING: the name of each section, one a line
  awk 'NR % 2 { c = $0; gsub(/[ \t\r]/, "", c); next }
       { v = $0; sub(/\r$/, "", v) }
       named && c == "2" { print v }
       { named = c == "0" && v == "SECTION" }' "$1"
}
section_lines() { # NAME DRAWING: the lines of section NAME, as they are
  awk -v want="$1" '
    NR % 2 { code = $0; c = $0; gsub(/[ \t\r]/, "", c); next }
    { v = $0; sub(/\r$/, "", v) }
    named { named = 0; if (c == "2" && v == want) { on = 1; printf "%s\n%s\n", opening_code, opening } }
    c == "0" && v == "SECTION" && !on { named = 1; opening_code = code; opening = $0; next }
    on { printf "%s\n%s\n", code, $0 }
    on && c == "0" && v == "ENDSEC" { exit }' "$2"
}
check_cut() { # FILE NAME DRAWING: FILE is section NAME of DRAWING behind a comment pair, then 0 EOF
  local lines
  lines=$(wc -l < "$1")
  [ "$(head -n 1 "$1" | tr -d ' \t\r')" = 999 ] || { bad "$1 does not begin with a comment pair"; return; }
  [ "$(tail -n 2 "$1" | tr -d ' \t\r' | tr '\n' ' ')" = "0 EOF " ] || { bad "$1 does not end in 0 EOF"; return; }
  [ "$lines" -gt 4 ] && cmp -s <(tail -n +3 "$1" | head -n $((lines - 4))) <(section_lines "$2" "$3") ||
    bad "$1 does not hold the $2 section of $3 as it stands"
}

# dxfsection on whole drawings: the corpus's, when it is there, and the
# example.
if ! compgen -G "$shared/corpus/*.whole.dxf" > /dev/null; then
  echo "skipped: dxfsection on the corpus's whole drawings, as $shared/corpus holds none (it is not there)"
  skipped=1
fi
cuts=$work/cuts
for whole in "$shared"/corpus/*.whole.dxf "$src/examples/shapes-whole.dxf"; do
  [ -e "$whole" ] || continue
  case "$whole" in
    */shapes-whole.dxf) want=$src/examples/shapes.expected ;;
    *) want=${whole%.whole.dxf}.entities.expected ;;
  esac
  "$dxfsection" < "$whole" | "$dxfints" | cmp -s - "$want" || bad "dxfsection < $whole | dxfints differs from $want"
  names=$(section_names "$whole")
  [ "$("$dxfsection" --list < "$whole")" = "$names" ] || bad "dxfsection --list < $whole names [$("$dxfsection" --list < "$whole" | tr '\n' ' ')], not [$(echo $names)]"
  rm -rf "$cuts" && mkdir "$cuts"
  for name in $names; do
    "$dxfsection" "$name" > "$cuts/$name.dxf" || bad "dxfsection $name, after the sections before it, failed on $whole"
  done < "$whole"
  for name in $names; do check_cut "$cuts/$name.dxf" "$name" "$whole"; done
done
[ $fail = 0 ] && echo "ok: dxfsection on the whole drawings"

# The scratch folder each block starts from.
stage=$work/stage
mkdir -p "$stage/drawings"
cp -r "$src/examples" "$stage/"
cp "$src/examples/shapes-whole.dxf" "$stage/drawing.dxf"
cp "$src/examples/shapes-whole.dxf" "$stage/drawings/"
for f in "$shared"/corpus/*.whole.dxf; do
  [ -e "$f" ] && cp "$f" "$stage/drawings/"
done
{ printf '999\na drawing with tables and no entities\n'; section_lines TABLES "$stage/drawing.dxf"; printf '  0\nEOF\n'; } > "$stage/drawings/tables-only.dxf"
{ printf '999\na drawing with an empty entity section\n'; section_lines TABLES "$stage/drawing.dxf"
  printf '  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n'; } > "$stage/drawings/no-entities.dxf"
# Cut short inside the second entity: dxfints has a whole line to write of
# the first, which a failed job must not leave behind.
awk '{ print } /^ENTITIES/ { on = 1 } on && /^CIRCLE/ { exit }' "$stage/drawing.dxf" > "$stage/drawings/cut-short.dxf"
failing='tables-only cut-short' # the drawings a job fails on
failing_re=$(echo "$failing" | sed 's/ /\\|/g') tab=$'\t'
expected_for() { # drawings/NAME.dxf -> the lines of its entity section
  case "$1" in
    */shapes-whole.dxf) echo "$src/examples/shapes.expected" ;;
    */no-entities.dxf) echo /dev/null ;;
    *) echo "$shared/corpus/$(basename "${1%.whole.dxf}").entities.expected" ;;
  esac
}
(cd "$stage" && find . -type f | sort) > "$work/stage.files"

# The sshd, started for the first block that needs it, and the ssh
# configuration that makes HOST... name it. GNU parallel opens several
# connections a job (the transfer, the command, the return, the cleanup)
# for four jobs at once: the sshd takes up to 100 at a time, where its
# default begins to drop new ones, at random, past 10.
start_sshd() {
  local sshd tool
  sshd=$(command -v sshd || echo /usr/sbin/sshd)
  [ -x "$sshd" ] || { why="there is no sshd (openssh-server)"; return 1; }
  for tool in ssh ssh-keygen rsync; do
    command -v $tool > /dev/null || { why="there is no $tool"; return 1; }
  done
  local s=$work/ssh
  mkdir -p "$s" "$work/remote" "$work/remote-bin"
  for program in $programs; do ln -s "${!program}" "$work/remote-bin/$program"; done
  ssh-keygen -q -t ed25519 -N '' -C '' -f "$s/host_key" && ssh-keygen -q -t ed25519 -N '' -C '' -f "$s/id" ||
    { why="ssh-keygen failed"; return 1; }
  cp "$s/id.pub" "$s/authorized_keys"
  # sshd run by root wants its privilege separation folder.
  [ -d /run/sshd ] || [ "$(id -u)" != 0 ] || mkdir -m 0755 /run/sshd
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null && continue # taken
    cat > "$s/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $s/host_key
PidFile $s/sshd.pid
AuthorizedKeysFile $s/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
AllowUsers $(id -un)
X11Forwarding no
MaxStartups 100
MaxSessions 100
LogLevel VERBOSE
SetEnv PATH=$work/remote-bin:/usr/local/bin:/usr/bin:/bin HOME=$work/remote
ForceCommand cd "\$HOME" && eval "\$SSH_ORIGINAL_COMMAND"
EOF
    # timeout ends it should this script be killed before it can.
    timeout 300 "$sshd" -D -e -f "$s/sshd_config" 2> "$s/sshd.log" &
    sshd_pid=$!
    for _ in $(seq 100); do
      grep -q '^Server listening' "$s/sshd.log" && break 2
      kill -0 $sshd_pid 2> /dev/null || break
      sleep 0.05
    done
    kill $sshd_pid 2> /dev/null; wait $sshd_pid 2> /dev/null; sshd_pid=
  done
  [ -n "$sshd_pid" ] || { why="sshd did not start: $(tail -n 3 "$s/sshd.log" | tr '\n' ' ')"; return 1; }
}
ssh_config() { # HOST...
  local s=$work/ssh host
  : > "$s/known_hosts" && : > "$s/config"
  for host in "$@"; do
    echo "$host $(cut -d ' ' -f 1,2 "$s/host_key.pub")" >> "$s/known_hosts"
    cat >> "$s/config" <<EOF
Host $host
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  HostKeyAlias $host
  IdentityFile $s/id
  IdentitiesOnly yes
  UserKnownHostsFile $s/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  LogLevel ERROR
EOF
  done
  local want=$work/remote program
  for program in $programs; do want+=$'\n'"$work/remote-bin/$program"; done
  for host in "$@"; do
    [ "$(env -u SSH_AUTH_SOCK ssh -F "$s/config" "$host" "pwd; command -v $programs" 2>&1)" = "$want" ] ||
      { why="a login to $host does not reach the test sshd's home and PATH: $(tail -n 3 "$s/sshd.log" | tr '\n' ' ')"; return 1; }
  done
}

# The blocks, one file each, with the plain block shown after one, if any, as
# what it writes.
awk -v dir="$work" '
  /^<!-- tested -->$/ { marked = 1; after = 0; next }
  marked && /^```sh$/ { n++; file = sprintf("%s/block%02d.sh", dir, n); inblock = 1; marked = 0; next }
  inblock && /^```$/ { inblock = 0; close(file); after = n; next }
  inblock { print > file; next }
  inout && /^```$/ { inout = 0; close(out); next }
  inout { print > out; next }
  after && /^```$/ { inout = 1; out = sprintf("%s/block%02d.out", dir, after); after = 0; next }
  after && /^(```|#)/ { after = 0 }
  { marked = 0 }' "$src/README.md"

# Every marker is followed by a block that runs: one that is not would
# leave its recipe untested without a word.
marked=$(grep -c '^<!-- tested -->$' "$src/README.md")
blocks=$(find "$work" -maxdepth 1 -name 'block*.sh' | wc -l)
[ "$marked" = "$blocks" ] || bad "README.md marks $marked blocks as tested, of which $blocks are shell blocks right after the mark"
[ "$blocks" != 0 ] || left_out "the README's recipes" "as it marks none as tested"
for block in "$work"/block*.sh; do
  [ -e "$block" ] || continue
  b=$(basename "$block" .sh)
  missing=
  grep -q '\bparallel ' "$block" && ! command -v parallel > /dev/null && missing="GNU parallel"
  grep -q '\bpv ' "$block" && ! command -v pv > /dev/null && missing="pv"
  extra=()
  hosts=$(sed -n 's/.*--sshlogin \([^ ]*\).*/\1/p' "$block" | tr ',' '\n' | sed 's|^[0-9]*/||' | grep -vx ':')
  if [ -z "$missing" ] && [ -n "$hosts" ]; then
    if [ -z "$sshd_up" ]; then
      if start_sshd; then sshd_up=yes; else sshd_up="no: $why"; fi
    fi
    if [ "$sshd_up" != yes ]; then
      missing="a test sshd, as ${sshd_up#no: }"
    elif ! ssh_config $hosts; then
      missing="a test sshd, as $why"
    else
      rm -f "$work/joblog"
      extra=(PARALLEL_SSH="ssh -F $work/ssh/config" PARALLEL="--joblog $work/joblog")
    fi
  fi
  if [ -n "$missing" ]; then
    without "$missing" "$b"
    continue
  fi

  run=$work/run
  rm -rf "$run" && cp -r "$stage" "$run"
  (cd "$run" && env -u SSH_AUTH_SOCK PATH="$work/bin:$PATH" HOME="$work/home" "${extra[@]}" bash -e "$block" > "$work/out" 2> "$work/err")
  status=$?
  before=$fail
  # A block over drawings/ meets the drawings that fail: it has to say so
  # in its status and name each in its messages, and leave nothing of them.
  # A message names its drawing before it (xargs, parallel's --tag), or
  # is dxf2ints's own, which names it in its text.
  if grep -q '\bdrawings/\|find drawings ' "$block"; then
    [ $status != 0 ] || bad "$b exited 0, though the jobs of $failing failed"
    for name in $failing; do
      [ ! -e "$run/drawings/$name.txt" ] || bad "$b left drawings/$name.txt of a drawing that failed"
      [ ! -e "$run/out/$name.txt" ] || bad "$b left out/$name.txt of a drawing that failed"
      grep -q "^drawings/$name\.dxf[:$tab].*dxfsection: \|^dxf2ints: \(.* \)\?drawings/$name\.dxf\( \|$\)" "$work/err" ||
        bad "$b named drawings/$name.dxf in no message"
    done
    odd=$(grep -v "^drawings/\($failing_re\)\.dxf[:$tab]\|^dxf2ints: \(.* \)\?drawings/\($failing_re\)\.dxf\( \|$\)" "$work/err")
    # Over ssh, a job of several drawings brings back the NAME.txt of each,
    # and rsync says which of those a drawing that failed did not write;
    # parallel warns that -X may make a command line too long for a host.
    if [ ${#extra[@]} -gt 0 ]; then
      odd=$(grep -vx 'parallel: Warning: Using -X or -m with --sshlogin may fail.' <<< "$odd" |
        grep -v "^rsync: \[sender\] link_stat \"$work/remote/drawings/\($failing_re\)\.txt\" failed: No such file or directory (2)\$" |
        grep -v '^rsync error: some files/attrs were not transferred (see previous errors) (code 23) at ')
    fi
    [ -z "$odd" ] || bad "$b said what names no drawing that failed: $odd"
  elif [ $status != 0 ]; then
    bad "$b exited $status:"; cat "$block" "$work/err"; continue
  fi
  for d in "$stage"/drawings/*.dxf; do
    cmp -s "$d" "$run/drawings/$(basename "$d")" || bad "$b changed or removed drawings/$(basename "$d")"
  done
  written=$(cd "$run" && find . -type f | sort | comm -13 "$work/stage.files" -)
  for f in $written; do
    f=${f#./}
    case "$f" in
      drawings/*.txt) cmp -s "$run/$f" "$(expected_for "${f%.txt}.dxf")" || bad "$b: $f" ;;
      out/*/*) bad "$b wrote $f" ;;
      out/*.txt) g=${f#out/}; cmp -s "$run/$f" "$(expected_for "drawings/${g%.txt}.dxf")" || bad "$b: $f" ;;
      */*) bad "$b wrote $f" ;;
      *.txt) cmp -s "$run/$f" "$src/examples/shapes.expected" || bad "$b: $f" ;;
      *.dxf) check_cut "$run/$f" "$(basename "$f" .dxf | tr a-z A-Z)" "$run/drawing.dxf" ;;
      *) bad "$b wrote $f" ;;
    esac
  done
  for folder in drawings out; do
    echo "$written" | grep -q "^\./$folder/" || continue
    for d in "$stage"/drawings/*.dxf; do
      name=$(basename "${d%.dxf}")
      case " $failing " in *" $name "*) continue ;; esac
      [ -e "$run/$folder/$name.txt" ] || bad "$b wrote no $folder/$name.txt"
    done
  done
  if [ -e "$work/$b.out" ]; then
    cmp -s "$work/out" "$work/$b.out" || { bad "$b wrote, not what the README shows:"; cat "$work/out"; }
  elif [ -z "$written" ]; then
    cmp -s "$work/out" "$src/examples/shapes.expected" || { bad "$b wrote:"; cat "$work/out"; }
  fi
  if [ ${#extra[@]} -gt 0 ]; then
    # Jobs ran on the sshd's side, each on a drawing sent there (the results
    # brought back are the .txt files above), and nothing is left there.
    awk -F '\t' 'NR > 1 && $2 != ":" { remote++; if ($5 == 0) unsent++ } END { exit !remote || unsent }' "$work/joblog" ||
      { bad "$b ran no job on $(echo $hosts), or sent it no drawing:"; cat "$work/joblog"; }
    left=$(find "$work/remote" -type f)
    [ -z "$left" ] || bad "$b left on the remote side: $left"
  fi
  [ $fail = $before ] && echo "ok: $b ($(head -n 1 "$block"))"
done
finish
