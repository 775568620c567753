// A static server for the page's folder, on the loopback address only:
// what `scripts/web.sh --serve` runs, and what the browser tests and the
// benchmark serve the page with. Files go out compressed with Brotli to a
// browser that accepts it and with gzip to one that accepts only that, as a
// static host would send them (Brotli's are a sixth smaller for the game's
// code), with the types browsers need (WebAssembly compiles while it
// downloads only as application/wasm).
// Each answer carries a validator (an ETag made from the file's bytes): a
// browser keeps what it was sent and asks again with it, and a file that
// has not changed costs a "304 Not Modified" and no bytes. The page's files
// keep their names from build to build, so they must be asked about on every
// visit (no-cache); the service worker spares even that once it is in.
//
//   node src/web/serve.mjs FOLDER [PORT]      (PORT 0: any free port)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { createHash } from 'node:crypto';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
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
  '.webmanifest': 'application/manifest+json',
  '.ttf': 'font/ttf',
  '.ogg': 'audio/ogg',
};
// Already compressed: another compression would only cost time.
const packed = new Set(['.png', '.ogg']);

// The encodings made of each file, the one a browser likes best first.
const encodings = [
  ['br', 'br', (body) => brotliCompressSync(body, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
  })],
  ['gzip', 'gz', (body) => gzipSync(body, { level: 9 })],
];

// Whether an Accept-Encoding header takes `name` (listed, its q not 0).
function accepts(header, name) {
  return header.split(',').some((part) => {
    const [token, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    return token.trim() === name && (!q || Number(q.slice(2)) > 0);
  });
}

// Each file's validator and compressed bytes, made once, as a static host
// keeps them, until the file changes.
const made = new Map();
async function prepared(file, body) {
  const changed = (await stat(file)).mtimeMs;
  const kept = made.get(file);
  if (kept && kept.changed === changed && kept.size === body.length) return kept;
  const fresh = {
    changed, size: body.length,
    tag: `"${createHash('sha256').update(body).digest('base64url').slice(0, 27)}"`,
    compressed: new Map(packed.has(extname(file)) ? [] : encodings.map(([name, , make]) => [name, make(body)])),
  };
  made.set(file, fresh);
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
      const { tag, compressed } = await prepared(file, body);
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      const accepted = request.headers['accept-encoding'] || '';
      const encoding = compressed.size
        ? encodings.find(([name]) => accepts(accepted, name))
        : undefined;
      // One tag per encoding: each is different bytes.
      headers.ETag = encoding ? `${tag.slice(0, -1)}-${encoding[1]}"` : tag;
      const asked = (request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
      if (asked.includes(headers.ETag) || asked.includes('*')) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      if (encoding) {
        body = compressed.get(encoding[0]);
        headers['Content-Encoding'] = encoding[0];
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
