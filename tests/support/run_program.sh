# Sourced by the test scripts that run the programs: run <name> <log>
# <program> <args...> runs one program with its output in <log>, prints
# "ok: <name>" or a FAIL line with the exit status (or the time-out) and the
# log's last lines, and sets fail=1 on failure.  A script may define
# run_setup, which each run calls first (the memory cards' folder of a run,
# for one).  MATCHDAY_RUN_TIMEOUT: the seconds a run may take (default 900:
# a sanitizer build on a loaded machine is slow, a program that hangs is not).
run_timeout=${MATCHDAY_RUN_TIMEOUT:-900}
run() {
  local name=$1 log=$2 status=0
  shift 2
  if declare -F run_setup >/dev/null; then run_setup; fi
  timeout "$run_timeout" "$@" >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    if [ $status -eq 124 ]; then
      echo "FAIL: $name did not finish within $run_timeout s ($*)"
    else
      echo "FAIL: $name exited with $status ($*)"
    fi
    tail -20 "$log"
    fail=1
    return 1
  fi
  echo "ok: $name"
}
