// The page's static server (src/web/serve.mjs): what it sends for each
// Accept-Encoding a browser may give, its validators, and the folder it
// keeps to.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { request } from 'node:http';
import { serve } from '../../src/web/serve.mjs';

const folder = mkdtempSync(join(tmpdir(), 'vantrel-serve-'));
mkdirSync(join(folder, 'site'));
const code = Buffer.from('var game = 1;\n'.repeat(400));
writeFileSync(join(folder, 'site', 'index.js'), code);
const picture = Buffer.from('\x89PNG not really a picture, but named as one'.repeat(50));
writeFileSync(join(folder, 'site', 'B0.png'), picture);
writeFileSync(join(folder, 'secret.txt'), 'outside the folder');

function get(address, path, headers = {}) {
  return new Promise((done, failed) => {
    const url = new URL(path, address);
    // A raw request: a path with "..", as a browser would not send it.
    request({ host: url.hostname, port: url.port, path, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', failed).end();
  });
}

const decoded = {
  br: brotliDecompressSync,
  gzip: gunzipSync,
  undefined: (body) => body,
};

test('the server', async (t) => {
  const { server, address } = await serve(join(folder, 'site'), 0);
  t.after(() => server.close());

  await t.test('sends each browser the best encoding it takes, and the file\'s own bytes in it', async () => {
    const cases = [
      ['gzip, deflate, br, zstd', 'br'],
      ['gzip, deflate', 'gzip'],
      ['br;q=0, gzip', 'gzip'],
      ['BR', 'br'],
      ['', undefined],
      ['identity', undefined],
      ['gzip;q=0', undefined],
    ];
    const tags = new Map();
    for (const [accepted, expected] of cases) {
      const got = await get(address, '/index.js', { 'Accept-Encoding': accepted });
      assert.equal(got.status, 200, accepted);
      assert.equal(got.headers['content-encoding'], expected, accepted);
      assert.equal(got.headers['vary'], 'Accept-Encoding');
      assert.deepEqual(decoded[expected](got.body), code, accepted);
      const seen = tags.get(got.headers.etag);
      assert.ok(seen === undefined || seen === expected, `one tag for two encodings: ${got.headers.etag}`);
      tags.set(got.headers.etag, expected);
    }
    assert.equal(tags.size, 3);
  });

  await t.test('answers a tag it gave with 304 and no bytes, for that encoding only', async () => {
    const first = await get(address, '/index.js', { 'Accept-Encoding': 'br' });
    const again = await get(address, '/index.js', { 'Accept-Encoding': 'br', 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const otherEncoding = await get(address, '/index.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': first.headers.etag });
    assert.equal(otherEncoding.status, 200);
    assert.equal(otherEncoding.headers['content-encoding'], 'gzip');
  });

  await t.test('sends a picture as it is', async () => {
    const got = await get(address, '/B0.png', { 'Accept-Encoding': 'br, gzip' });
    assert.equal(got.headers['content-encoding'], undefined);
    assert.equal(got.headers['content-type'], 'image/png');
    assert.deepEqual(got.body, picture);
  });

  await t.test('keeps to its folder', async () => {
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/nothing.js']) {
      const got = await get(address, path);
      assert.equal(got.status, 404, path);
      assert.ok(!got.body.toString().includes('outside'), path);
    }
  });
});
