#!/bin/sh
# Runs a command with a display: the one given in DISPLAY, or a virtual X
# server of 1920 x 1080 started here and stopped afterwards.
#
#   with-xvfb.sh [--own WIDTHxHEIGHTxDEPTH] COMMAND...
#
# --own always starts a server of its own, of that size, whatever DISPLAY says.
set -eu
screen=1920x1080x24
if [ "${1:-}" = --own ]; then
  screen=$2
  shift 2
elif [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi

# The server picks a free display number itself and writes it to a file once
# it accepts connections: two of these scripts started at once never end up
# sharing one server (and one stopping it under the other's feet).
numberFile=$(mktemp "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
# -noreset: by default the server resets whenever its last client leaves, and
# a reset drops every connection still in its handshake. With tests starting
# and ending in parallel, one test's exit then takes down another's start
# ("Failed to open X11 display", and SFML aborts the program).
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$numberFile"' EXIT INT TERM
tries=0
until [ -s "$numberFile" ] && grep -q . "$numberFile"; do
  tries=$((tries + 1))
  if [ $tries -gt 300 ] || ! kill -0 $xvfb 2>/dev/null; then
    echo "with-xvfb: the virtual X server did not come up" >&2
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$numberFile")"
status=0
"$@" || status=$?
exit $status
