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
  launchBrowser, launchProfile, root, startServer, traceOf, traces, waitForState, watch,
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

// A page of its own in a fresh context (a fresh score store), watched.
async function freshPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1108 }, ...options });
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
    const { context, page, seen } = await freshPage();
    const response = await page.goto(`${address}index.html`);
    assert.equal(response.status(), 200);
    const state = await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10);
    assert.equal(state.mode, 'play');
    assert.equal(await page.title(), 'Vantrel by morlyte');
    const icon = await page.getAttribute('link[rel=icon]', 'href');
    const iconResponse = await page.request.get(new URL(icon, address).href);
    assert.equal(iconResponse.status(), 200);
    assert.equal(iconResponse.headers()['content-type'], 'image/png');
    // The page's "Loading..." gave way to the game's pictures; the note on
    // leaving lies outside the view.
    assert.equal(await page.locator('#loading').count(), 0);
    assert.match(await page.textContent('#bar'), /Escape leaves full screen/);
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
      viewport: { width: 1000, height: 728 }, deviceScaleFactor: 2,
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
});

describe('every kept trace, played in the browser', () => {
  const names = readdirSync(traces).filter((f) => f.endsWith('.txt')).map((f) => f.slice(0, -4)).sort();

  test('there are kept traces to play', () => assert.ok(names.length >= 9, names.join(', ')));

  for (const name of names) {
    test(`${name} gives the kept native trace byte for byte`, async () => {
      const { context, page, seen } = await freshPage({ viewport: { width: 960, height: 568 } });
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
        if (lines[i] !== kept[i]) assert.fail(`picture ${i} differs:\nkept    ${kept[i]}\nbrowser ${lines[i]}`);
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
      const { context, page, seen } = await freshPage({ viewport: { width: 640, height: 388 } });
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
    ['a click', {}, (page) => page.mouse.click(960, 700, { delay: 50 })],
    ['a tap', { hasTouch: true }, (page) => page.touchscreen.tap(400, 300)],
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
  test('the music is heard from the first press, at the volumes the settings give', async () => {
    const { context, page, seen } = await freshPage();
    await page.goto(`${address}index.html`);
    let state = await waitForState(page, (s) => s.phase === 'menu' && s.musicGain >= 0);
    // Browsers hold a page's sound until the player presses something.
    assert.equal(state.musicPlaying, false);
    assert.deepEqual([state.musicGain, state.sfxGain], [1, 1]);
    const key = async (name) => {
      await page.keyboard.press(name, { delay: 40 });
      // The menus take a key at most every tenth of a second.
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
    await context.close();
  });
});

describe('the best scores', () => {
  test('a new best survives a reload and a restart of the browser', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'vantrel-profile-'));
    try {
      // The kept easy run scores 3 on easy: a new best over a fresh store.
      let context = await launchProfile(profile);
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

      context = await launchProfile(profile);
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
