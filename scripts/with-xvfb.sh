#!/bin/sh
# Runs a command with a display: the one given in DISPLAY, or a virtual X
# server of 1920 x 1080 started here and stopped afterwards.
#
#   with-xvfb.sh [--own WIDTHxHEIGHTxDEPTH] [--small WIDTHxHEIGHTxDEPTH] COMMAND...
#
# --own always starts a server of its own, of that size, whatever DISPLAY says.
# --small starts a second server of that size beside the display, named in
# VANTREL_SMALL_DISPLAY (and its size in VANTREL_SMALL_SCREEN) for the command
# and its children: the tests' runs in a small window share it rather than
# each starting a server of its own, whose start-up costs more than the run.
# The replay tool only draws there; it reads no events, so one run's window
# never changes another's trace, and a picture is read back before it is
# shown.
set -eu
screen=1920x1080x24
own=no
small=""
while :; do
  case "${1:-}" in
    --own) own=yes; screen=$2; shift 2 ;;
    --small) small=$2; shift 2 ;;
    *) break ;;
  esac
done
given=no
if [ $own = no ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  given=yes
  [ -n "$small" ] || exec "$@"
fi

servers=""
numberFiles=""
trap 'for s in $servers; do kill $s 2>/dev/null || true; done; rm -f $numberFiles' EXIT INT TERM

# startServer SIZE: starts a server of that size; sets `started` to its display.
startServer() {
  # The server picks a free display number itself and writes it to a file
  # once it accepts connections: two of these scripts started at once never
  # end up sharing one server (and one stopping it under the other's feet).
  numberFile=$(mktemp "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
  numberFiles="$numberFiles $numberFile"
  # -noreset: by default the server resets whenever its last client leaves,
  # and a reset drops every connection still in its handshake. With tests
  # starting and ending in parallel, one test's exit then takes down
  # another's start ("Failed to open X11 display", and SFML aborts the
  # program).
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  server=$!
  servers="$servers $server"
  tries=0
  until [ -s "$numberFile" ] && grep -q . "$numberFile"; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ] || ! kill -0 $server 2>/dev/null; then
      echo "with-xvfb: the virtual X server did not come up" >&2
      exit 1
    fi
    sleep 0.1
  done
  started=":$(head -n 1 "$numberFile")"
}

if [ $given = no ]; then
  startServer "$screen"
  export DISPLAY="$started"
fi
if [ -n "$small" ]; then
  startServer "$small"
  export VANTREL_SMALL_DISPLAY="$started" VANTREL_SMALL_SCREEN="$small"
fi
status=0
"$@" || status=$?
exit $status
