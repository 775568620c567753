// The web build in a real browser: Debian's Chromium, headless, with
// software WebGL, on the page served over loopback. Built and run by
// tests/web/run.sh (the CTest test "Browser").
//
// - The page loads with no console error, titled and with its icon, and
//   its menu has the desktop game's pixels at probes, at 1:1 and
//   letterboxed at another size and pixel ratio. The desktop's picture is
//   made now by the replay tool in a window (VANTREL_REPLAY, on the test
//   command's X server), else taken from docs/screenshot-menu.png.
// - Every kept trace script, played in the page's trace mode, gives the
//   kept native trace byte for byte (and the score file it must leave).
// - A key, a click, a tap and a pad's button each start a run.
// - The music is heard from the first press on, and the settings' volumes
//   reach the speakers.
// - The trace mode refuses a name with a path, a missing script and a
//   malformed one, with one console error each.
// - A new best survives a reload and a restart of the browser.
// - A run played on the page that sets a new best leaves its best run,
//   offered for that difficulty alone: downloaded, it is the stored bytes
//   and the desktop's replay tool agrees with every check (VANTREL_REPLAY);
//   watched, it plays to its end and Escape leaves; a reload keeps it. The
//   desktop's recording of a session (VANTREL_NATIVE_RUN) dropped on the
//   page plays, and files that are no such recording get the desktop's line.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import {
  fastDisplay, launchBrowser, launchProfile, playScript, root, startServer, traceOf, traces,
  waitForState, watch,
} from './harness.mjs';

let server, address, browser, work;
// The desktop's picture of the main menu, as the page's folder serves it.
let desktopMenu = 'screenshot-menu.png';

// The desktop game's own picture of the main menu, 1920 x 1080: the replay
// tool in a real window, on a fresh copy of the data (every best 0).
function shootDesktopMenu() {
  const replay = process.env.VANTREL_REPLAY;
  if (!replay || !process.env.DISPLAY) return false;
  cpSync(join(root, 'data'), join(work, 'data'), { recursive: true });
  rmSync(join(work, 'data', 'score.save'), { force: true });
  writeFileSync(join(work, 'menu.txt'), '48 -\n');
  const shot = spawnSync(replay, ['--data', join(work, 'data'), '--shots', work, '--shot', '40',
    join(work, 'menu.txt')], { stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000 });
  return shot.status === 0 && existsSync(join(work, 'picture-40.png'));
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'vantrel-web-test-'));
  if (shootDesktopMenu()) desktopMenu = 'picture-40.png';
  else console.log('# no replay tool and display: the menu is compared with docs/screenshot-menu.png');
  ({ server, address } = await startServer([work]));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

// Software WebGL filling a 1920 x 1080 canvas keeps both cores busy and
// draws under 20 pictures a second; a page that looks at no pixel gets a
// canvas of 320 x 180 (a view of 800 x 450 at 0.4 device pixels each, and
// the controls beside it) and the game's sixty pictures a second.
const smallView = { viewport: { width: 960, height: 450 }, deviceScaleFactor: 0.4 };
// Where a click or a tap lands on the small view: its middle.
const inTheView = [400, 225];

// A page of its own in a fresh context (a fresh score store), watched.
async function freshPage(options = {}) {
  const context = await browser.newContext({ ...smallView, ...options });
  const page = await context.newPage();
  return { context, page, seen: watch(page) };
}

function noErrors(seen) {
  assert.deepEqual(seen.errors, [], 'the console stays free of errors');
}

// The menu's picture compared, in the page, with the desktop game's picture
// of it: each probe is a view position in a flat part of a text or of the
// art, away from the craft and the blinking "PLAY!". Returns every probe
// that differs.
const probes = [
  ['the difficulty, yellow', 866, 45], ['the score, white and bold', 946, 42],
  ['"Highscores", white', 714, 242], ['"EASY:", green', 830, 341],
  ['"MEDIUM:", yellow', 745, 417], ['"HARD:", red', 716, 503],
  ['the easy best, white', 927, 345], ['"Use space or", black on the sign', 840, 701],
  ['the hint, white', 84, 1058], ['"MORLYTE", white', 1729, 1046],
  ['the dark outline of "Highscores"', 705, 242], ['the dark outline of "EASY:"', 703, 341],
  ['the light outline of "Use space or"', 742, 701],
  ['the overlay', 258, 103], ['the ground', 303, 903], ['the sign', 735, 673],
  ['the backdrop at the side', 3, 3], ['the shaft', 303, 103],
];

