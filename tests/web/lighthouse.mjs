// Lighthouse (pinned in lighthouse/package-lock.json) on Debian's Chromium:
// the four categories' scores for a page, on Lighthouse's mobile profile
// (a mid-range phone on a slow 4G network, simulated) or its desktop one.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const cli = join(here, 'lighthouse', 'node_modules', 'lighthouse', 'cli', 'index.js');

export async function lighthouse(url, profile) {
  const dir = mkdtempSync(join(tmpdir(), 'vantrel-lighthouse-'));
  try {
    const out = join(dir, 'report.json');
    const args = [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
      '--only-categories=performance,accessibility,best-practices,seo',
      `--chrome-flags=--headless=new --no-sandbox --disable-gpu --enable-unsafe-swiftshader --user-data-dir=${join(dir, 'profile')}`];
    if (profile === 'desktop') args.push('--preset=desktop');
    const run = spawnSync(process.execPath, args, {
      encoding: 'utf8', env: { ...process.env, CHROME_PATH: process.env.VANTREL_CHROMIUM || '/usr/bin/chromium' },
      timeout: 180000,
    });
    if (run.status !== 0) {
      const said = (run.stderr || '').split('\n').filter((line) => /error/i.test(line)).slice(-3).join('; ');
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
