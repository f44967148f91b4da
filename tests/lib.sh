# Sourced by the shell tests: a failed check is counted and the run goes
# on; a check whose tool is missing is skipped, except with CI=true, where
# CI installs every tool and the missing one is a failure; finish ends the
# run, with 77 (skipped) when all that ran passed but something was
# skipped.
fail=0 skipped=0
bad() { echo "FAIL: $*"; fail=1; }
without() { # TOOL WHAT: WHAT cannot be checked here
  if [ "${CI:-}" = true ]; then bad "$2 needs $1, which CI installs"; else echo "skipped: $2, without $1"; skipped=1; fi
}
finish() {
  [ $fail = 0 ] && [ $skipped = 1 ] && exit 77
  exit $fail
}
