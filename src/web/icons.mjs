// The page's icons for a phone's home screen and the web app manifest, made
// from the package's own 256-pixel icon (dist/icons, itself the window
// icon's 32 x 32 badge scaled by whole pixels): the badge is read back and
// scaled again by whole pixels, never blurred.
//
//   node src/web/icons.mjs ICON256.png OUT_FOLDER
//
// Writes icon-192.png and icon-512.png (the badge on a clear square) and
// icon-maskable-512.png (on black, inside the middle the launchers never
// crop, for launchers that cut icons to their own shape).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An 8-bit RGBA, non-interlaced PNG, as the package's icons are; anything
// else is refused rather than misread.
function readPng(file) {
  const bytes = readFileSync(file);
  const chunks = [];
  let width = 0, height = 0;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 6 || data[12] !== 0) throw new Error(`${file}: not 8-bit RGBA, non-interlaced`);
    }
    if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${file}: unknown filter ${filter}`);
      pixels[y * stride + x] = v & 0xff;
    }
  }
  return { width, height, pixels };
}

function writePng(file, size, pixels) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  writeFileSync(file, Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
  ]));
}

// The badge, `scale` pixels a badge pixel, centred on a square of `size`
// filled with `backdrop` (RGBA) where the badge is clear.
function icon(badge, size, scale, backdrop) {
  const out = Buffer.alloc(size * size * 4);
  for (let i = 0; i < size * size; i++) out.set(backdrop, i * 4);
  const pad = (size - badge.side * scale) >> 1;
  for (let y = 0; y < badge.side * scale; y++) {
    for (let x = 0; x < badge.side * scale; x++) {
      const from = ((y / scale | 0) * badge.side + (x / scale | 0)) * 4;
      const to = ((pad + y) * size + pad + x) * 4;
      const alpha = badge.pixels[from + 3] / 255;
      for (let c = 0; c < 3; c++) out[to + c] = Math.round(badge.pixels[from + c] * alpha + out[to + c] * (1 - alpha));
      out[to + 3] = Math.max(out[to + 3], badge.pixels[from + 3]);
    }
  }
  return out;
}

const [source, folder] = process.argv.slice(2);
if (!source || !folder) {
  console.error('usage: node icons.mjs ICON256.png OUT_FOLDER');
  process.exit(2);
}
const big = readPng(source);
if (big.width !== 256 || big.height !== 256) throw new Error(`${source}: not 256 x 256`);
// The 256-pixel icon is the 32-pixel badge at 8 pixels a pixel: one sample
// from the middle of each block gives the badge back.
const badge = { side: 32, pixels: Buffer.alloc(32 * 32 * 4) };
for (let y = 0; y < 32; y++)
  for (let x = 0; x < 32; x++) big.pixels.copy(badge.pixels, (y * 32 + x) * 4, ((y * 8 + 4) * 256 + x * 8 + 4) * 4, ((y * 8 + 4) * 256 + x * 8 + 5) * 4);
const clear = [0, 0, 0, 0];
writePng(join(folder, 'icon-192.png'), 192, icon(badge, 192, 6, clear));
writePng(join(folder, 'icon-512.png'), 512, icon(badge, 512, 16, clear));
// A launcher's mask keeps at least the middle circle of 80 % of the side:
// 9 pixels a badge pixel (288) keeps the whole badge inside it.
writePng(join(folder, 'icon-maskable-512.png'), 512, icon(badge, 512, 9, [0, 0, 0, 255]));
