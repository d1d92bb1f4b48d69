// Splits the linked wasm in two (the ringduel_site target runs it): ringduel.wasm holds the functions
// the page calls up to its first frame, ringduel.deferred.wasm the rest, which the page fetches once
// that frame is on screen while the game waits on it (web/index.html, app/web.cpp). Which functions
// run is measured, not guessed: the link (-sSPLIT_MODULE) writes an instrumented ringduel.wasm
// beside the plain ringduel.wasm.orig; this script loads the page with the instrumented one in the
// system's headless Chromium, reads the list of functions it called, and hands it to binaryen's
// wasm-split. A function left out of the list still works where it is first called late; the page
// then fetches the rest at once (a pause, never a failure).
//
//   node web/split-wasm.mjs LINK_DIR SITE_DIR
//
// LINK_DIR holds the link's ringduel.js, ringduel.wasm and ringduel.wasm.orig; SITE_DIR the page's
// index.html and the content package. Writes SITE_DIR/ringduel.wasm and ringduel.deferred.wasm.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [linkDir, site] = process.argv.slice(2);
if (!linkDir || !site) {
  console.error('usage: node web/split-wasm.mjs LINK_DIR SITE_DIR');
  process.exit(2);
}
const chromiumPath = '/usr/bin/chromium';
const timeoutMs = 60_000;

if (!fs.existsSync(chromiumPath)) {
  console.error(`split-wasm: no ${chromiumPath}; run scripts/install-deps --web`);
  process.exit(1);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: 'inherit' });
}
const { chromium } = await import('playwright-core');

// The page as it ships, but with the instrumented code.
const stage = path.join(linkDir, 'split-profile');
fs.rmSync(stage, { recursive: true, force: true });
fs.mkdirSync(stage);
for (const name of ['index.html', 'ringduel-data.js', 'ringduel.data'])
  fs.copyFileSync(path.join(site, name), path.join(stage, name));
for (const name of ['ringduel.js', 'ringduel.wasm']) fs.copyFileSync(path.join(linkDir, name), path.join(stage, name));

const server = await serve(stage, { port: 0 });
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
let profile;
try {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { timeout: timeoutMs });
  await page.waitForFunction(() => {
    if (window.ringduel?.failed) throw new Error(window.ringduel.failed);
    return window.ringduel?.firstFrameMs ?? null;
  }, null, { timeout: timeoutMs, polling: 'raf' });
  // The instrumented module writes one entry per function it has called into the given memory.
  profile = Buffer.from(await page.evaluate(() => {
    const memory = Object.values(Module.asm).find(v => v instanceof WebAssembly.Memory);
    const size = 1 << 20;
    const at = Module._malloc(size);
    const written = Module.asm.__write_profile(at, size);
    if (written > size) throw new Error(`the profile needs ${written} bytes`);
    return Array.from(new Uint8Array(memory.buffer, at, written));
  }));
  await context.close();
} finally {
  await browser.close();
  server.close();
}

const profileFile = path.join(stage, 'profile.data');
fs.writeFileSync(profileFile, profile);
execFileSync('wasm-split', [path.join(linkDir, 'ringduel.wasm.orig'), '--profile', profileFile, '--all-features',
                            '-o1', path.join(site, 'ringduel.wasm'), '-o2', path.join(site, 'ringduel.deferred.wasm')],
             { stdio: 'inherit' });
