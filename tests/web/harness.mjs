// What the browser tests and the web benchmark share: the page served on
// loopback (build-web/, with the kept trace scripts and the docs' pictures
// beside it), Debian's Chromium driven headless through playwright-core,
// and a watch on each page's console.
import { chromium } from 'playwright-core';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../src/web/serve.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const traces = join(root, 'tests', 'traces');
export const site = process.env.VANTREL_WEB_DIR || join(root, 'build-web');

// Headless, software WebGL, and nothing that reaches past this machine.
const flags = [
  '--no-sandbox', '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync',
];
const executablePath = process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
// The browser's own rule that a page's sound waits for a press, which
// playwright turns off by default.
const ignoreDefaultArgs = ['--autoplay-policy=no-user-gesture-required'];

// The page's folder, with the kept trace scripts, the docs' pictures and any
// folders in `more` beside it.
export async function startServer(more = []) {
  return serve(site, 0, [traces, join(root, 'docs'), ...more]);
}

// A browser of its own, with a fresh profile (playwright makes one per launch),
// and any further switches in `more`.
export function launchBrowser(more = []) {
  return chromium.launch({ executablePath, headless: true, args: [...flags, ...more], ignoreDefaultArgs });
}

// A browser whose profile lives in `dir`, so that a second launch is a
// restart of the same browser.
export function launchProfile(dir, options = {}) {
  return chromium.launchPersistentContext(dir, {
    executablePath, headless: true, args: flags, ignoreDefaultArgs, ...options,
  });
}

// The console of a page, as it comes: the log lines in order, and every
// error (a console error or an uncaught exception) for the tests to refuse.
export function watch(page) {
  const seen = { logs: [], errors: [], listeners: [] };
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push(`console error: ${message.text()}`);
    if (message.type() === 'log') {
      seen.logs.push(message.text());
      for (const listener of seen.listeners) listener(message.text());
    }
  });
  page.on('pageerror', (error) => seen.errors.push(`page error: ${error.message}`));
  return seen;
}

// Waits until `test` (run in the page, on window.vantrel and `arg`) holds;
// resolves to the page's game state then.
export async function waitForState(page, test, arg, timeout = 60000) {
  await page.waitForFunction(
    `window.vantrel && (${test.toString()})(window.vantrel, ${JSON.stringify(arg ?? null)})`,
    null, { timeout, polling: 20 });
  return page.evaluate(() => ({ ...window.vantrel }));
}

// Plays the replay script `name` in trace mode; resolves to the trace lines
// once the page says it is done.
export async function traceOf(page, address, name, seen) {
  const start = seen.logs.length;
  const done = new Promise((resolveDone) => {
    seen.listeners.push((line) => { if (line === '{"done":true}') resolveDone(); });
  });
  await page.goto(`${address}index.html?script=${name}`);
  await done;
  seen.listeners.length = 0;
  return seen.logs.slice(start, seen.logs.length - 1);
}
