// The page as a phone, a pad or a player offline has it, in Debian's
// Chromium (run beside browser.test.mjs by tests/web/run.sh):
// - a phone-sized touch page changes every setting and plays a run by
//   touch alone, and so does a session with nothing but a game controller
//   (the Gamepad API simulated); the run each keeps is a new best whose
//   trace, made by the desktop's replay tool (VANTREL_REPLAY), shows the
//   settings and the run;
// - the page's buttons are no press, and Enter on a focused one is that
//   button's, not the game's;
// - after one visit, the page loads and plays with its server gone;
// - from 320 to 3840 pixels wide, with a best run kept on every
//   difficulty, nothing leaves the screen or overlaps, and the controls
//   are a thumb's size.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  fastDisplay, launchBrowser, padOnThePage, playScript, scriptSegments, startServer, traces,
  waitForState, watch,
} from './harness.mjs';

let server, address, browser, work;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'vantrel-phone-test-'));
  ({ server, address } = await startServer());
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
});

// A phone held upright: 390 x 844, touch; one device pixel a CSS pixel,
// so that software WebGL keeps up.
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true };

function noErrors(seen) {
  assert.deepEqual(seen.errors, [], 'the console stays free of errors');
}

// Every setting changed, each key a quarter of a second after the last:
// the effects to 75 %, the music to 50 %, the difficulty to hard and back
// to easy; then back to the menu and the kept easy run's flight, which
// scores 3 on easy.
const everySetting = [
  [1, ['return']], [15, []], [1, ['down']], [15, []], [1, ['left']], [15, []], [1, ['down']],
  [15, []], [1, ['left']], [15, []], [1, ['left']], [15, []], [1, ['up']], [15, []], [1, ['up']],
  [15, []], [1, ['right']], [15, []], [1, ['left']], [15, []], [1, ['left']], [15, []],
  [1, ['backspace']], [15, []],
];
const easyFlight = scriptSegments(join(traces, 'easy-run.txt'));
const flightStart = easyFlight.findIndex(([, keys]) => keys.includes('space'));
const settingsThenRun = [...everySetting, ...easyFlight.slice(flightStart)];

describe('every screen without a keyboard', () => {
  const ways = [
    ['by touch alone, on a phone', phone, 'touch'],
    ['by a game controller alone', { viewport: { width: 960, height: 450 }, deviceScaleFactor: 0.4 }, 'pad'],
  ];
  for (const [what, options, by] of ways) {
    test(`${what}: every setting changed and a run played, as its trace shows`, async () => {
      const context = await browser.newContext(options);
      await context.addInitScript(fastDisplay);
      await context.addInitScript(padOnThePage);
      const page = await context.newPage();
      const seen = watch(page);
      // Any key the keyboard gives would be a fault here.
      await page.addInitScript(() => {
        window.keysSeen = 0;
        window.addEventListener('keydown', () => window.keysSeen++, true);
      });
      await page.goto(`${address}index.html`);
      await waitForState(page, (s) => s.phase === 'menu' && s.keptRuns && s.musicGain >= 0);
      await playScript(page, settingsThenRun, by);
      const state = await waitForState(page, (s) => s.keptRuns[0] !== '' && s.scoresStored);
      assert.deepEqual(state.bestScoreLines, ['3', '0', '0']);
      assert.deepEqual([state.sfxGain, state.musicGain], [0.75, 0.5]);
      assert.equal(await page.evaluate(() => window.keysSeen), 0);
      noErrors(seen);

      // The kept run starts from the settings as the player left them.
      const bytes = await page.evaluate(() => [...FS.readFile('/scores/best-run-easy.vrec')]);
      await context.close();
      if (!process.env.VANTREL_REPLAY) return;
      const file = join(work, `${by}.vrec`);
      writeFileSync(file, Buffer.from(bytes));
      const run = spawnSync(process.env.VANTREL_REPLAY, [file], { encoding: 'utf8', maxBuffer: 1 << 28 });
      assert.equal(run.status, 0, run.stderr);
      const lines = run.stdout.split('\n').filter((l) => l).map((l) => JSON.parse(l));
      const settings = (l) => [l.difficulty, l.sfxLevel, l.musicLevel, l.selectedRow];
      assert.deepEqual(settings(lines[0]), [0, 3, 2, 0]);
      assert.deepEqual(settings(lines.at(-1)), [0, 3, 2, 0]);
      assert.deepEqual([lines.at(-1).phase, lines.at(-1).score, lines.at(-1).bestScores], ['menu', 3, [3, 0, 0]]);
    });
  }

  test('the page\'s buttons are no press, and Enter on a focused one works it, not the game', async () => {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10);
    // Each arrow tapped on the menu: nothing happens, no run starts.
    for (const name of ['Up', 'Down', 'Left', 'Right', 'Back']) await page.getByRole('button', { name, exact: true }).tap();
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.vantrel.phase), 'menu');
    // The Settings button by touch, then Back by keyboard focus and Enter.
    await page.getByRole('button', { name: 'Settings' }).tap();
    await waitForState(page, (s) => s.phase === 'settings', null, 10000);
    await page.getByRole('button', { name: 'Back' }).focus();
    await page.keyboard.press('Enter', { delay: 50 });
    await waitForState(page, (s) => s.phase === 'menu', null, 10000);
    // Enter on the focused full-screen button: full screen, not the settings.
    await page.getByRole('button', { name: 'Full screen' }).focus();
    await page.keyboard.press('Enter', { delay: 50 });
    await page.waitForFunction(() => document.fullscreenElement);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.vantrel.phase), 'menu');
    await page.evaluate(() => document.exitFullscreen());
    // A tap anywhere else on the page is still the press.
    await page.touchscreen.tap(200, 700);
    await waitForState(page, (s) => s.phase === 'run', null, 10000);
    noErrors(seen);
    await context.close();
  });
});

