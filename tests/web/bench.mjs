// The web build's figures (scripts/web-bench.sh), printed against their
// goals; nothing here is a test. Each load is a fresh browser context, so
// nothing comes from a cache.
//
//   transfer size   every response of a load of the page, as served
//                   (compressed as src/web/serve.mjs does; bodies and headers)
//   menu time       navigation to the first animation frame after the
//                   menu's first picture was drawn (the picture is on the
//                   screen by then), the median of several loads, against
//                   the same for the one-picture floor page, on loopback
//                   and on two emulated networks
//   Lighthouse      its scores, mobile and desktop (lighthouse.mjs), the
//                   median of several runs
//   steps/s         the game's steps per second of display time on a
//                   simulated display of 60, 120 and 144 Hz (its refreshes
//                   wander by up to half a millisecond), over 20 s of the
//                   menu; the most pictures one refresh ever showed; the
//                   pictures in the first refresh after a 3 s stall
//
// VANTREL_BENCH_PARTS picks some of them (a list of size, menu, steps and
// lighthouse; all by default), for timing one change quickly.
import { launchBrowser, startServer, waitForState } from './harness.mjs';

const loads = Number(process.env.VANTREL_BENCH_LOADS || 7);
const parts = (process.env.VANTREL_BENCH_PARTS || 'size,menu,steps,lighthouse').split(',');
const wanted = (part) => parts.includes(part);
const { server, address } = await startServer([process.env.VANTREL_FLOOR_DIR].filter(Boolean));
const browser = await launchBrowser();
const rows = [];
const row = (figure, measured, goal, met) => rows.push({ figure, measured, goal, met: met ? 'yes' : 'NO' });

async function fresh(init, arg) {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1108 } });
  if (init) await context.addInitScript(init, arg);
  return { context, page: await context.newPage() };
}

// Transfer size.
if (wanted('size')) {
  const { context, page } = await fresh();
  const sizes = [];
  page.on('requestfinished', async (request) => {
    const s = await request.sizes();
    sizes.push([new URL(request.url()).pathname, s.responseBodySize + s.responseHeadersSize]);
  });
  await page.goto(`${address}index.html`);
  await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 30);
  const total = sizes.reduce((sum, [, n]) => sum + n, 0);
  for (const [path, n] of sizes) console.log(`  ${path.padEnd(16)} ${(n / 1024).toFixed(1).padStart(8)} KiB`);
  row('transfer size as served', `${(total / 1e6).toFixed(3)} MB (${total} bytes)`, '<= 2.5 MB', total <= 2.5e6);
  await context.close();
}

// Time to the menu's first picture, against the floor: a page built with
// the same Emscripten that shows one backdrop-sized picture and nothing
// else (tests/web/floor), loaded in turns with the game's page, on
// loopback and on two networks of Chromium's emulation.
const networks = [
  ['loopback', null],
  ['10 Mbit/s, 40 ms round trip', { latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 }],
  ['1.6 Mbit/s, 150 ms round trip', { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 }],
];
const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];
async function timedLoad(network, path, done) {
  const { context, page } = await fresh();
  if (network) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
  }
  await page.goto(`${address}${path}`);
  await page.waitForFunction(done, null, { timeout: 120000, polling: 10 });
  const ms = await page.evaluate(done);
  await context.close();
  return ms;
}
for (const [name, network] of wanted('menu') ? networks : []) {
  const game = [], floor = [];
  for (let i = 0; i < loads; i++) {
    game.push(await timedLoad(network, 'index.html', () => window.vantrel && window.vantrel.menuShownMs));
    floor.push(await timedLoad(network, 'floor.html', () => window.floorShownMs));
  }
  const g = median(game), f = median(floor);
  console.log(`  ${name}: the menu on the screen (ms) ${game.map((t) => t.toFixed(0)).join(' ')}; the floor ${floor.map((t) => t.toFixed(0)).join(' ')}`);
  row(`navigation to the menu's first picture, ${name}`,
    `${(g / 1000).toFixed(3)} s against the floor's ${(f / 1000).toFixed(3)} s: ${(g / f).toFixed(2)}x (medians of ${loads})`,
    '<= 1.5x the floor', g <= 1.5 * f);
}

// A display of `hz` simulated in the page: requestAnimationFrame answered
// on a clock of its own, as fast as the page can take it.
function simulatedDisplay(hz) {
  const period = 1000 / hz;
  let queue = [];
  let seed = 12345;
  const wander = () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647 - 0.5;
  };
  const display = window.display = {
    now: 0, refreshes: 0, mostPerRefresh: 0, stallUntil: 0, afterStall: null, steps: 0, lastStepAt: 0,
  };
  window.requestAnimationFrame = (callback) => queue.push(callback);
  window.cancelAnimationFrame = () => {};
  const pictures = () => (window.vantrel ? window.vantrel.pictures : 0);
  const refresh = () => {
    display.now += period;
    if (display.now >= display.stallUntil) {
      const before = pictures();
      const callbacks = queue;
      queue = [];
      for (const callback of callbacks) callback(display.now + wander());
      const shown = pictures() - before;
      display.refreshes++;
      if (shown > 0) {
        display.steps += shown;
        display.lastStepAt = display.now;
      }
      if (window.vantrel && window.vantrel.phase === 'menu')
        display.mostPerRefresh = Math.max(display.mostPerRefresh, shown);
      if (display.afterStall === -1) display.afterStall = shown;
    }
    setTimeout(refresh, 0);
  };
  setTimeout(refresh, 0);
}

