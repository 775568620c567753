// What the browser tests and the web benchmark share: the page served on
// loopback (build-web/, with the kept trace scripts and the docs' pictures
// beside it), Debian's Chromium driven headless through playwright-core,
// and a watch on each page's console.
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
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

// A display simulated in the page, as fast as the page can take it: each
// refresh one step later than the last on a clock of its own, so a run
// takes as many steps as its script says and a recording plays in seconds.
// A script's keys, when given, are held for the frame about to run. The
// refreshes come sixteen to a task: the browser's turn between tasks costs
// more than a picture.
export function fastDisplay() {
  let queue = [];
  const display = window.display = { now: 0, keys: null };
  window.requestAnimationFrame = (callback) => queue.push(callback);
  window.cancelAnimationFrame = () => {};
  const refresh = () => {
    if (display.keys) display.keys();
    display.now += 1000 / 60;
    const callbacks = queue;
    queue = [];
    for (const callback of callbacks) callback(display.now);
  };
  const refreshes = () => {
    for (let i = 0; i < 16; i++) refresh();
    setTimeout(refreshes, 0);
  };
  setTimeout(refreshes, 0);
}


// A replay script's lines as [pictures, [key names]] (the script's own
// names: space, return, backspace, left, right, up, down).
export function scriptSegments(file) {
  return readFileSync(file, 'utf8').split('\n')
    .map((line) => line.replace(/#.*/, '').trim()).filter((line) => line)
    .map((line) => {
      const [count, keys] = line.split(/\s+/);
      return [Number(count), keys === '-' ? [] : keys.split('+')];
    });
}

// A replay script's keys (its file, or its segments as scriptSegments
// gives them), played at the iterations the script gives them
// (the replay tool's counting), from the menu where the page is now: the
// script's first keys come at the next iteration (a script's idle start is
// skipped). Needs fastDisplay. `by` is how the keys are given:
// - 'keyboard': the page's own keyboard events;
// - 'touch': a finger, on the page's buttons for the menu keys and on the
//   view for Space;
// - 'pad': a standard game controller (padOnThePage below): Back for
//   Return and BackSpace, the d-pad for up and down, the left stick for
//   left and right, the first face button for Space.
export async function playScript(page, script, by = 'keyboard') {
  const segments = Array.isArray(script) ? script : scriptSegments(script);
  const origin = await page.evaluate(([segments, by]) => {
    const codes = { space: 'Space', return: 'Enter', backspace: 'Backspace', left: 'ArrowLeft',
      right: 'ArrowRight', up: 'ArrowUp', down: 'ArrowDown' };
    const buttons = { return: 'enter', backspace: 'backSpace', left: 'left', right: 'right', up: 'up', down: 'down' };
    const finger = (type, target) => {
      const touch = new Touch({ identifier: 1, target, clientX: 20, clientY: 20 });
      target.dispatchEvent(new TouchEvent(type, {
        bubbles: true, cancelable: true, changedTouches: [touch],
        touches: type === 'touchstart' ? [touch] : [], targetTouches: type === 'touchstart' ? [touch] : [],
      }));
    };
    const pointer = (type, target) => target.dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, pointerId: 2, pointerType: 'touch', isPrimary: true, button: 0,
    }));
    const send = {
      keyboard: (down, key) => window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { code: codes[key], key: codes[key] })),
      touch: (down, key) => {
        if (key === 'space') finger(down ? 'touchstart' : 'touchend', document.getElementById('canvas'));
        else pointer(down ? 'pointerdown' : 'pointerup', document.querySelector(`#controls [data-key=${buttons[key]}]`));
      },
      pad: (down, key) => {
        const pad = window.padState;
        const button = { space: 0, return: 8, backspace: 8, up: 12, down: 13 }[key];
        if (button != null) pad.buttons[button] = down;
        if (key === 'left' || key === 'right') pad.axes[0] = down ? (key === 'left' ? -1 : 1) : 0;
      },
    }[by];
    const held = new Set();
    const origin = window.vantrel.iteration + 1 - (segments[0][1].length ? 0 : segments[0][0]);
    window.display.keys = () => {
      let iteration = window.vantrel.iteration + 1 - origin;
      let want = [];
      for (const [count, keys] of segments) {
        if (iteration < count) { want = keys; break; }
        iteration -= count;
      }
      for (const key of [...held]) if (!want.includes(key)) { held.delete(key); send(false, key); }
      for (const key of want) if (!held.has(key)) { held.add(key); send(true, key); }
    };
    return origin;
  }, [segments, by]);
  const end = origin + segments.reduce((sum, [count]) => sum + count, 0);
  await waitForState(page, (s, end) => s.iteration >= end, end);
  await page.evaluate(() => { window.display.keys = null; });
}

// A standard game controller the page sees through the Gamepad API, its
// buttons and axes as window.padState holds them. An init script.
export function padOnThePage() {
  const state = window.padState = { buttons: Array(17).fill(false), axes: [0, 0, 0, 0] };
  const pad = () => ({
    id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
    axes: [...state.axes],
    buttons: state.buttons.map((pressed) => ({ pressed, touched: pressed, value: pressed ? 1 : 0 })),
  });
  Object.defineProperty(navigator, 'getGamepads', { value: () => [pad(), null, null, null] });
}
