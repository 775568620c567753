#!/bin/sh
# Runs the replay tool under valgrind's memcheck through menu, settings, a
# run with flips, a death and back to the menu, in a window (the desktop's
# drawing and sound with the rules) on a small private X server,
# and fails on any error or definite leak that the committed suppressions
# do not explain.
#
#   memcheck.sh REPLAY_TOOL DATA_DIR SUPPRESSIONS
set -eu
replay=$1
data=$2
suppressions=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-memcheck.XXXXXX")
withXvfb="$(cd "$(dirname "$0")/../../scripts" && pwd)/with-xvfb.sh"
trap 'rm -rf "$work"' EXIT INT TERM

mkdir "$work/data"
cp "$data"/* "$work/data/"
rm -f "$work/data/score.save"
# Iterations: settings after 10, one volume step, back, a run with three
# flips, the craft into a wall, the death sequence, the menu again, Escape.
cat > "$work/script.txt" <<'SCRIPT'
10 -
1 return
14 -
1 down
14 right
1 backspace
14 -
1 space
20 -
1 space
10 -
1 space
200 -
1 escape
SCRIPT

cd "$work"
status=0
# A tiny screen of its own: the driver's rendering under valgrind is most of
# the time, and every draw of the game's still runs, only over fewer pixels.
ALSOFT_DRIVERS=null "$withXvfb" --own 160x90x24 valgrind --quiet --error-exitcode=99 \
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
  --num-callers=40 --suppressions="$suppressions" --log-file=memcheck.log \
  "$replay" --window script.txt >trace.jsonl 2>errors.txt || status=$?

cat memcheck.log
if [ $status -ne 0 ]; then
  echo "memcheck: exit status $status" >&2
  exit 1
fi
# The script must really have gone through a death and back to the menu.
grep -q '"phase":"death"' trace.jsonl || { echo "memcheck: no death in the trace" >&2; exit 1; }
tail -n 1 trace.jsonl | grep -q '"phase":"menu"' || { echo "memcheck: did not end on the menu" >&2; exit 1; }
echo "memcheck: $(wc -l <trace.jsonl) pictures, no errors"