async function probeDifferences(page) {
  return page.evaluate(async ([probes, picture]) => {
    const desktop = new Image();
    desktop.src = picture;
    await desktop.decode();
    const reference = document.createElement('canvas');
    reference.width = desktop.width;
    reference.height = desktop.height;
    const ref = reference.getContext('2d');
    ref.drawImage(desktop, 0, 0);
    const game = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = game.width;
    copy.height = game.height;
    const shown = copy.getContext('2d');
    shown.drawImage(game, 0, 0);
    // Where the letterboxed view lies in the canvas, as the game places it.
    const scale = Math.min(game.width / 1920, game.height / 1080);
    const left = (game.width - Math.round(1920 * scale)) >> 1;
    const top = (game.height - Math.round(1080 * scale)) >> 1;
    const differ = [];
    for (const [name, x, y] of probes) {
      const a = shown.getImageData(Math.floor(left + (x + 0.5) * scale), Math.floor(top + (y + 0.5) * scale), 1, 1).data;
      const b = ref.getImageData(Math.floor((x + 0.5) * desktop.width / 1920), Math.floor((y + 0.5) * desktop.height / 1080), 1, 1).data;
      if ([0, 1, 2].some((c) => Math.abs(a[c] - b[c]) > 10))
        differ.push(`${name} at ${x},${y}: browser ${[...a].slice(0, 3)}, desktop ${[...b].slice(0, 3)}`);
    }
    return differ;
  }, [probes, desktopMenu]);
}

describe('the page', () => {
  test('loads with no console error, titled, with its icon and the game\'s menu', async () => {
    const { context, page, seen } = await freshPage({
      // The controls take 160 pixels beside the view.
      viewport: { width: 2080, height: 1080 }, deviceScaleFactor: 1,
    });
    const response = await page.goto(`${address}index.html`);
    assert.equal(response.status(), 200);
    const state = await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10);
    assert.equal(state.mode, 'play');
    assert.equal(await page.title(), 'Vantrel by morlyte');
    const icon = await page.getAttribute('link[rel=icon]', 'href');
    const iconResponse = await page.request.get(new URL(icon, address).href);
    assert.equal(iconResponse.status(), 200);
    assert.equal(iconResponse.headers()['content-type'], 'image/png');
    // The page's "Loading..." gave way to the game's pictures; how to play
    // lies outside the view.
    assert.equal(await page.locator('#loading').count(), 0);
    assert.match(await page.textContent('#side'), /Sound starts at your first press/);
    assert.deepEqual(await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return [c.width, c.height];
    }), [1920, 1080]);
    assert.deepEqual(await probeDifferences(page), []);
    noErrors(seen);
    await context.close();
  });

  test('letterboxes the view at another size and pixel ratio', async () => {
    const { context, page, seen } = await freshPage({
      viewport: { width: 1160, height: 700 }, deviceScaleFactor: 2,
    });
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10);
    const bands = await page.evaluate(() => {
      const game = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = game.width;
      copy.height = game.height;
      const c = copy.getContext('2d');
      c.drawImage(game, 0, 0);
      // The canvas is 2000 x 1400 device pixels: the view 2000 x 1125 in
      // its middle, black bands of 137 or 138 rows above and below.
      const dark = (y) => [...c.getImageData(0, y, game.width, 1).data].every((v, i) => i % 4 === 3 || v === 0);
      return { size: [game.width, game.height], top: dark(5) && dark(130), bottom: dark(1395) && dark(1270), view: !dark(300) };
    });
    assert.deepEqual(bands, { size: [2000, 1400], top: true, bottom: true, view: true });
    assert.deepEqual(await probeDifferences(page), []);
    noErrors(seen);
    await context.close();
  });

  test('without a picture decoder of the browser\'s own, takes the PNGs and shows the same menu', async () => {
    const { context, page, seen } = await freshPage({
      viewport: { width: 1160, height: 700 }, deviceScaleFactor: 2,
    });
    await context.addInitScript(() => { delete window.createImageBitmap; });
    const asked = [];
    page.on('request', (request) => asked.push(new URL(request.url()).pathname));
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10);
    for (const png of ['/B0.png', '/B1.png', '/gro.png', '/hammer.png']) assert.ok(asked.includes(png), png);
    assert.deepEqual(await probeDifferences(page), []);
    noErrors(seen);
    await context.close();
  });
});

