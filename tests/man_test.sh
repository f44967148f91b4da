#!/usr/bin/env bash
# The man page renders without a warning, and names exactly the messages
# and exit statuses the program has: each message is produced here by the
# failure it names.
#   man_test.sh SOURCE_DIR BINARY [sanitized]
set -u
src=$1 bin=$2 sanitized=${3:-}
page=$src/man/dxfints.1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || bad "groff warns: $warnings"

# The messages the page lists under DIAGNOSTICS, and those in the source.
page_messages=$(sed -n '/^\.SH DIAGNOSTICS/,/^\.SH /p' "$page" | sed -n 's/^\.B[I]* "\(dxfints: [^"]*\)".*/\1/p' | sed 's/: $//' | sort)
source_messages=$(grep -ho 'report_failure("[^"]*"' "$src"/src/*.cpp | sed 's/report_failure("\(.*\)"/dxfints: \1/' | sort)
[ "$page_messages" = "$source_messages" ] || bad "the page lists [$page_messages], the program has [$source_messages]"

# The exit statuses the page lists, and those seen below.
page_statuses=$(sed -n '/^\.SH "EXIT STATUS"/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;s/^\.B \([0-9]*\)$/\1/p}' | sort -u | tr '\n' ' ')
seen=""
expect() { # STATUS MESSAGE-PREFIX COMMAND...: run it, check status and message
  local want=$1 msg=$2; shift 2
  local err status
  err=$("$@" 2>&1 >/dev/null); status=$?
  seen="$seen$status"$'\n'
  [ "$status" = "$want" ] || bad "$*: status $status, not $want"
  case "$err" in "$msg"*) ;; *) bad "$*: said [$err], not [$msg...]" ;; esac
}
expect 0 "" sh -c "'$bin' < '$src/examples/shapes.dxf'"
expect 1 "dxfints: cannot read standard input: " sh -c "'$bin' < /"
expect 1 "dxfints: cannot write standard output: " sh -c "'$bin' < '$src/examples/shapes.dxf' > /dev/full"
if [ -z "$sanitized" ]; then
  # One record of three million values, in 64 MiB of address space.
  expect 1 "dxfints: out of memory" sh -c "ulimit -v 65536; awk 'BEGIN { print \"999\nc\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n62\n1\"; for (i = 0; i < 3000000; i++) print \"10\n-123456789\" }' | '$bin'"
fi
seen_statuses=$(printf '%s' "$seen" | sort -u | tr '\n' ' ')
[ "$page_statuses" = "$seen_statuses" ] || bad "the page lists statuses [$page_statuses], the program gave [$seen_statuses]"

[ $fail = 0 ] && echo "man page: renders clean; messages and statuses match"
exit $fail
