#!/usr/bin/env bash
# What the real binary writes and prints holds neither a forged log line nor a secret from its settings.
#
#   log_leaks.sh BINARY WORKDIR forged-lines  --scene, --content and TILECARDS_CONTENT with a line break and a
#                                             fake log line in them: each is reported on one line, escaped
#   log_leaks.sh BINARY WORKDIR secrets       marker strings in a broken settings.json, in the user, password and
#                                             query of a remote root (upper-case scheme, then none) and of a
#                                             website-filing link that is not http(s), which the player clicks:
#                                             no marker in the log file, standard output, standard error or
#                                             anything in the state and cache folders
#
# The program's output is left in WORKDIR.
set -euo pipefail

binary=$1
work=$2
scenario=$3

source "$(dirname "$0")/lib.sh"

case "$scenario" in
  forged-lines)
    e2e_workdir
    forged=$'X\n[0.0] [error] forged'
    # Runs the binary with the arguments given, its output in WORKDIR/run-N.{out,err}; each must fail at start.
    n=0
    run() {
      n=$((n + 1))
      local code=0
      timeout 30 "$binary" --headless --frames 5 "$@" >"$work/run-$n.out" 2>"$work/run-$n.err" || code=$?
      [ "$code" != 0 ] || fail "run $n ($*) did not fail"
      [ "$code" != 124 ] || fail "run $n ($*) did not end"
      grep -qF 'X\n[0.0] [error] forged' "$work/run-$n.err" || fail "run $n ($*) does not name the value escaped"
    }
    run --scene "$forged"
    run --content "/nonexistent/$forged"
    TILECARDS_CONTENT="/nonexistent/$forged" run
    log=$work/state/tilecards/tilecards.log
    for file in "$work"/run-*.out "$work"/run-*.err "$log"; do
      if grep -n '^\[0\.0\] \[error\] forged' "$file"; then fail "a forged line in $file"; fi
    done
    echo "forged lines: every value is logged on its own line, escaped"
    ;;
  secrets)
    e2e_in_display "$@"
    e2e_workdir
    closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkdir -p "$work/config/tilecards"
    # Not JSON: the reader stops inside the value.
    printf '{\n  "TILECARDS_SECRET_TOKEN": "MARK-settings-value\n' >"$work/config/tilecards/settings.json"
    export TILECARDS_WEB_FILING_URL="ftp:listing?token=MARK-filing-query#MARK-filing-fragment"
    # Signed in at the store, the loader reads the catalogue (and warns of the unreachable root); signed out,
    # the start-up screen stays, and its website-filing link is clicked.
    for run in "HTTP://player:MARK-root-password@127.0.0.1:$closed_port/root?token=MARK-root-query" \
               "player:MARK-bare-password@127.0.0.1/root?token=MARK-bare-query" \
               link; do
      log=$work/stderr
      if [ "$run" = link ]; then
        (unset TILECARDS_STORE_TEST_USER TILECARDS_CONTENT_REMOTE_ROOT; exec "$binary" >"$work/stdout" 2>"$log") &
      else
        TILECARDS_STORE_TEST_USER="E2E Player" TILECARDS_CONTENT_REMOTE_ROOT=$run "$binary" >"$work/stdout" 2>"$log" &
      fi
      app=$!
      wait_window 60
      if [ "$run" = link ]; then
        wait_for_line 'Renderer: first frame of scene "Start"'
        # Clicked again until the program answers: on a loaded machine the store's screen may come late.
        for _ in $(seq 20); do
          click 640 480   # the store's screen: Cancel
          sleep 0.5
          click 1136 616  # the website-filing link
          sleep 1
          grep -qF 'Browser: refused to open' "$log" && break
        done
        wait_for_line 'Browser: refused to open "ftp:listing"'
      else
        wait_for_line "Catalogue: the index of "
        wait_for_line "Bootstrap completed"
      fi
      stop_app
      wait "$app" 2>/dev/null || true
      app=
      grep -qF 'settings.json: line 2, column ' "$log" || fail "the broken settings file is not reported by place"
      for text in "$work/stdout" "$log" $(find "$work/state" "$work/cache" -type f); do
        if grep -aHnF MARK "$text"; then fail "a marker in $text (run $run)"; fi
      done
      if find "$work/state" "$work/cache" | grep -F MARK; then fail "a marker in a file name"; fi
      n=$((${n:-0} + 1))
      cp "$log" "$work/stderr-$n"
    done
    echo "secrets: no marker in anything the program wrote or printed"
    ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
