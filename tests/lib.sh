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
# A check left out for a reason other than a missing tool, with CI=true
# as without it: the run then exits 77 too.
left_out() { # WHAT WHY
  echo "skipped: $1, $2"; skipped=1
}

# A cross build's programs run under an emulator: DXFINTS_EMULATOR holds
# it and its arguments, one line split at spaces, as the build gives it to
# the tests. runnable PROGRAM DIR prints a command that runs PROGRAM, with
# its arguments, wherever a command is looked for (in a shell, on PATH,
# through ssh): PROGRAM itself, or, under an emulator, a script DIR/NAME
# that runs it there.
emulator=()
[ -z "${DXFINTS_EMULATOR:-}" ] || read -ra emulator <<< "$DXFINTS_EMULATOR"
runnable() { # PROGRAM DIR
  if [ ${#emulator[@]} = 0 ]; then echo "$1"; return; fi
  mkdir -p "$2"
  local script program=$1
  case $program in /*) ;; *) program=$PWD/$program ;; esac
  script=$2/$(basename "$program")
  printf '#!/usr/bin/env bash\nexec %s %q "$@"\n' "$(printf '%q ' "${emulator[@]}")" "$program" > "$script"
  chmod 0755 "$script"
  echo "$script"
}
