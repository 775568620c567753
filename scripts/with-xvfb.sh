#!/bin/sh
# Runs a command with a display: the one given in DISPLAY, or a virtual X
# server of 1920 x 1080 started here and stopped afterwards.
set -eu
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then exec "$@"; fi

n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT INT TERM
export DISPLAY=":$n"
tries=0
until xdpyinfo >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $xvfb 2>/dev/null; then
    echo "with-xvfb: the virtual X server on :$n did not come up" >&2
    exit 1
  fi
  sleep 0.1
done
status=0
"$@" || status=$?
exit $status
