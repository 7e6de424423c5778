#!/usr/bin/env bash
# Running the courses calendar end to end in the real program under a
# virtual X display, against the demo backend. demo.owner opens "Corsi",
# the waiting course from its banner, approves it, turns on the edit mode,
# drags a lesson of next week to another day and applies the change for a
# month; demo.trainer opens a lesson from the free-hour sheet, the course's
# detail sheet and the live class. At 1440x900, then the last view again at
# 1000x700 (the program's dark look). Light and dark, wide and compact, of
# every sheet come from the calendar's flow tests (MOVARA_SCREENSHOT_DIR).
# Pictures go to build/screenshots/course-calendar/ (or $1).
set -euo pipefail
cd /tmp/wt-112c
root=$(pwd)
out="$(realpath -m "${1:-$root/build/screenshots/course-calendar}")"
mkdir -p "$out/program"
scripts/setup
. scripts/build-env
build="$movara_build_dir"
: # prebuilt

work=$(mktemp -d)
backend_pid=""
cleanup() { [ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT INT TERM
"$build/tests/movara-fake-backend" --demo >"$work/backend.out" 2>/dev/null &
backend_pid=$!
for _ in $(seq 1 100); do grep -q 'listening on' "$work/backend.out" && break; sleep 0.1; done
url=$(grep -m1 'listening on' "$work/backend.out" | awk '{print $NF}')

status=0
for user in demo.owner demo.trainer; do
  role=${user#demo.}
  rhome="$work/home-$role"
  mkdir -p "$rhome"
  y=143; [ "$role" = owner ] && y=183
  scripts/with-keyring env HOME="$rhome" XDG_CONFIG_HOME="$rhome/.config" XDG_DATA_HOME="$rhome/.local/share" \
    XDG_CACHE_HOME="$rhome/.cache" MOVARA_BACKEND_URL="$url" MOVARA_INSTANCE_KEY="movara-course-calendar-$role-$$" \
    QT_QPA_PLATFORM=xcb OUT="$out/program" LOG="$rhome/movara.log" USERNAME_="$user" ROLE="$role" Y="$y" BIN="$build/host/Movara" \
    STEPS="$root/scripts/screenshot-course-calendar.d/$role" \
    xvfb-run -a -s "-screen 0 1440x900x24" bash -c '
      wait_for() { for _ in $(seq 1 200); do grep -q "$1" "$LOG" && return 0; sleep 0.1; done; return 1; }
      shot() { sleep "${2:-0.8}"; import -window "$win" "$OUT/$ROLE-$1.png"; }
      click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.8}"; }
      drag() { xdotool mousemove "$1" "$2" mousedown 1; sleep 0.2; xdotool mousemove "$1" $(( $2 + 4 )); sleep 0.1
               xdotool mousemove "$3" "$4"; sleep 0.3; xdotool mouseup 1; sleep 0.8; }
      scroll() { xdotool mousemove "$1" "$2"; for _ in $(seq 1 "$3"); do xdotool click "${4:-5}"; sleep 0.05; done; sleep 0.5; }
      "$BIN" >"$LOG" 2>&1 &
      pid=$!
      wait_for "\[Router\] at /login" || { echo "[course-calendar] $USERNAME_: no login page"; kill $pid; exit 1; }
      sleep 1
      win=$(xdotool search --sync --onlyvisible --name Movara | head -1)
      xdotool windowmove "$win" 0 0 windowsize "$win" 1200 800; sleep 0.5
      xdotool mousemove 600 247 click 1
      xdotool type --delay 15 "$USERNAME_"; xdotool key Return
      xdotool type --delay 15 demo1234; xdotool key Return
      wait_for "\[Router\] at /$ROLE" || { echo "[course-calendar] $USERNAME_: no console"; kill $pid; exit 1; }
      xdotool windowsize "$win" 1440 900; sleep 2
      # The owner'"'"'s first visit greets with the setup tour: "Salta per ora".
      [ "$ROLE" = owner ] && { xdotool mousemove 628 505 click 1; sleep 1; }
      xdotool mousemove 75 $Y click 1
      wait_for "\[Router\] at /$ROLE/courses" || { echo "[course-calendar] $USERNAME_: Corsi was not reached"; }
      sleep 2.5
      . "$STEPS"
      kill $pid 2>/dev/null || true
      wait $pid 2>/dev/null || true
    ' || status=1
done

# Light and dark, wide and compact, from the calendar's flow tests
# (PROGRAM_ONLY=1 skips them).
[ -n "${PROGRAM_ONLY:-}" ] || for look in dark light; do
  for size in 1440x900 1000x700; do
    HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen MOVARA_SCREENSHOT_DIR="$out/$look-$size" MOVARA_SCREENSHOT_LOOK=$look \
      MOVARA_SCREENSHOT_SIZE=$size "$build/tests/screens_tests" --gtest_filter='CourseCalendarFlowTest.*' >/dev/null || status=1
  done
done
find "$out" -name '*.png' | sort | sed 's/^/[course-calendar] /'
exit $status