// Fields added to the trace after the traces were kept (as traces_test.cpp
// lists them): cut out of a browser line whose kept line has none, so that
// the rest is still compared byte for byte.
const addedFields = ['textOutlines'];
function withoutAddedFields(line, kept) {
  for (const field of addedFields) {
    const key = `,"${field}":`;
    const at = line.indexOf(key);
    if (at < 0 || kept.includes(key)) continue;
    // The field's value is an object or array: it ends where its brackets close.
    let depth = 0, end = at + key.length;
    do {
      if ('{['.includes(line[end])) depth++;
      else if ('}]'.includes(line[end])) depth--;
      end++;
    } while (depth > 0 && end < line.length);
    line = line.slice(0, at) + line.slice(end);
  }
  return line;
}

describe('every kept trace, played in the browser', () => {
  const names = readdirSync(traces).filter((f) => f.endsWith('.txt')).map((f) => f.slice(0, -4)).sort();

  test('there are kept traces to play', () => assert.ok(names.length >= 9, names.join(', ')));

  for (const name of names) {
    test(`${name} gives the kept native trace byte for byte`, async () => {
      const { context, page, seen } = await freshPage();
      const score = join(traces, `${name}.score`);
      if (existsSync(score)) {
        // The score file the script starts with, put in the browser's store
        // as the replay test puts it in the data folder: through the page.
        await page.goto(`${address}index.html`);
        await waitForState(page, (s) => s.phase === 'menu' && s.scoresStored);
        await page.evaluate(async (bytes) => {
          FS.writeFile('/scores/score.save', new Uint8Array(bytes));
          await new Promise((done, failed) => FS.syncfs(false, (e) => (e ? failed(e) : done())));
        }, [...readFileSync(score)]);
      }
      const lines = await traceOf(page, address, `${name}.txt`, seen);
      const kept = gunzipSync(readFileSync(join(traces, `${name}.jsonl.gz`))).toString('utf8').split('\n');
      if (kept.at(-1) === '') kept.pop();
      for (let i = 0; i < Math.min(kept.length, lines.length); i++)
        if (withoutAddedFields(lines[i], kept[i]) !== kept[i]) assert.fail(`picture ${i} differs:\nkept    ${kept[i]}\nbrowser ${lines[i]}`);
      assert.equal(lines.length, kept.length, 'pictures displayed');
      const after = join(traces, `${name}.score-after`);
      if (existsSync(after)) {
        const stored = await page.evaluate(() => [...FS.readFile('/scores/score.save')]);
        assert.deepEqual(Buffer.from(stored), readFileSync(after));
      }
      noErrors(seen);
      await context.close();
    });
  }
});

describe('the trace mode refuses', () => {
  const cases = [
    ['a name with a path', '..%2FREADME.md', /is not the name of a script in the page's folder/],
    ['a script that is not there', 'no-such-script.txt', /could not be fetched/],
    ['a script with a bad line', 'screenshot-menu.png', /screenshot-menu\.png: line 1: /],
  ];
  for (const [what, name, message] of cases) {
    test(what, async () => {
      const { context, page, seen } = await freshPage();
      await page.goto(`${address}index.html?script=${name}`);
      const state = await waitForState(page, (s) => s.done !== undefined);
      assert.equal(state.done, false);
      // The game's one line (the browser adds its own for a missing file).
      const ours = seen.errors.filter((e) => e.includes('vantrel:'));
      assert.equal(ours.length, 1, seen.errors.join('\n'));
      assert.match(ours[0], message);
      assert.deepEqual(seen.logs, [], 'no trace line');
      await context.close();
    });
  }
});

describe('a press starts a run', () => {
  // A pad the page can see: one standard pad whose first button the test presses.
  const fakePad = () => {
    window.padPressed = false;
    const button = (i) => ({ pressed: i === 0 && window.padPressed, touched: false, value: i === 0 && window.padPressed ? 1 : 0 });
    const pad = () => ({
      id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: performance.now(),
      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, (_, i) => button(i)),
    });
    Object.defineProperty(navigator, 'getGamepads', { value: () => [pad(), null, null, null] });
  };
  const presses = [
    ['Space', {}, (page) => page.keyboard.press('Space', { delay: 50 })],
    ['a click', {}, (page) => page.mouse.click(...inTheView, { delay: 50 })],
    ['a tap', { hasTouch: true }, (page) => page.touchscreen.tap(...inTheView)],
    ['a pad\'s button', {}, async (page) => {
      await page.evaluate(() => { window.padPressed = true; });
      await page.waitForTimeout(100);
      await page.evaluate(() => { window.padPressed = false; });
    }],
  ];
  for (const [what, options, press] of presses) {
    test(`${what} starts a run from the menu`, async () => {
      const { context, page, seen } = await freshPage(options);
      await context.addInitScript(fakePad);
      await page.goto(`${address}index.html`);
      await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 20);
      // Nothing starts a run by itself.
      await page.waitForTimeout(300);
      assert.equal((await page.evaluate(() => window.vantrel.phase)), 'menu');
      await press(page);
      await waitForState(page, (s) => s.phase === 'run', null, 10000);
      noErrors(seen);
      await context.close();
    });
  }

  test('the full-screen button shows the view alone, and is no press', async () => {
    const { context, page, seen } = await freshPage({ hasTouch: true });
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 20);
    const fullScreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement);
    assert.equal(await fullScreen(), 'view');
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => !document.fullscreenElement);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement);
    assert.equal(await fullScreen(), 'view');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.vantrel.phase), 'menu');
    noErrors(seen);
    await context.close();
  });
});