for (const hz of wanted('steps') ? [60, 120, 144] : []) {
  const { context, page } = await fresh(simulatedDisplay, hz);
  await page.goto(`${address}index.html`);
  await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 60);
  // From one step to another about 20 s of display time later: the steps
  // between, over the display time between them.
  const start = await page.evaluate(() => [window.display.lastStepAt, window.display.steps]);
  await page.waitForFunction((t) => window.display.lastStepAt >= t, start[0] + 20000, { timeout: 600000, polling: 50 });
  const end = await page.evaluate(() => [window.display.lastStepAt, window.display.steps, window.display.mostPerRefresh]);
  const rate = ((end[1] - start[1]) * 1000) / (end[0] - start[0]);
  // A stall: no refresh for 3 s of display time (a hidden tab), then on.
  await page.evaluate(() => {
    window.display.stallUntil = window.display.now + 3000;
    window.display.afterStall = -1;
  });
  await page.waitForFunction(() => window.display.afterStall !== -1 && window.display.afterStall !== null, null, { timeout: 600000 });
  const afterStall = await page.evaluate(() => window.display.afterStall);
  row(`steps per second, ${hz} Hz display`, `${rate.toFixed(2)} (most in one refresh: ${end[2]}; after a 3 s stall: ${afterStall})`,
    '60.0', Math.abs(rate - 60) < 0.05 && end[2] <= 1 && afterStall <= 1);
  await context.close();
}

// The headless browser's own display, on the real clock, for reference.
if (wanted('steps')) {
  const { context, page } = await fresh();
  await page.goto(`${address}index.html`);
  await waitForState(page, (s) => s.phase === 'menu' && s.pictures > 60);
  const start = await page.evaluate(() => [performance.now(), window.vantrel.pictures]);
  await page.waitForTimeout(10000);
  const end = await page.evaluate(() => [performance.now(), window.vantrel.pictures]);
  const rate = ((end[1] - start[1]) * 1000) / (end[0] - start[0]);
  console.log(`  headless Chromium's own display, real clock, 10 s of the menu: ${rate.toFixed(2)} steps per second`);
  await context.close();
}

// Lighthouse, mobile and desktop, on the page as served here: its scores
// move from run to run (the more so on a loaded machine), so each profile
// is run several times (VANTREL_LIGHTHOUSE_RUNS, 3 by default) and the
// median run, by performance, is the figure; every run's are printed.
const { lighthouse } = await import('./lighthouse.mjs');
const lighthouseRuns = Number(process.env.VANTREL_LIGHTHOUSE_RUNS || 3);
const profiles = [['mobile', [90, 100, 100, 100]], ['desktop', [95, 100, 100, 100]]];
for (const [profile, goals] of wanted('lighthouse') ? profiles : []) {
  const names = ['performance', 'accessibility', 'best-practices', 'seo'];
  const runs = [];
  for (let i = 0; i < lighthouseRuns; ++i) {
    try {
      runs.push(await lighthouse(`${address}index.html`, profile));
    } catch (error) {
      console.log(`  ${error.message}`);
    }
  }
  if (!runs.length) {
    row(`Lighthouse ${profile}`, 'not measured: Lighthouse failed (above)', names.map((n, i) => `${n} >= ${goals[i]}`).join(', '), false);
    continue;
  }
  for (const run of runs)
    console.log(`  Lighthouse ${profile}: ${names.map((n) => `${n} ${run[n]}`).join(', ')}; below full marks: ${run.failing.join('; ') || 'none'}`);
  const scores = [...runs].sort((a, b) => a.performance - b.performance)[Math.floor((runs.length - 1) / 2)];
  names.forEach((category, i) => {
    const score = scores[category];
    const seen = runs.map((run) => run[category]);
    const spread = Math.min(...seen) === Math.max(...seen) ? '' : ` (${Math.min(...seen)} to ${Math.max(...seen)})`;
    row(`Lighthouse ${profile}: ${category}`, `${score}${spread}`, `>= ${goals[i]}`, score >= goals[i]);
  });
}

await browser.close();
server.close();
console.log('');
console.log('| figure | measured | goal | met |');
console.log('|---|---|---|---|');
for (const r of rows) console.log(`| ${r.figure} | ${r.measured} | ${r.goal} | ${r.met} |`);