describe('offline', () => {
  test('after one visit the page loads and plays with its server gone', async (t) => {
    // A server of its own, to be shut.
    const own = await startServer();
    t.after(() => own.server.close());
    const context = await browser.newContext({ viewport: { width: 960, height: 450 }, deviceScaleFactor: 0.4 });
    t.after(() => context.close());
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${own.address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu');
    // The worker keeps the files and takes the page over.
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
    own.server.close();
    own.server.closeAllConnections();
    await page.reload();
    let state = await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 10 && s.musicGain >= 0);
    assert.equal(state.mode, 'play');
    // The music too came from what was kept.
    assert.ok(await page.evaluate(() => FS.stat('/data/background.ogg').size > 100000));
    await page.mouse.click(300, 200, { delay: 50 });
    state = await waitForState(page, (s) => s.phase === 'run', null, 10000);
    noErrors(seen);
    // Truly without a server: a file it never kept cannot be had.
    assert.equal(await page.evaluate(() => fetch('no-such-file').then(() => 'fetched', () => 'failed')), 'failed');
  });
});

describe('the page\'s shape', () => {
  test('from 320 to 3840 pixels wide, with three kept runs, nothing leaves the screen or overlaps', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 0.5, hasTouch: true });
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${address}index.html`);
    await waitForState(page, (s) => s.phase === 'menu' && s.keptRuns && s.scoresStored);
    // A best run kept on each difficulty, as the store keeps them.
    await page.evaluate(() => new Promise((done) => {
      for (const d of ['easy', 'medium', 'hard']) FS.writeFile(`/scores/best-run-${d}.vrec`, new Uint8Array(64));
      FS.syncfs(false, done);
    }));
    await page.reload();
    await waitForState(page, (s) => s.phase === 'menu' && s.keptRuns && s.keptRuns.every((p) => p !== ''));
    const sizes = [[320, 568], [390, 844], [844, 390], [768, 1024], [1024, 768], [1920, 1080], [3840, 2160], [3840, 1200]];
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const problems = await page.evaluate(() => {
        const found = [];
        const name = (e) => e.id || e.getAttribute('aria-label') || e.getAttribute('class') || e.tagName;
        const inside = (r) => r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
        const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
        const shown = [...document.querySelectorAll('#page *')]
          .filter((e) => !(e instanceof SVGElement) && e.checkVisibility() && e.getClientRects().length);
        for (const e of shown) if (!inside(e.getBoundingClientRect())) found.push(`${name(e)} leaves the screen`);
        const side = document.getElementById('side');
        if (side.scrollHeight > side.clientHeight + 1 || side.scrollWidth > side.clientWidth + 1)
          found.push(`the side's contents (${side.scrollWidth} x ${side.scrollHeight}) overflow it (${side.clientWidth} x ${side.clientHeight})`);
        const root = document.documentElement;
        if (root.scrollWidth > innerWidth || root.scrollHeight > innerHeight) found.push('the page scrolls');
        if (overlap(document.getElementById('view').getBoundingClientRect(), side.getBoundingClientRect())) found.push('the side overlaps the view');
        // The side's blocks, and every button, apart from one another.
        const apart = [...side.children, ...side.querySelectorAll('button')].filter((e) => shown.includes(e));
        for (let i = 0; i < apart.length; i++)
          for (let j = i + 1; j < apart.length; j++)
            if (!apart[i].contains(apart[j]) && !apart[j].contains(apart[i]) &&
                overlap(apart[i].getBoundingClientRect(), apart[j].getBoundingClientRect()))
              found.push(`${name(apart[i])} overlaps ${name(apart[j])}`);
        for (const b of document.querySelectorAll('#controls button')) {
          const r = b.getBoundingClientRect();
          if (r.width < 48 || r.height < 48) found.push(`${name(b)} is ${r.width} x ${r.height}`);
        }
        return found;
      });
      assert.deepEqual(problems, [], `at ${width} x ${height}`);
      // Upright, the view is on top and the controls under it, with the
      // hint to turn; on its side, the picture is as high as the screen
      // allows beside the controls (the whole height on a phone), or on a
      // screen not much wider than high, higher still with them under it.
      const shape = await page.evaluate(() => {
        const view = document.getElementById('view').getBoundingClientRect();
        const controls = document.getElementById('controls').getBoundingClientRect();
        return { view, controls, turn: document.getElementById('turn').checkVisibility() };
      });
      if (height > width) {
        assert.ok(shape.controls.top >= shape.view.bottom, `controls under the view at ${width} x ${height}`);
        assert.equal(shape.turn, true);
      } else {
        assert.equal(shape.turn, false);
        const pictureHeight = Math.min(shape.view.height, shape.view.width * 9 / 16);
        const beside = Math.min(height, (width - 160) * 9 / 16);
        assert.ok(pictureHeight >= beside * 0.99, `the picture ${pictureHeight} high at ${width} x ${height}`);
      }
    }
    noErrors(seen);
    await context.close();
  });
});
