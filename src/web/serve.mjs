// A static server for the page's folder, on the loopback address only:
// what `scripts/web.sh --serve` runs, and what the browser tests and the
// benchmark serve the page with. Files go out gzipped to a browser that
// accepts it, as any static host would send them, with the types browsers
// need (WebAssembly compiles while it downloads only as application/wasm).
//
//   node src/web/serve.mjs FOLDER [PORT]      (PORT 0: any free port)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
};

// Each file compressed once, as a static host keeps it compressed, until it
// changes.
const compressed = new Map();
async function gzipped(file, body) {
  const changed = (await stat(file)).mtimeMs;
  const kept = compressed.get(file);
  if (kept && kept.changed === changed) return kept.body;
  const fresh = gzipSync(body, { level: 9 });
  compressed.set(file, { changed, body: fresh });
  return fresh;
}

// The file a path names in the first of `roots` that has it.
async function find(roots, path) {
  for (const root of roots) {
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) continue;
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      return { file, body: await readFile(file) };
    } catch {
      // not in this one
    }
  }
  throw new Error('not found');
}

// Serves `folder` on 127.0.0.1 (a file it lacks is looked for in each of
// `more` in turn: the tests add their scripts and pictures beside the page);
// resolves to the server and its address.
export function serve(folder, port = 0, more = []) {
  const roots = [folder, ...more].map((dir) => resolve(dir));
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      const found = await find(roots, path);
      const file = found.file;
      let body = found.body;
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      };
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        body = await gzipped(file, body);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      done({ server, address: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { address } = await serve(folder, Number(port ?? 8080));
  console.log(address);
}