describe('the speakers', () => {
  test('the music is heard from the first press, at the volumes the settings give', async (t) => {
    // A browser of its own that holds a page's sound until a press on that
    // page, whatever it allowed the earlier pages of the same site: in the
    // shared browser the music was sometimes let through before any press.
    const strict = await launchBrowser(['--autoplay-policy=user-gesture-required']);
    t.after(() => strict.close());
    const context = await strict.newContext(smallView);
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${address}index.html`);
    let state = await waitForState(page, (s) => s.phase === 'menu' && s.musicGain >= 0);
    // Browsers hold a page's sound until the player presses something; when
    // it goes is the browser's to decide, and this one, told to hold it,
    // still lets it through before any press now and then. Held here as a
    // browser holds it, so that the press below is what must let it go.
    await page.evaluate(() => Module.speakers.ctx.suspend());
    state = await waitForState(page, (s, n) => s.pictures > n + 1, state.pictures);
    assert.equal(state.musicPlaying, false);
    assert.deepEqual([state.musicGain, state.sfxGain], [1, 1]);
    // The menus take a key at most every tenth of a second on the page's
    // clock, and a press counts in the step that takes it: the next key
    // comes a quarter of a second after the step that took this one, so a
    // page whose steps come late on a busy machine never drops one.
    const key = async (name) => {
      const before = await page.evaluate(() => window.vantrel.pictures);
      await page.keyboard.press(name, { delay: 40 });
      await waitForState(page, (s, n) => s.pictures > n + 1, before);
      await page.waitForTimeout(250);
    };
    await key('Enter');
    state = await waitForState(page, (s) => s.phase === 'settings' && s.musicPlaying);
    // The effects' row, one step down; the music's row, two steps down.
    await key('ArrowDown');
    await key('ArrowLeft');
    await key('ArrowDown');
    await key('ArrowLeft');
    await key('ArrowLeft');
    state = await waitForState(page, (s) => s.sfxGain === 0.75 && s.musicGain === 0.5, null, 10000);
    assert.equal(state.musicPlaying, true);
    noErrors(seen);
  });

  test('the music goes on without a seam, after a starved queue too, and an effect played again starts over', async () => {
    const { context, page, seen } = await freshPage();
    // Every buffer the page starts or stops, as the page's Web Audio sees
    // it: where it goes, when it is to start, and the clock then.
    await context.addInitScript(() => {
      const Source = window.AudioBufferSourceNode.prototype;
      const { connect, start, stop } = Source;
      window.started = [];
      Source.connect = function (to, ...rest) { this.to = to; return connect.call(this, to, ...rest); };
      Source.start = function (when = 0, ...rest) {
        window.started.push({ node: this, when, at: this.context.currentTime, offset: rest[0] ?? 0, stops: 0 });
        return start.call(this, when, ...rest);
      };
      Source.stop = function (...rest) {
        const entry = window.started.find((e) => e.node === this);
        if (entry) entry.stops += 1;
        return stop.call(this, ...rest);
      };
    });
    // The music's pieces: when each starts and ends, and the clock when it
    // was started.
    const music = () => page.evaluate(() => window.started
      .filter((e) => e.node.to === Module.speakers.music)
      .map((e) => ({ when: e.when, end: e.when + e.node.buffer.duration, at: e.at })));
    const clock = () => page.evaluate(() => Module.speakers.ctx.currentTime);
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.musicGain >= 0);
    await page.keyboard.press('Space', { delay: 40 });
    await waitForState(page, (s) => s.phase === 'run' && s.musicPlaying, null, 10000);
    // Two flips a tenth of a second apart: the second cuts the first short.
    for (let i = 0; i < 2; ++i) {
      await page.keyboard.press('Space', { delay: 40 });
      await page.waitForTimeout(100);
    }
    const heard = await clock();
    await page.waitForFunction((from) => Module.speakers.ctx.currentTime > from + 10, heard, { timeout: 30000 });
    let pieces = await music();
    // Each piece starts where the one before it ends, and was started
    // before its time came, a second or so ahead and never the whole music.
    for (const [i, piece] of pieces.entries()) {
      if (i > 0) assert.ok(Math.abs(piece.when - pieces[i - 1].end) < 1e-9, `piece ${i} follows on`);
      assert.ok(piece.when > piece.at && piece.when - piece.at < 1.5, `piece ${i} queued ${piece.when - piece.at} s ahead`);
    }
    assert.ok(pieces.at(-1).end > (await clock()), 'the queue still runs ahead of the clock');
    assert.ok(pieces.at(-1).end - pieces[0].when > 10, 'ten seconds of music went out');
    // A refresh held up past the queue's second: the music starts again.
    const held = pieces.length;
    await page.evaluate(() => { const until = performance.now() + 2500; while (performance.now() < until); });
    await page.waitForFunction((n) => window.started.filter((e) => e.node.to === Module.speakers.music).length > n + 2, held);
    pieces = await music();
    assert.ok(pieces[held].when > pieces[held - 1].end, 'the queue ran dry meanwhile');
    assert.ok(pieces[held].when > pieces[held].at, 'and starts again ahead of the clock');
    assert.equal((await waitForState(page, (s) => s.musicPlaying)).musicPlaying, true);
    // The effects: every voice played again stopped the one before it, and
    // each plays from its start.
    const effects = await page.evaluate(() => window.started
      .filter((e) => e.node.to === Module.speakers.sfx)
      .map((e) => ({ buffer: Module.speakers.sounds.indexOf(e.node.buffer), offset: e.offset, stops: e.stops })));
    const replayed = effects.filter((e, i) => effects.slice(i + 1).some((later) => later.buffer === e.buffer));
    assert.ok(replayed.length > 0, `an effect was played again: ${JSON.stringify(effects)}`);
    for (const e of replayed) assert.equal(e.stops, 1, 'the voice played again was stopped first');
    for (const e of effects) assert.equal(e.offset, 0);
    noErrors(seen);
    await context.close();
  });

  test('a browser that knows the context only by its older name (Safari before 14.1) plays the music', async () => {
    const { context, page, seen } = await freshPage();
    await context.addInitScript(() => {
      window.webkitAudioContext = window.AudioContext;
      delete window.AudioContext;
    });
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.musicGain >= 0);
    await page.keyboard.press('Enter', { delay: 40 });
    const state = await waitForState(page, (s) => s.phase === 'settings' && s.musicPlaying, null, 10000);
    assert.deepEqual([state.musicGain, state.sfxGain], [1, 1]);
    noErrors(seen);
    await context.close();
  });

  // A browser with no Web Audio, and one whose context cannot be made (no
  // output device, a policy): the page says so once and plays silently.
  const noOutputs = [
    ['no AudioContext', () => { delete window.AudioContext; delete window.webkitAudioContext; }],
    ['an AudioContext that throws', () => {
      window.AudioContext = function () { throw new DOMException('no device', 'NotAllowedError'); };
    }],
  ];
  for (const [what, take] of noOutputs) {
    test(`with ${what} the game plays without sound`, async () => {
      const { context, page, seen } = await freshPage();
      await context.addInitScript(take);
      // The game's standard error, which the page's console shows as warnings.
      const warned = [];
      page.on('console', (message) => { if (message.type() === 'warning') warned.push(message.text()); });
      await page.goto(`${address}index.html`);
      await waitForState(page, (s) => s.phase === 'menu');
      // The speakers open once the sounds are in, a little after the menu.
      const mine = () => warned.filter((line) => line.startsWith('vantrel:'));
      for (let waited = 0; waited < 20000 && !mine().length && !seen.errors.length; waited += 100) {
        await page.waitForTimeout(100);
      }
      noErrors(seen);
      assert.deepEqual(mine(), ['vantrel: no audio output: playing without sound']);
      await page.keyboard.press('Space', { delay: 40 });
      const state = await waitForState(page, (s) => s.phase === 'run', null, 10000);
      assert.deepEqual([state.musicPlaying, state.musicGain, state.sfxGain], [false, -1, -1]);
      assert.deepEqual(mine(), ['vantrel: no audio output: playing without sound'], 'said once');
      noErrors(seen);
      await context.close();
    });
  }
});

describe('the best scores', () => {
  test('a new best survives a reload and a restart of the browser', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'vantrel-profile-'));
    try {
      // The kept easy run scores 3 on easy: a new best over a fresh store.
      let context = await launchProfile(profile, smallView);
      let page = context.pages()[0] || await context.newPage();
      let seen = watch(page);
      const lines = await traceOf(page, address, 'easy-run.txt', seen);
      const last = JSON.parse(lines.at(-1));
      assert.equal(last.bestScores[0], 3);
      await page.goto(`${address}index.html`);
      let state = await waitForState(page, (s) => s.phase === 'menu');
      assert.deepEqual(state.bestScoreLines, ['3', '0', '0']);
      await page.reload();
      state = await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 2);
      assert.deepEqual(state.bestScoreLines, ['3', '0', '0']);
      noErrors(seen);
      await context.close();

      context = await launchProfile(profile, smallView);
      page = context.pages()[0] || await context.newPage();
      seen = watch(page);
      await page.goto(`${address}index.html`);
      state = await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 2);
      assert.deepEqual(state.bestScoreLines, ['3', '0', '0']);
      noErrors(seen);
      await context.close();
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });
});

// The native replay tool's trace of a recording: its status and lines.
function nativeTrace(file) {
  const run = spawnSync(process.env.VANTREL_REPLAY, [file], { encoding: 'utf8', maxBuffer: 1 << 28 });
  return { status: run.status, errors: run.stderr, lines: run.stdout.split('\n').filter((l) => l) };
}

// A file dropped on the page, as a player drags one from their files.
// A file made in the page, `size` bytes that begin as a recording does:
// dropped without the test's side ever holding it.
async function dropMade(page, name, size) {
  const dataTransfer = await page.evaluateHandle(([name, size]) => {
    const bytes = new Uint8Array(size);
    bytes.set([...'VNTRLREC'].map((c) => c.charCodeAt(0)));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    return transfer;
  }, [name, size]);
  await page.dispatchEvent('#page', 'drop', { dataTransfer });
}

// `recording` with a start state a sender of a hostile file made: its score
// string (the state's first value) `length` bytes long, the header's check
// recomputed for it (FNV-1a of the state, XOR the header's length).
function withLongScoreString(recording, length) {
  const readVarint = (bytes, at) => {
    let v = 0;
    for (let shift = 0; ; shift += 7) {
      const b = bytes[at++];
      v += (b & 0x7f) * 2 ** shift;
      if (!(b & 0x80)) return [v, at];
    }
  };
  const varint = (v) => {
    const out = [];
    for (; v >= 0x80; v = Math.floor(v / 128)) out.push((v & 0x7f) | 0x80);
    return Buffer.from([...out, v]);
  };
  let [size, at] = readVarint(recording, 10);
  const versionEnd = at + size;
  [size, at] = readVarint(recording, versionEnd);
  const state = recording.subarray(at, at + size);
  const rest = recording.subarray(at + size + 8);
  const [old, after] = readVarint(state, 0);
  const changed = Buffer.concat([varint(length), Buffer.alloc(length, 0x39), state.subarray(after + old)]);
  const head = Buffer.concat([recording.subarray(0, versionEnd), varint(changed.length), changed]);
  let hash = 14695981039346656037n;
  for (const b of changed) hash = ((hash ^ BigInt(b)) * 1099511628211n) & 0xffffffffffffffffn;
  const check = Buffer.alloc(8);
  check.writeBigUInt64LE(hash ^ BigInt(head.length));
  return Buffer.concat([head, check, rest]);
}

async function drop(page, name, bytes) {
  const dataTransfer = await page.evaluateHandle(([name, bytes]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    return transfer;
  }, [name, [...bytes]]);
  await page.dispatchEvent('#page', 'drop', { dataTransfer });
}

describe('recorded runs', () => {
  let context, page, seen;
  // The pictures of the kept run, as the desktop's replay tool traces it.
  let keptPictures;
  const kept = '/scores/best-run-easy.vrec';
  const offered = () => page.evaluate(() => [...document.querySelectorAll('#runs .run')]
    .map((run) => run.checkVisibility()));
  const storeBytes = (path) => page.evaluate((path) => [...FS.readFile(path)], path);
  const watched = (name) => waitForState(page, (s, name) => s.mode === 'play' && s.lastWatch?.name === name, name);

  before(async () => {
    // The small view: its bar is wide enough for every control.
    context = await browser.newContext(smallView);
    await context.addInitScript(fastDisplay);
    page = await context.newPage();
    seen = watch(page);
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.keptRuns);
  });
  after(() => context?.close());

  test('a new best played on the page keeps its run, offered for that difficulty alone', async () => {
    assert.deepEqual(await offered(), [false, false, false]);
    assert.equal(await page.isVisible('#runs'), false);
    // The kept easy run's keys: 3 on easy, a new best over a fresh store.
    await playScript(page, join(traces, 'easy-run.txt'));
    const state = await waitForState(page, (s) => s.keptRuns[0] !== '' && s.scoresStored);
    assert.deepEqual(state.bestScoreLines, ['3', '0', '0']);
    assert.deepEqual(state.keptRuns, [kept, '', '']);
    assert.deepEqual(await offered(), [true, false, false]);

    // Downloaded, it is the stored file, and the desktop's replay tool
    // agrees with every check in it.
    const [download] = await Promise.all([
      page.waitForEvent('download'), page.click('#runs .run:nth-child(1) .download'),
    ]);
    assert.equal(download.suggestedFilename(), 'best-run-easy.vrec');
    const file = join(work, 'best-run-easy.vrec');
    await download.saveAs(file);
    assert.deepEqual([...readFileSync(file)], await storeBytes(kept));
    noErrors(seen);
    if (!process.env.VANTREL_REPLAY) return;
    const native = nativeTrace(file);
    assert.equal(native.status, 0, native.errors);
    const last = JSON.parse(native.lines.at(-1));
    assert.deepEqual([last.phase, last.score, last.bestScores], ['menu', 3, [3, 0, 0]]);
    keptPictures = native.lines.length;
  });

  test('watching a kept run shows it whole and stores nothing; Escape leaves', async () => {
    const before = { scores: await storeBytes('/scores/score.save'), files: await page.evaluate(() => FS.readdir('/scores')) };
    await page.click('#runs .run:nth-child(1) .watch');
    const state = await watched('best-run-easy.vrec');
    // To its end, every picture the desktop traces, the run's score last.
    const { pictures, ...end } = state.lastWatch;
    assert.deepEqual(end, { name: 'best-run-easy.vrec', how: 'end', disagreedAt: null, score: 3, difficulty: 0 });
    if (keptPictures) assert.equal(pictures, keptPictures);
    assert.equal(state.phase, 'menu');
    assert.match(await page.textContent('#status'), /Sound starts at your first press/);
    assert.deepEqual(await storeBytes('/scores/score.save'), before.scores);
    assert.deepEqual(await page.evaluate(() => FS.readdir('/scores')), before.files);

    await page.click('#runs .run:nth-child(1) .watch');
    await waitForState(page, (s) => s.mode === 'watch' && s.pictures > 30);
    assert.match(await page.textContent('#status'), /Watching best-run-easy\.vrec/);
    await page.keyboard.press('Escape');
    const left = await waitForState(page, (s) => s.mode === 'play' && s.lastWatch.how === 'left');
    assert.ok(left.lastWatch.pictures < pictures, `left after ${left.lastWatch.pictures} of ${pictures} pictures`);
    assert.equal(left.phase, 'menu');
    noErrors(seen);
  });

  test('a kept run survives a reload', async () => {
    const bytes = await storeBytes(kept);
    await page.reload();
    const state = await waitForState(page, (s) => s.phase === 'menu' && s.keptRuns);
    assert.deepEqual(state.keptRuns, [kept, '', '']);
    assert.deepEqual(await offered(), [true, false, false]);
    assert.deepEqual(await storeBytes(kept), bytes);
    noErrors(seen);
  });

  test('a recording dropped on the page is watched, or refused with the desktop\'s line', async (t) => {
    if (!process.env.VANTREL_NATIVE_RUN || !process.env.VANTREL_REPLAY) {
      t.skip('no VANTREL_NATIVE_RUN and VANTREL_REPLAY to make and trace the desktop\'s recording');
      return;
    }
    // The desktop's recording of a whole session, from start-up to the
    // window's close: the same easy run.
    const data = join(work, 'native-data');
    cpSync(join(root, 'data'), data, { recursive: true });
    rmSync(join(data, 'score.save'), { force: true });
    const session = join(work, 'session.vrec');
    const made = spawnSync(process.env.VANTREL_NATIVE_RUN, [join(traces, 'easy-run.txt'), data, session], { encoding: 'utf8' });
    assert.equal(made.status, 0, made.stderr);
    const whole = readFileSync(session);
    const pictures = nativeTrace(session).lines.length;
    // Without its end, and the last picture's check changed.
    const endLength = 1 + Math.ceil(Math.log2(pictures + 1) / 7) + 8;
    const changed = Buffer.from(whole.subarray(0, whole.length - endLength));
    changed[changed.length - 1] ^= 0x5a;
    const wrongVersion = Buffer.from(whole);
    wrongVersion[8] = 2;
    const random = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 7919) % 251));
    // The end's whole check of the last picture changed, its low byte kept.
    const lastChanged = Buffer.from(whole);
    lastChanged[lastChanged.length - 3] ^= 0x20;
    // A best run kept by an earlier build of the game.
    const keptRun = readFileSync(join(root, 'tests', 'recordings', 'new-best-run.vrec'));

    const cases = [
      ['the desktop\'s session', 'session.vrec', whole, { how: 'end', pictures, score: 3 }],
      ['random bytes', 'random.vrec', random, 'random.vrec: not a recording of this game'],
      ['a cut file', 'cut.vrec', whole.subarray(0, whole.length - 200), /^cut\.vrec: the recording is cut short at picture \d+$/],
      ['another format\'s version', 'v2.vrec', wrongVersion, 'v2.vrec: the recording\'s format is version 2, this game reads version 1'],
      ['a changed check', 'changed.vrec', changed, { how: 'disagreed', pictures: pictures - 1, line: `recording disagrees with this game at picture ${pictures - 1}` }],
      ['a changed last whole check', 'last.vrec', lastChanged, { how: 'disagreed', pictures: pictures - 1, line: `recording disagrees with this game at picture ${pictures - 1}` }],
      ['a best run an earlier build kept', 'new-best-run.vrec', keptRun, { how: 'end', pictures: 829, score: 4 }],
      // Files from a stranger: refused with the desktop's lines, the game going on.
      ['a start out of range', 'range.vrec', withLongScoreString(keptRun, 300),
        'range.vrec: the recording\'s start is out of range: scoreString is a string of 300 bytes, not 0 to 128 bytes'],
      ['a file larger than any recording', 'huge.vrec', (name) => dropMade(page, name, 65 << 20),
        'huge.vrec: the recording is larger than 64 MiB, longer than any session of this game'],
      ['a file the browser cannot read', 'gone.vrec', async (name) => {
        await page.evaluate(() => {
          const real = File.prototype.arrayBuffer;
          File.prototype.arrayBuffer = function () {
            File.prototype.arrayBuffer = real;
            return Promise.reject(new DOMException('gone', 'NotReadableError'));
          };
        });
        await drop(page, name, Buffer.from('VNTRLREC'));
      }, 'gone.vrec: cannot be read'],
    ];
    for (const [what, name, bytes, outcome] of cases) {
      const before = await page.evaluate(() => ({
        lastWatch: window.vantrel.lastWatch ?? null, pictures: window.vantrel.pictures,
        status: document.getElementById('status').textContent,
      }));
      if (typeof bytes === 'function') await bytes(name);
      else await drop(page, name, bytes);
      if (typeof outcome === 'object' && !(outcome instanceof RegExp)) {
        const state = await watched(name);
        const { line, ...watch } = outcome;
        assert.deepEqual(Object.fromEntries(Object.keys(watch).map((k) => [k, state.lastWatch[k]])), watch, what);
        const status = await page.textContent('#status');
        if (line) assert.equal(status, line, what);
        else assert.match(status, /Sound starts at your first press/, what);
      } else {
        // Refused before anything shows: the line, and the game goes on.
        await page.waitForFunction((old) => document.getElementById('status').textContent !== old, before.status);
        const status = await page.textContent('#status');
        if (outcome instanceof RegExp) assert.match(status, outcome, what);
        else assert.equal(status, outcome, what);
        await waitForState(page, (s, p) => s.pictures > p + 10, before.pictures);
        const state = await page.evaluate(() => ({ mode: window.vantrel.mode, lastWatch: window.vantrel.lastWatch ?? null }));
        assert.deepEqual(state, { mode: 'play', lastWatch: before.lastWatch }, what);
      }
    }
    noErrors(seen);
  });
});
