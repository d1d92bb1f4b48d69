// First-frame benchmark of the web build beside a minimal three.js page, in one headless Chromium.
//
//   node bench/web/first_frame.mjs [SITE_DIR] [RUNS]   (default build/web/site, 5 runs)
//
// Bundles lit_box.js with esbuild (three.js is here only for this comparison: it is never shipped),
// serves both sites on free ports of 127.0.0.1 and loads each page RUNS times, turn about, each in a
// fresh browser context (a cold cache) of the same phone-sized viewport. A page's figure is its own
// performance.now() when its first frame was drawn: milliseconds from navigation. A page's payload
// is what it asked for before that frame (not every file its folder holds), each file as gzip -9,
// as a server that compresses would send it. Then both again over a slow phone link (Chromium's
// network throttling: 1.6 Mbit/s down, 150 ms latency), served as the game's own server sends them
// (web/serve.mjs: the brotli copies). Prints one JSON line: the medians, their ratio, each page's
// payload, the game's files by name and the slow link's medians.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { serve as serveCompressed } from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.resolve(process.argv[2] ?? path.join(root, 'build/web/site'));
const runs = Number(process.argv[3] ?? 5);
const chromiumPath = '/usr/bin/chromium';

if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`first_frame: no site in ${site}; run scripts/build-web first`);
  process.exit(1);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'three'))) {
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: 'inherit' });
}
const { chromium } = await import('playwright-core');
const esbuild = await import('esbuild');

const reference = fs.mkdtempSync(path.join(os.tmpdir(), 'rd-three-'));
await esbuild.build({ entryPoints: [path.join(here, 'lit_box.js')], bundle: true, minify: true, format: 'iife',
                      outfile: path.join(reference, 'lit_box.bundle.js'), logLevel: 'error' });
fs.copyFileSync(path.join(here, 'lit_box.html'), path.join(reference, 'index.html'));
// The compressed copies web/serve.mjs sends, as web/finish-site.mjs writes them for the game.
for (const name of ['index.html', 'lit_box.bundle.js']) {
  const data = fs.readFileSync(path.join(reference, name));
  fs.writeFileSync(path.join(reference, name + '.gz'), zlib.gzipSync(data, { level: 9 }));
  fs.writeFileSync(path.join(reference, name + '.br'), zlib.brotliCompressSync(data));
}
const slowRuns = Math.max(1, Math.ceil(runs / 2));
const slowLink = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 };

// The gzip -9 bytes of each file a page fetched from dir (by its URL path; "/" is index.html).
function payload(dir, urls) {
  const files = {};
  for (const u of urls) {
    const name = decodeURIComponent(new URL(u).pathname).replace(/^\//, '') || 'index.html';
    const file = path.resolve(dir, name);
    if (file.startsWith(dir + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile())
      files[name] = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  return { total: Object.values(files).reduce((a, b) => a + b, 0), files };
}

function serve(dir) {
  const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.on('exit', code => reject(new Error(`the web server exited (${code})`)));
    server.stdout.on('data', chunk => {
      const m = /port (\d+)/.exec(String(chunk));
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
  });
}

const median = xs => { const s = [...xs].sort((a, b) => a - b); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };

const game = await serve(site);
const three = await serve(reference);
const servers = [game.server, three.server];
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { servers.forEach(s => s.kill()); process.exit(1); });
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
const pages = [
  { name: 'game', url: game.url, dir: site, ready: () => window.ringduel?.firstFrameMs ?? null, times: [], fetched: new Set() },
  { name: 'three', url: three.url, dir: reference, ready: () => window.firstFrameMs ?? null, times: [], fetched: new Set() },
];
const compressed = await Promise.all([site, reference].map(dir => serveCompressed(dir, { port: 0 })));
const slowPages = compressed.map((server, k) => ({ ...pages[k], url: `http://127.0.0.1:${server.address().port}/`, times: [], fetched: new Set() }));
let payloads = [];
// Loads each page `count` times, turn about, each in a fresh context (a cold cache); the link
// throttled to `link` where given.
async function firstFrames(series, count, link) {
  for (let i = 0; i < count; ++i) {
    for (const p of i % 2 ? [...series].reverse() : series) {
      const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 });
      const page = await context.newPage();
      if (link) await (await context.newCDPSession(page)).send('Network.emulateNetworkConditions', link);
      const fetched = [];
      page.on('requestfinished', r => fetched.push({ url: r.url(), start: r.timing().startTime }));
      await page.goto(p.url);
      const handle = await page.waitForFunction(p.ready, null, { timeout: 60_000, polling: 'raf' });
      const firstFrameMs = await handle.jsonValue();
      p.times.push(firstFrameMs);
      // Only what was asked for before the frame: a page may fetch more once it is on screen.
      const frameAt = (await page.evaluate(() => performance.timeOrigin)) + firstFrameMs;
      fetched.filter(f => f.start <= frameAt).forEach(f => p.fetched.add(f.url));
      await context.close();
    }
  }
}
try {
  await firstFrames(pages, runs, null);
  payloads = pages.map(p => payload(p.dir, p.fetched));
  await firstFrames(slowPages, slowRuns, slowLink);
} finally {
  await browser.close();
  servers.forEach(s => s.kill());
  compressed.forEach(s => s.close());
  fs.rmSync(reference, { recursive: true, force: true });
}
const [g, t] = pages.map(p => median(p.times));
const [gs, ts] = slowPages.map(p => median(p.times));
const [gamePayload, threePayload] = payloads;
console.log(JSON.stringify({ runs, game_first_frame_ms: Math.round(g), three_first_frame_ms: Math.round(t),
                             ratio: Number((g / t).toFixed(2)), game_gzip: gamePayload.total,
                             three_gzip: threePayload.total, game_files: gamePayload.files,
                             slow_link_runs: slowRuns, slow_link_game_ms: Math.round(gs),
                             slow_link_three_ms: Math.round(ts), slow_link_ratio: Number((gs / ts).toFixed(2)) }));
