#!/bin/sh
# The browser tests (CTest's "Browser"): builds the page with scripts/web.sh,
# installs the pinned playwright-core from package-lock.json (npm ci; npm's
# cache first, the registry only for what it lacks) and runs the page's
# server's test and browser.test.mjs and phone.test.mjs with Node's own
# test runner on Debian's Chromium.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

command -v chromium >/dev/null 2>&1 || {
  echo "browser tests: Debian's chromium is missing (scripts/setup.sh installs it)" >&2
  exit 1
}
"$root/scripts/web.sh" >/dev/null
cd "$here"
npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null
exec node --test --test-concurrency=1 serve.test.mjs browser.test.mjs phone.test.mjs
