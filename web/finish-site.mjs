// Finishes the built site (the ringduel_site target runs it): draws the icons, and writes a gzip
// and a brotli copy beside every file that compresses, for web/serve.mjs to send to browsers that
// accept them. Copies newer than their file are kept, so a rebuild redoes only what changed.
// The gzip copies come from zopfli (scripts/install-deps --web): plain gzip to a browser, 5 % smaller
// than zlib's best.
//
//   node web/finish-site.mjs SITE_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { iconPng } from './icon.mjs';

const site = process.argv[2];
if (!site || !fs.existsSync(site)) {
  console.error('usage: node web/finish-site.mjs SITE_DIR');
  process.exit(2);
}

const icons = { 'icon-192.png': [192, false], 'icon-512.png': [512, false], 'icon-maskable-512.png': [512, true] };
const drawing = fs.statSync(new URL('./icon.mjs', import.meta.url)).mtimeMs;
for (const [name, [size, maskable]] of Object.entries(icons)) {
  const file = path.join(site, name);
  if (!fs.existsSync(file) || fs.statSync(file).mtimeMs < drawing) fs.writeFileSync(file, iconPng(size, maskable));
}

const encoding = fs.statSync(new URL(import.meta.url)).mtimeMs;  // a new encoder redoes every copy
const compressible = /\.(html|js|mjs|wasm|data|json|webmanifest|svg|css)$/;
const encoders = {
  '.gz': (data, file) => execFileSync('zopfli', ['-c', file], { maxBuffer: 2 * data.length + 65536 }),
  '.br': data => zlib.brotliCompressSync(data, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }),
};
for (const name of fs.readdirSync(site)) {
  const file = path.join(site, name);
  if (!compressible.test(name) || !fs.statSync(file).isFile()) continue;
  const changed = Math.max(fs.statSync(file).mtimeMs, encoding);
  let data = null;
  for (const [suffix, encode] of Object.entries(encoders)) {
    const copy = file + suffix;
    if (fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= changed) continue;
    data ??= fs.readFileSync(file);
    fs.writeFileSync(copy, encode(data, file));
  }
}
