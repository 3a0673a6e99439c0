#!/usr/bin/env bash
# Resident memory of the program itself, per account, with a personal vault of 10,000 accounts
# open and listed in its window, as a user meets it: the optimised build of the program started
# on a copy of a device's files (made by memory_bench --write-vault), in a virtual X display, the
# vault tapped and its password typed as a user does. For each vault, the process's resident
# size (VmRSS) and its peak (VmHWM, started again just before the tap) once the program is idle
# with the list shown, above what it held on the vault list; per account, above the same for an
# empty vault, and above a vault of a tenth as many accounts. Several runs, each figure given as
# median and worst.
#
# Needs Xvfb, xdotool and a build of the bench preset (program, memory_bench, development
# server); nothing is left behind. Usage: bench/real_program_memory.sh [online|offline] [runs] [accounts]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
program=${KELVARO_PROGRAM:-"$build/src/app/kelvaro"}
maker="$build/bench/memory_bench"
# The development server is built with the tests, by the development preset.
devserver=${KELVARO_DEVSERVER:-build/dev/tools/devserver/kelvaro_devserver}
mode=${1:-online}
runs=${2:-3}
accounts=${3:-10000}
case "$mode" in online | offline) ;; *) echo "real_program_memory: online or offline" >&2; exit 2 ;; esac
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "real_program_memory: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 2; }
done
[ -x "$program" ] && [ -x "$maker" ] && [ -x "$devserver" ] ||
  { echo "real_program_memory: build the program and memory_bench (bench preset) and kelvaro_devserver (dev preset) first" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
server_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Until the process has used at most two ticks of processor time in two seconds (a minute at
# most): a focused field's blinking caret repaints the window about once a second.
wait_idle() {
  local ticks=()
  for _ in $(seq 1 120); do
    ticks+=("$(cpu_ticks "$1")")
    [ "${#ticks[@]}" -ge 5 ] && [ $((ticks[-1] - ticks[-5])) -le 2 ] && return 0
    sleep 0.5
  done
  return 0
}

# One start on a fresh copy of the files: "rss_above peak_above" in kB, above the vault list.
# Online, the development server answers with a copy of the server's state (it knows the vault
# and has nothing new for it); offline, no server answers and the synchronisation after the
# unlock fails (and saves the vault), after the list shows.
measure() {
  local files=$1 password=$2 data="$work/run" url=http://127.0.0.1:9/
  rm -rf "$data" && cp -r "$files" "$data" && chmod 700 "$data"
  if [ "$mode" = online ]; then
    cp "$files.server.json" "$work/server.json"
    "$devserver" --port 0 --state "$work/server.json" >"$work/server.out" 2>/dev/null &
    server_pid=$!
    for _ in $(seq 1 300); do grep -q listening "$work/server.out" 2>/dev/null && break; sleep 0.1; done
    url="$(sed -n 's/^kelvaro_devserver listening on //p' "$work/server.out")/"
  fi
  KELVARO_DATA_DIR=$data KELVARO_SERVER_URL=$url "$program" >/dev/null 2>&1 &
  app_pid=$!
  xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null
  wait_idle "$app_pid"
  local before
  before=$(status_kb "$app_pid" VmRSS)
  echo 5 >"/proc/$app_pid/clear_refs"
  # The vault's tile, first of the list at the top of the window; then its password.
  xdotool mousemove 480 94 click 1
  sleep 2
  xdotool type --delay 20 "$password"
  xdotool key Return
  sleep 2
  wait_idle "$app_pid"
  echo "$(($(status_kb "$app_pid" VmRSS) - before)) $(($(status_kb "$app_pid" VmHWM) - before))"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  if [ -n "$server_pid" ]; then
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}

password=$("$maker" --write-vault="$work/empty,0,$work/empty.server.json" 2>/dev/null | tail -n 1)
"$maker" --write-vault="$work/tenth,$((accounts / 10)),$work/tenth.server.json" >/dev/null 2>&1
"$maker" --write-vault="$work/full,$accounts,$work/full.server.json" >/dev/null 2>&1
held=()
peaks=()
added=()
for _ in $(seq 1 "$runs"); do
  read -r empty_rss empty_peak < <(measure "$work/empty" "$password")
  read -r tenth_rss tenth_peak < <(measure "$work/tenth" "$password")
  read -r full_rss full_peak < <(measure "$work/full" "$password")
  held+=($(((full_rss - empty_rss) * 1024 / accounts)))
  peaks+=($(((full_peak - empty_peak) * 1024 / accounts)))
  # What each account adds above a vault of a tenth as many, which pays what any vault with
  # accounts pays once (the estimator's word lists and code, the workers' threads).
  added+=($(((full_rss - tenth_rss) * 1024 / (accounts - accounts / 10))))
  echo "run: held ${held[-1]}, peak ${peaks[-1]}, held per added account ${added[-1]} (bytes; load $(cut -d' ' -f1-3 /proc/loadavg))"
done
summary() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  echo "median ${sorted[$((${#sorted[@]} / 2))]} worst ${sorted[-1]}"
}
echo "held with the list shown, bytes per account: $(summary "${held[@]}")"
echo "peak of the unlock, bytes per account: $(summary "${peaks[@]}")"
echo "held, bytes per account added above a tenth as many: $(summary "${added[@]}")"
