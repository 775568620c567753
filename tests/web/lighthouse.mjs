// Lighthouse (pinned in lighthouse/package-lock.json) on Debian's Chromium:
// the four categories' scores for a page, on Lighthouse's mobile profile
// (a mid-range phone on a slow 4G network, simulated) or its desktop one.
// Lighthouse runs as a child process waited for without blocking: the page
// it loads is most often served by this very process (the benchmark's
// server), which must go on answering while Lighthouse asks.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const cli = join(here, 'lighthouse', 'node_modules', 'lighthouse', 'cli', 'index.js');

// Headless, software WebGL, nothing that reaches past this machine; no
// sandbox only for root, whom Chromium refuses to run with one.
const flags = [
  '--headless=new', '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
];

export async function lighthouse(url, profile) {
  const dir = mkdtempSync(join(tmpdir(), 'vantrel-lighthouse-'));
  try {
    const out = join(dir, 'report.json');
    const args = [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
      '--only-categories=performance,accessibility,best-practices,seo',
      `--chrome-flags=${[...flags, `--user-data-dir=${join(dir, 'profile')}`].join(' ')}`];
    if (profile === 'desktop') args.push('--preset=desktop');
    const run = await new Promise((done) => {
      const child = spawn(process.execPath, args, {
        env: { ...process.env, CHROME_PATH: process.env.VANTREL_CHROMIUM || '/usr/bin/chromium' },
        stdio: ['ignore', 'ignore', 'pipe'],
      });
      let stderr = '';
      child.stderr.setEncoding('utf8');
      child.stderr.on('data', (text) => { stderr = (stderr + text).slice(-20000); });
      const timer = setTimeout(() => child.kill('SIGKILL'), 300000);
      child.on('error', (error) => { clearTimeout(timer); done({ status: null, error, stderr }); });
      child.on('close', (status, signal) => {
        clearTimeout(timer);
        done({ status, error: signal && `killed by ${signal}`, stderr });
      });
    });
    if (run.status !== 0) {
      const said = run.stderr.split('\n').filter((line) => /error/i.test(line)).slice(-3).join('; ');
      throw new Error(`lighthouse ${profile}: ${said || run.error || `status ${run.status}`}`);
    }
    const report = JSON.parse(readFileSync(out, 'utf8'));
    const scores = { failing: [] };
    for (const [name, category] of Object.entries(report.categories)) {
      scores[name] = Math.round(category.score * 100);
      for (const ref of category.auditRefs) {
        const audit = report.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1)
          scores.failing.push(`${ref.id} ${audit.displayValue ?? audit.score}`);
      }
    }
    return scores;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
