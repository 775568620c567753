// The page's pictures in one file, so that they come in one answer and each
// can be decoded as soon as its own bytes are in (shell.html reads it as it
// streams): a little-endian 32-bit length, that many bytes of JSON naming
// the pictures and their sizes in order ([["B0.webp", 23880], ...]), then
// the pictures' bytes in that order.
//
//   node pack_pictures.mjs OUT FILE...
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [out, ...files] = process.argv.slice(2);
if (!out || !files.length) {
  console.error('usage: node pack_pictures.mjs OUT FILE...');
  process.exit(2);
}
const bodies = files.map((file) => readFileSync(file));
const header = Buffer.from(JSON.stringify(files.map((file, i) => [basename(file), bodies[i].length])));
const length = Buffer.alloc(4);
length.writeUInt32LE(header.length);
writeFileSync(out, Buffer.concat([length, header, ...bodies]));
