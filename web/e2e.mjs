// Browser end-to-end test of the web build, in the system's headless Chromium.
//
//   node web/e2e.mjs [SITE_DIR]        (default build/web/site; scripts/build-web makes it)
//
// Serves the site on a free port of 127.0.0.1 (web/serve.mjs, as scripts/play --web does), plays it
// through the page's hooks (window.ringduel: events(), pixel(), inspect(), gameSeconds(),
// firstFrameMs) and prints one line per check and the first-frame figure. Saves artifacts/web.png.
// Without /usr/bin/chromium it says so and skips.
//
// Index of this file:
//   [SECTION] Server and checks
//   [SECTION] Page helpers
//   [SECTION] The run
//   [SECTION] Serving
//   [SECTION] First frame and the start panel
//   [SECTION] Phones: safe area, touches, focus, size
//   [SECTION] Robustness: context loss, no WebGL2, damaged store
//   [SECTION] Runner levels
//   [SECTION] Installing and offline
//   [SECTION] Playing whole levels
//   [SECTION] Online duels
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from './serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const site = path.resolve(process.argv[2] ?? path.join(root, 'build/web/site'));
const artifacts = path.join(root, 'artifacts');
const chromiumPath = '/usr/bin/chromium';
const duelTimeoutMs = 180_000;
const runTimeoutMs = 150_000;
// A newcomer's simple visual reaction: the time from an obstacle coming into view to the finger moving.
const newcomerReactionMs = 300;
// A tap on tap-to-play starts the game after the lobby's waiting dots and countdown: up to 5.7 s of
// game time, several times that in real time where software rendering is slow.
const lobbyMs = 60_000;

if (!fs.existsSync(chromiumPath)) {
  console.log(`web e2e: SKIPPED: no ${chromiumPath} (scripts/install-deps --web installs it)`);
  process.exit(0);
}
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`web e2e: no site in ${site}; run scripts/build-web first`);
  process.exit(1);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: 'inherit' });
}
const { chromium } = await import('playwright-core');

// [SECTION] Server and checks
// The same static server that scripts/play --web uses; port 0 lets the system pick a free one.
async function start(dir) {
  const server = await serve(dir, { port: 0 });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}
// The match server of the native build on a free loopback port: {port, stop()}.
function startMatchServer() {
  const program = path.join(root, 'build/release/ringduel-server');
  if (!fs.existsSync(program)) throw new Error(`no ${program}: build the release preset first`);
  const child = spawn(program, ['--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { child.kill(); reject(new Error('ringduel-server did not start')); }, 10_000);
    child.stdout.on('data', chunk => {
      const m = /listening on [^:]+:(\d+)/.exec(String(chunk));
      if (!m) return;
      clearTimeout(timer);
      resolve({ port: Number(m[1]), stop: () => child.kill() });
    });
  });
}
function stop(server) {
  server.closeAllConnections();
  server.close();
}
// Status, headers and length of one answer of the server, asked for with these request headers.
const get = (url, headers = {}) => new Promise((resolve, reject) => {
  http.get(url, { headers }, res => {
    let length = 0;
    res.on('data', chunk => { length += chunk.length; });
    res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, length }));
  }).on('error', reject);
});

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (e) {
    failures++;
    console.log(`FAIL ${name}\n     ${String(e.message ?? e).split('\n').join('\n     ')}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// A page that records what would make a player see a broken game: console errors, uncaught
// exceptions, failed requests.
function watch(page) {
  const problems = [];
  page.on('console', m => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', e => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', r => problems.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
  return problems;
}

const events = page => page.evaluate(() => window.ringduel.events());
const gameSeconds = page => page.evaluate(() => window.ringduel.gameSeconds());
// [SECTION] Page helpers
// At least four colours on a grid across the drawing buffer: the bar, not a blank canvas.
async function drawsAScene(page) {
  const [width, height] = await page.evaluate(() => [canvas.width, canvas.height]);
  const colours = new Set();
  for (let y = height / 20; y < height; y += height / 10)
    for (let x = width / 12; x < width; x += width / 6)
      colours.add(String(await page.evaluate(([x, y]) => window.ringduel.pixel(x, y), [Math.floor(x), Math.floor(y)])));
  return colours.size >= 4;
}
// The level label the player sees ("Level 1"), read from the live user interface.
const levelLabel = page => page.evaluate(() => window.ringduel.inspect('Canvas/InGame/LevelText')?.components
                                                 .find(c => c.type === 'UiText')?.text);
// The title scene hands over to the game scene after its delay: wait for the game's menu (generous:
// with software WebGL and a second page open, the title's 1.6 s can take many seconds).
const gameScene = page => page.waitForFunction(() => window.ringduel.inspect('Canvas/MainMenu/TapToPlay') !== null,
                                               null, { timeout: 30_000, polling: 100 });
const waitForEvent = (page, status, timeout) =>
  page.waitForFunction(s => window.ringduel.events().some(e => e.status === s), status, { timeout, polling: 100 });
// Waits until the UI object at path is shown in the scene (on) or not; the inspector leaves
// "active" out for an active object.
const untilShown = (page, path, on = true) =>
  page.waitForFunction(([p, on]) => {
    const parts = p.split('/');
    let visible = window.ringduel.inspect(p) !== null;
    for (let i = 1; i <= parts.length && visible; i++)
      visible = window.ringduel.inspect(parts.slice(0, i).join('/'))?.active === undefined;
    return visible === on;
  }, [path, on], { timeout: 20_000, polling: 100 });
// A finger's tap on the middle of a UI object, as the page lays it out.
async function tapOn(page, uiPath) {
  const [x, y, w, h] = await page.evaluate(p => window.ringduel.rect(p), uiPath);
  const box = await page.evaluate(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top]; });
  await page.touchscreen.tap(box[0] + x + w / 2, box[1] + y + h / 2);
}
// Every tap target shown on the game's canvases (buttons, drop-downs, text fields, sliders), with its
// size in CSS pixels.
const tapTargets = page => page.evaluate(() => {
  const kinds = new Set(['UiButton', 'UiDropdown', 'UiInputField', 'UiSlider']);
  const found = [];
  const walk = (o, at) => {
    if (!o || o.active === false) return;
    if ((o.components ?? []).some(c => kinds.has(c.type))) {
      const [, , width, height] = window.ringduel.rect(at);
      found.push({ path: at, width, height });
    }
    for (const child of o.children ?? []) walk(child, `${at}/${child.name}`);
  };
  for (const root of ['Canvas', 'Lobby']) walk(window.ringduel.inspect(root), root);
  return found;
});

// Plays the running runner level as a newcomer on a phone: each obstacle part is noticed once it is
// on screen and acted on only newcomerReactionMs later: a wall by a sideways drag to the middle of
// its nearest gap once it is a few metres off (not across a barrel about to be passed), a barrel by a
// swipe up and a bar by a swipe down once it is close. Returns how the
// level ended ("Complete", "Fail", null at the time limit), where, after how long, and what it did.
async function playAsNewcomer(page, cdp) {
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
                                         { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const [width, height] = await page.evaluate(() => [canvas.clientWidth, canvas.clientHeight]);
  const ratio = await page.evaluate(() => canvas.width / canvas.clientWidth);
  const unitsPerCssPixel = 0.01 * ratio;  // the steering's 0.01 world units a device pixel
  const seen = new Map(), passState = new Map(), acted = new Set(), around = new Set(), acts = [];
  const started = Date.now();
  let versusShown = false, z = 0, speed = 0, lastAt = null, lookMs = 50;
  while (Date.now() - started < runTimeoutMs) {
    const lookStart = Date.now();
    const view = await page.evaluate(() => ({
      parts: window.ringduel.objects('RunnerObstacle'),
      runner: window.ringduel.objects('RunnerMotion')[0] ?? null,
      versus: window.ringduel.inspect('Canvas/InGame/Versus')?.active !== false,
      end: window.ringduel.events().map(e => e.status).find(s => s !== 'Start') ?? null,
    }));
    lookMs = 0.8 * lookMs + 0.2 * (Date.now() - lookStart);
    versusShown ||= view.versus;
    if (view.end) return { end: view.end, z, seconds: (Date.now() - started) / 1000, acts, versusShown };
    if (!view.runner) { await page.waitForTimeout(30); continue; }
    const now = Date.now(), x = view.runner.position[0];
    if (lastAt !== null && now > lastAt) speed = Math.max(0, (view.runner.position[2] - z) * 1000 / (now - lastAt));
    // Thrown back by a stumble: what it hit is still ahead, and a person tries again; a barrel or a
    // bar that stopped them they now go round where there is room.
    if (view.runner.position[2] < z - 0.2) {
      for (const p of view.parts)
        if (p.min && acted.has(p.path) && p.min[2] - view.runner.position[2] < 1.5 && p.max[2] > z - 0.3 &&
            (p.min[0] > -1.6 || p.max[0] < 1.6)) around.add(p.path);
      acted.clear();
    }
    z = view.runner.position[2];
    lastAt = now;
    const parts = view.parts.filter(p => p.min && p.max[2] > z - 0.3);
    for (const p of parts) {
      const inView = p.screen && p.screen[0] >= 0 && p.screen[0] <= width && p.screen[1] >= 0 && p.screen[1] <= height;
      if (inView && !seen.has(p.path)) seen.set(p.path, now);
      if (!passState.has(p.path)) {
        passState.set(p.path, await page.evaluate(path => window.ringduel.inspect(path)?.components
                                                    .find(c => c.type === 'RunnerObstacle')?.passState ?? '', p.path));
      }
    }
    const ready = parts.filter(p => seen.has(p.path) && now - seen.get(p.path) >= newcomerReactionMs);
    // A barrel or a bar in the runner's way, close now: one swipe.
    // A person flicks a moment before the obstacle, judged by eye: about 0.3 s off (1.8 m at a
    // run), barrel or bar. The flick reaches the game about 40 ms after it starts. A look at the
    // page takes a while (a frame or more), so a flick due before the next look waits for its moment.
    const pressAt = () => 1.8;
    const due = p => (p.min[2] - z - pressAt(p)) / Math.max(speed, 0.1) * 1000 - 40;
    const hop = ready.find(p => passState.get(p.path) && !acted.has(p.path) && !around.has(p.path) && p.min[0] < x + 0.4 &&
                                p.max[0] > x - 0.4 && due(p) < lookMs * 1.5);
    if (hop) {
      if (due(hop) > 0) await page.waitForTimeout(due(hop));
      const dy = passState.get(hop.path) === 'Jump' ? -90 : 90;
      // A flick of a finger: down, a frame or two later the whole way, held there a moment, up.
      await touch('touchStart', width / 2, height * 0.6);
      await page.waitForTimeout(40);
      await touch('touchMove', width / 2, height * 0.6 + dy);
      await page.waitForTimeout(100);
      await touch('touchEnd');
      acted.add(hop.path);
      acts.push(`${passState.get(hop.path).toLowerCase()} at ${z.toFixed(1)} m`);
      continue;
    }
    // The nearest row of wall parts: steer for the middle of its gap nearest the runner.
    const walls = ready.filter(p => (!passState.get(p.path) || around.has(p.path)) && p.min[2] - z < 9);
    const rowZ = Math.min(...walls.map(p => p.min[2]));
    const row = walls.filter(p => p.min[2] < rowZ + 0.8).sort((a, b) => a.min[0] - b.min[0]);
    const gaps = [];
    for (let i = 0; i + 1 < row.length; i++) gaps.push([row[i].max[0], row[i + 1].min[0]]);
    if (row.length) gaps.push([-2.5, row[0].min[0]], [row.at(-1).max[0], 2.5]);  // the steering's bound
    const wide = gaps.filter(([a, b]) => b - a > 0.9).map(([a, b]) => (a + b) / 2);
    const inGap = gaps.some(([a, b]) => b - a > 0.9 && x > a + 0.35 && x < b - 0.35);
    const target = wide.length ? wide.reduce((best, c) => Math.abs(c - x) < Math.abs(best - x) ? c : best) : x;
    // Not across a barrel or a bar about to be passed: that waits until it is behind.
    const crossing = ready.some(p => passState.get(p.path) && !around.has(p.path) && p.min[2] - z < 3 && p.max[2] > z - 0.3 &&
                                     p.max[0] > Math.min(x, target) - 0.4 && p.min[0] < Math.max(x, target) + 0.4);
    if (wide.length && !inGap && !crossing) {
      const dx = Math.max(-width * 0.45, Math.min(width * 0.45, (target - x) / unitsPerCssPixel));
      await touch('touchStart', width / 2, height * 0.6);
      for (const f of [0.25, 0.5, 0.75, 1]) {
        await page.waitForTimeout(35);
        await touch('touchMove', width / 2 + dx * f, height * 0.6);
      }
      await page.waitForTimeout(35);
      await touch('touchEnd');
      acts.push(`steer to ${target.toFixed(1)} at ${z.toFixed(1)} m`);
      continue;
    }
    await page.waitForTimeout(20);
  }
  return { end: null, z, seconds: runTimeoutMs / 1000, acts, versusShown };
}

const { server, url } = await start(site);
// [SECTION] The run
// An interrupted test (Ctrl+C, a CI timeout) leaves no server behind.
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { stop(server); process.exit(1); });
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
let firstFrameMs = null;
let titleFirst = false;
const firstFrame = page => page.waitForFunction(() => window.ringduel.firstFrameMs !== null || window.ringduel.failed,
                                                null, { timeout: 30_000 });
try {
  const started = Date.now();
  // [SECTION] Serving
  await check('the server sends precompressed files with their types, and nothing outside the site', async () => {
    const cases = [  // path, Accept-Encoding, status, Content-Type, Content-Encoding
      ['ringduel.wasm', 'gzip, deflate, br', 200, 'application/wasm', 'br'],
      ['ringduel.data', 'gzip', 200, 'application/octet-stream', 'gzip'],
      ['', 'br;q=0, gzip', 200, 'text/html; charset=utf-8', 'gzip'],
      ['ringduel.js', '', 200, 'text/javascript; charset=utf-8', undefined],
      ['manifest.webmanifest', 'br', 200, 'application/manifest+json', 'br'],
      ['icon-192.png', 'br', 200, 'image/png', undefined],
      ['no-such-file', 'br', 404],
      ['%2e%2e/%2e%2e/etc/passwd', '', 404],
    ];
    for (const [file, accept, status, type, encoding] of cases) {
      const r = await get(url + file, accept ? { 'accept-encoding': accept } : {});
      const what = `/${file} (Accept-Encoding "${accept}")`;
      expect(r.status === status, `${what}: status ${r.status}`);
      if (status !== 200) continue;
      expect(r.headers['content-type'] === type, `${what}: type ${r.headers['content-type']}`);
      expect(r.headers['content-encoding'] === encoding, `${what}: encoding ${r.headers['content-encoding']}`);
      expect(Number(r.headers['content-length']) === r.length, `${what}: ${r.length} bytes, length says ${r.headers['content-length']}`);
    }
    const plain = await get(url + 'ringduel.wasm'), packed = await get(url + 'ringduel.wasm', { 'accept-encoding': 'br' });
    expect(packed.length * 2 < plain.length, `brotli sends ${packed.length} of ${plain.length} bytes`);
  });

  // A phone: portrait, touch, three device pixels per CSS pixel (the game caps it).
  const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3,
                                           isMobile: true, hasTouch: true });
  const page = await phone.newPage();
  const problems = watch(page);
  const fetched = [];  // each file the page fetched, with when it asked for it (ms since 1970)
  page.on('requestfinished', r => fetched.push({ url: r.url(), start: r.timing().startTime }));
  // What the game asks of the screen: a stand-in wake lock that records requests and releases; and
  // every audio context the page makes (emscripten's OpenAL makes one), to read its state.
  await page.addInitScript(() => {
    const NativeAudio = window.AudioContext;
    window.audioContexts = [];
    if (NativeAudio) {
      window.AudioContext = class extends NativeAudio {
        constructor(...args) {
          super(...args);
          window.audioContexts.push(this);
        }
      };
    }
    const calls = window.wakeLockCalls = [];
    Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get: () => ({
      request: type => {
        calls.push(`request ${type}`);
        const held = new EventTarget();
        held.release = () => { calls.push('release'); return Promise.resolve(); };
        return Promise.resolve(held);
      },
    }) });
  });

  // [SECTION] First frame and the start panel
  await check('the page loads and draws its first frame without console errors', async () => {
    await page.goto(url);
    await firstFrame(page);
    titleFirst = await page.evaluate(() => window.ringduel.inspect('Canvas/Logo')?.name === 'Logo');
    const failed = await page.evaluate(() => window.ringduel.failed);
    expect(!failed, `the page says: ${failed}`);
    firstFrameMs = await page.evaluate(() => window.ringduel.firstFrameMs);
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('the title scene shows first, then the game scene opens by itself', async () => {
    expect(titleFirst, 'the first frame shows no title logo');
    await gameScene(page);
    expect(await page.evaluate(() => !window.ringduel.inspect('Canvas/Logo')), 'the title is still there');
  });

  await check('the code the first frame does not run is asked for only once that frame is on screen', async () => {
    const frameAt = await page.evaluate(() => performance.timeOrigin + window.ringduel.firstFrameMs);
    const rest = fetched.find(f => new URL(f.url).pathname === '/ringduel.deferred.wasm');
    expect(rest, 'ringduel.deferred.wasm was never fetched');
    expect(rest.start > frameAt, `ringduel.deferred.wasm was asked for ${(frameAt - rest.start).toFixed(0)} ms before the first frame`);
  });

  await check('WebGL2 renders the scene at a pixel ratio capped at 2 (lower while frames are slow)', async () => {
    const [width, height, cssWidth] = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth]);
    const ratio = width / cssWidth;
    expect([2, 1.5, 1].includes(ratio) && height === Math.round(640 * ratio),
           `drawing buffer ${width}x${height} for 360x640 CSS pixels at device ratio 3`);
    expect(await drawsAScene(page), 'the screen shows fewer than 4 colours');
  });

  // The lobby's start panel (1080 x 1920 reference pixels shown in 360 x 640 CSS pixels): the
  // nickname field, the flag and PLAY, and the main menu's name-and-flag button.
  // The flag box opens a grid of flags; its second tile (Corvia) sits at the top row's middle.
  const nickField = { x: 180, y: 257 }, flagChoice = { x: 180, y: 337 }, play = { x: 180, y: 437 };
  const secondFlag = { x: 180, y: 224 };
  const profileButton = { x: 180, y: 590 };
  const nickShown = page => page.evaluate(() => window.ringduel.inspect('Lobby/Start/Card/Nick')?.components
                                                  .find(c => c.type === 'UiInputField')?.text);
  // The inspector leaves "active" out for an active object.
  const startPanelUp = page => page.evaluate(() => {
    const panel = window.ringduel.inspect('Lobby/Start');
    return panel !== null && panel.active !== false;
  });

  await check('a new player types a nickname on the start panel; a reload keeps it', async () => {
    expect(await startPanelUp(page), 'a fresh profile is not asked for a nickname');
    await page.touchscreen.tap(nickField.x, nickField.y);
    await page.waitForFunction(() => document.activeElement?.id === 'text-entry', null, { timeout: 10_000 });
    const fieldShows = text => page.waitForFunction(t => window.ringduel.inspect('Lobby/Start/Card/Nick')?.components
                                                      .find(c => c.type === 'UiInputField')?.text === t,
                                                    text, { timeout: 20_000, polling: 100 });
    const entryHolds = () => page.evaluate(() => document.getElementById('text-entry').value);
    await page.keyboard.type('Marlow');
    await fieldShows('Marlow');
    // Typed past the field's 12 characters and erased again: the page's hidden input holds exactly
    // what the field shows all along.
    await page.keyboard.type('Quickfinger');
    await fieldShows('MarlowQuickf');
    expect(await entryHolds() === 'MarlowQuickf', `the hidden input holds "${await entryHolds()}"`);
    for (let i = 0; i < 6; i++) await page.keyboard.press('Backspace');
    await fieldShows('Marlow');
    expect(await entryHolds() === 'Marlow', `after erasing, the hidden input holds "${await entryHolds()}"`);
    await page.touchscreen.tap(flagChoice.x, flagChoice.y);  // closes the keyboard, opens the flag grid
    await page.waitForFunction(() => window.ringduel.inspect('Lobby/Start/Flags')?.active !== false, null,
                               { timeout: 20_000 });
    await page.touchscreen.tap(secondFlag.x, secondFlag.y);  // picks it and closes the grid
    await page.waitForFunction(() => window.ringduel.inspect('Lobby/Start/Flags')?.active === false, null,
                               { timeout: 20_000 });
    await page.touchscreen.tap(play.x, play.y);
    await page.waitForFunction(() => localStorage.getItem('ringduel.Nickname') === 'Marlow', null, { timeout: 20_000 });
    const flag = await page.evaluate(() => localStorage.getItem('ringduel.Flag'));
    expect(flag === '1', `the flag picked from the grid was stored as ${flag}`);
    await page.reload();
    await firstFrame(page);
    await gameScene(page);
    expect(!(await startPanelUp(page)), 'the start panel came back after a reload');
    await page.touchscreen.tap(profileButton.x, profileButton.y);  // the main menu reopens it
    await page.waitForFunction(() => window.ringduel.inspect('Lobby/Start')?.active !== false, null, { timeout: 20_000 });
    expect(await nickShown(page) === 'Marlow', `the reopened panel shows "${await nickShown(page)}"`);
    await page.touchscreen.tap(play.x, play.y);
    await page.waitForFunction(() => window.ringduel.inspect('Lobby/Start')?.active === false, null, { timeout: 20_000 });
    expect(problems.length === 0, problems.join('\n'));
  });

  // [SECTION] Phones: safe area, touches, focus, size
  await check('the HUD keeps inside the safe area: the label below the notch, the button above the home bar', async () => {
    const cdp = await phone.newCDPSession(page);
    // A UI object's pivot in device pixels from the bottom: the canvas's own transform is the screen's.
    const y = path => page.evaluate(p => {
      let y = 0, scale = 1;
      const parts = p.split('/');
      for (let i = 1; i <= parts.length; i++) {
        const o = window.ringduel.inspect(parts.slice(0, i).join('/'));
        y += scale * o.position[1];
        scale *= o.scale[1];
      }
      return y;
    }, path);
    const label = 'Canvas/InGame/LevelText', button = 'Canvas/MainMenu/TapToPlay';
    const before = [await y(label), await y(button)];
    const scale = await page.evaluate(() => window.ringduel.inspect('Canvas').scale[1]);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 40, bottom: 30 } });
    await page.waitForFunction(was => window.ringduel.inspect('Canvas').scale[1] !== was, scale, { timeout: 5_000 });
    const after = [await y(label), await y(button)];
    const ratio = await page.evaluate(() => canvas.width / canvas.clientWidth);
    expect(before[0] - after[0] >= 20 * ratio, `the label went from y ${before[0]} to ${after[0]} (device pixels from the bottom)`);
    expect(after[1] > before[1], `the button went from y ${before[1]} to ${after[1]}`);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: {} });
  });

  await check('a cancelled touch is no tap, and touches cancel only what the browser lets them', async () => {
    const touch = await phone.newCDPSession(page);
    const onPlay = { x: 180, y: 530, id: 1 };
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [onPlay] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    for (let i = 0; i < 20; i++) {  // a finger sliding about the top of the screen
      const at = { x: 40 + 10 * i, y: 120, id: 2 };
      await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ ...at, y: 160 }] });
      await touch.send('Input.dispatchTouchEvent', { type: i % 2 ? 'touchEnd' : 'touchCancel', touchPoints: [] });
    }
    await page.waitForTimeout(500);
    expect((await events(page)).length === 0, `the cancelled touch did something: ${JSON.stringify(await events(page))}`);
    expect(await page.evaluate(() => window.ringduel.inspect('Canvas/MainMenu').active !== false),
           'the cancelled touch on TAP TO PLAY closed the menu');
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('the first finger counts; a touch tap on tap-to-play starts the game', async () => {
    // A second finger on the button while the first rests elsewhere is not a tap.
    const touch = await phone.newCDPSession(page);
    const first = { x: 40, y: 100, id: 1 }, second = { x: 180, y: 530, id: 2 };
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first, second] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [first] });
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForTimeout(500);
    expect((await events(page)).length === 0, `the second finger did something: ${JSON.stringify(await events(page))}`);

    await page.touchscreen.tap(180, 530);  // the middle of TAP TO PLAY
    await waitForEvent(page, 'Start', lobbyMs);
    const starts = (await events(page)).filter(e => e.status === 'Start').length;
    expect(starts === 1, `${starts} Start events for one tap`);
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('a hidden page or an unfocused window stops the level until a tap on "Tap to resume"', async () => {
    const hide = hidden => page.evaluate(h => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const card = () => page.evaluate(() => getComputedStyle(document.getElementById('resume')).display !== 'none');
    const audioStates = () => page.evaluate(() => window.audioContexts.map(c => c.state));
    const standsStill = async what => {
      const t = await gameSeconds(page);
      await page.waitForTimeout(600);
      expect(await gameSeconds(page) === t, `game time went on ${what}`);
    };
    for (const [leave, back, what] of [[() => hide(true), () => hide(false), 'while hidden'],
      [() => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
       () => page.evaluate(() => window.dispatchEvent(new Event('focus'))), 'while unfocused']]) {
      await leave();
      await standsStill(what);
      await back();
      expect(await card(), `no "Tap to resume" card after coming back from ${what}`);
      await standsStill(`under the card after ${what}`);
      // The music and effects stand still with the game: the page's audio is suspended.
      const states = await audioStates();
      expect(states.length > 0 && states.every(s => s === 'suspended'), `audio under the card after ${what}: ${states}`);
      await page.locator('#resume').tap();
      const t = await gameSeconds(page);
      await page.waitForFunction(t => window.ringduel.gameSeconds() > t + 0.2, t, { timeout: 5_000 });
      expect(!(await card()), 'the card stays after the tap');
      await page.waitForFunction(() => window.audioContexts.some(c => c.state === 'running'), null, { timeout: 5_000 })
        .catch(async () => { throw new Error(`the audio did not resume with the game: ${await audioStates()}`); });
    }
    expect(!(await events(page)).some(e => e.status !== 'Start'), 'the tap on the card reached the game');
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('the screen stays on while the level runs; the F key fails it and lets the screen sleep', async () => {
    // Each pause above let go of the lock and each resume asked again.
    const calls = await page.evaluate(() => window.wakeLockCalls);
    expect(calls[0] === 'request screen' && calls.at(-1) === 'request screen', `wake lock calls while the level runs: ${calls}`);
    await page.keyboard.press('f');        // a development key
    await waitForEvent(page, 'Fail', 5_000);
    await page.waitForFunction(() => window.wakeLockCalls.at(-1) === 'release', null, { timeout: 5_000 });
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('every button, field and flag is at least 44 x 44 CSS px on a 360-px-wide phone', async () => {
    const measure = async (what, mustHave) => {
      const targets = await tapTargets(page);
      for (const p of mustHave) expect(targets.some(t => t.path === p), `${what}: ${p} was not measured`);
      const small = targets.filter(t => t.width < 44 || t.height < 44);
      expect(small.length === 0,
             `${what}: ${small.map(t => `${t.path} ${t.width.toFixed(0)}x${t.height.toFixed(0)}`).join(', ')}`);
    };
    // The fail card the F key opened above, then each card the main menu opens.
    await measure('the finish card', ['Canvas/Finish/Retry']);
    await tapOn(page, 'Canvas/Finish/Retry');
    await untilShown(page, 'Canvas/MainMenu');
    await measure('the main menu', ['Canvas/MainMenu/TapToPlay', 'Canvas/MainMenu/Profile',
                                    'Canvas/MainMenu/SettingsButton']);
    await tapOn(page, 'Canvas/MainMenu/SettingsButton');
    await untilShown(page, 'Canvas/Settings');
    await measure('the settings card', ['Canvas/Settings/Music', 'Canvas/Settings/Close']);
    await tapOn(page, 'Canvas/Settings/Close');
    await untilShown(page, 'Canvas/Settings', false);
    await tapOn(page, 'Canvas/MainMenu/Profile');
    await untilShown(page, 'Lobby/Start');
    await measure('the name-and-flag card', ['Lobby/Start/Card/Nick', 'Lobby/Start/Card/Country/Open',
                                             'Lobby/Start/Card/Play']);
    await tapOn(page, 'Lobby/Start/Card/Country/Open');
    await untilShown(page, 'Lobby/Start/Flags');
    await measure('the flag grid', ['Lobby/Start/Flags/Dim']);
    await page.touchscreen.tap(secondFlag.x, secondFlag.y);  // the flag it had: the grid closes
    await untilShown(page, 'Lobby/Start/Flags', false);
    await tapOn(page, 'Lobby/Start/Card/Play');
    await untilShown(page, 'Lobby/Start', false);
    expect(problems.length === 0, problems.join('\n'));
  });

  // [SECTION] Robustness: context loss, no WebGL2, damaged store
  await check('a lost WebGL context is restored and the game draws again', async () => {
    await page.evaluate(() => { window.lostContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context'); });
    await page.evaluate(() => window.lostContext.loseContext());
    await page.waitForTimeout(300);
    await page.evaluate(() => window.lostContext.restoreContext());
    await page.waitForFunction(() => !canvas.getContext('webgl2').isContextLost(), null, { timeout: 5_000 });
    await page.waitForTimeout(300);
    expect(await drawsAScene(page), 'the screen shows fewer than 4 colours after the restore');
    expect(!(await page.evaluate(() => window.ringduel.failed)), 'the page gave up');
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('held sideways, a phone asks to be turned upright and the game waits', async () => {
    const turn = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    await page.setViewportSize({ width: 640, height: 360 });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display !== 'none', null, { timeout: 5_000 });
    const t = await gameSeconds(page);
    await page.waitForTimeout(600);
    expect(await gameSeconds(page) === t, 'game time went on while sideways');
    await page.setViewportSize({ width: 360, height: 640 });
    expect(!(await turn()), 'the prompt stays when upright');
    await page.waitForFunction(t => window.ringduel.gameSeconds() > t, t, { timeout: 5_000 });  // the finish panel: no card
    expect(problems.length === 0, problems.join('\n'));
  });

  await check('a browser without WebGL2 gets a clear message', async () => {
    const bare = await phone.newPage();
    const bareProblems = watch(bare);
    await bare.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    });
    await bare.goto(url);
    const text = await bare.locator('#status').innerText();
    expect(/WebGL 2/.test(text), `the page shows "${text}"`);
    expect(bareProblems.length === 0, bareProblems.join('\n'));
  });

  await check('a damaged stored level is reported; a mouse click starts the first level', async () => {
    const damaged = await phone.newPage();
    const damagedProblems = watch(damaged);
    const warnings = [];
    damaged.on('console', m => { if (m.type() === 'warning') warnings.push(m.text()); });
    await damaged.addInitScript(() => localStorage.setItem('ringduel.Level', 'seven'));
    await damaged.goto(url);
    await firstFrame(damaged);
    await gameScene(damaged);
    expect(await levelLabel(damaged) === 'Level 1', `the game shows "${await levelLabel(damaged)}"`);
    expect(warnings.some(w => /ringduel\.Level/.test(w)), `no warning about the damaged value: ${warnings.join(' | ')}`);
    await damaged.mouse.click(180, 530);
    await waitForEvent(damaged, 'Start', lobbyMs);
    expect(damagedProblems.length === 0, damagedProblems.join('\n'));
  });
  // [SECTION] Runner levels
  await check('a touch drag steers a runner: the first finger slides it sideways', async () => {
    const run = await phone.newPage();
    const runProblems = watch(run);
    await run.goto(url + '?scene=scenes/runner.json');  // the runner test scene, already running
    await firstFrame(run);
    const x = () => run.evaluate(() => window.ringduel.inspect('Free/Swerve')?.position?.[0]);
    const before = await x();
    const touch = await phone.newCDPSession(run);
    const at = px => [{ x: px, y: 400, id: 1 }];
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(180) });
    for (const px of [195, 210, 225, 240]) {
      await run.waitForTimeout(60);
      await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(px) });
    }
    await run.waitForTimeout(200);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const after = await x();
    // 60 CSS pixels at two device pixels each, 0.01 units a pixel: 1.2 units to the right.
    expect(typeof before === 'number' && Math.abs(after - before - 1.2) < 0.05, `the runner went from ${before} to ${after}`);
    expect(runProblems.length === 0, runProblems.join('\n'));
    await run.close();
  });
  await phone.close();

  // The first runner level of the shipped list, played as a newcomer would: the finger moves only a
  // reaction time after an obstacle comes into view, drags for the gap of a wall and swipes up for a
  // barrel or down for a bar as it comes close. One device pixel per CSS pixel: software rendering
  // keeps up with real time at this size.
  const levelList = JSON.parse(fs.readFileSync(path.join(root, 'content/scenes/game.json'), 'utf8')).objects
    .find(o => o.name === 'LevelManager').components.find(c => c.type === 'LevelManager').levelPrefabList;
  const firstRunner = levelList.findIndex(file => file.includes('runner'));
  const runPhone = await browser.newContext({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
  const run = await runPhone.newPage();
  const runProblems = watch(run);
  let runStory = null;  // what the run showed, for the checks below
  await check('a newcomer finishes the first runner level, reacting to each obstacle after 300 ms', async () => {
    expect(firstRunner >= 0, 'no runner level in the level list');
    await run.addInitScript(level => {
      localStorage.setItem('ringduel.Level', String(level));
      localStorage.setItem('ringduel.Nickname', 'Marlow');
      localStorage.setItem('ringduel.TutorialStep', '3');  // the duel's three steps are done
    }, firstRunner);
    await run.goto(url);
    await firstFrame(run);
    await gameScene(run);
    await tapOn(run, 'Canvas/MainMenu/TapToPlay');
    await waitForEvent(run, 'Start', lobbyMs);
    runStory = await playAsNewcomer(run, await runPhone.newCDPSession(run));
    fs.mkdirSync(artifacts, { recursive: true });
    await run.waitForTimeout(1_500);  // the finish card fades in
    await run.screenshot({ path: path.join(artifacts, 'runner-finish.png') });
    expect(runStory.end === 'Complete',
           `the level ended in ${runStory.end} at ${runStory.z.toFixed(1)} m, ${runStory.seconds.toFixed(1)} s in ` +
           `(acted on: ${runStory.acts.join(', ') || 'nothing'})`);
    expect(runProblems.length === 0, runProblems.join('\n'));
  });

  await check('a runner level shows no versus row and, at its end, no winner panel', async () => {
    expect(runStory, 'the run did not get under way');
    expect(!runStory.versusShown, 'the versus row showed during the run');
    expect(runStory.end !== null, 'the run did not end');
    expect(!(await run.evaluate(() => window.ringduel.inspect('Lobby/Finish')?.active !== false)),
           'the winner panel opened at the end of the run');
    const cheer = await run.evaluate(() => window.ringduel.inspect('Canvas/Finish/Cheer')?.components
                                           .find(c => c.type === 'UiText')?.text);
    expect(!/aim/i.test(cheer ?? ''), `the finish card says "${cheer}"`);
  });
  await runPhone.close();

  await check('a tablet held sideways keeps the portrait column, with no prompt', async () => {
    const tablet = await browser.newContext({ viewport: { width: 1024, height: 768 }, isMobile: true, hasTouch: true });
    const flat = await tablet.newPage();
    const flatProblems = watch(flat);
    await flat.goto(url);
    await firstFrame(flat);
    const [turn, width, height] = await flat.evaluate(() => [
      getComputedStyle(document.getElementById('turn')).display, canvas.clientWidth, canvas.clientHeight]);
    expect(turn === 'none' && height === 768 && width === 480, `prompt ${turn}, canvas ${width}x${height} CSS pixels`);
    expect(flatProblems.length === 0, flatProblems.join('\n'));
    await tablet.close();
  });

  // [SECTION] Installing and offline
  await check('the manifest is valid and installable, with icons that load at their sizes', async () => {
    const fresh = await browser.newContext({ viewport: { width: 360, height: 640 } });
    const home = await fresh.newPage();
    await home.goto(url);
    await firstFrame(home);
    const cdp = await fresh.newCDPSession(home);
    const manifest = await cdp.send('Page.getAppManifest');
    expect(manifest.errors.length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
    // A test browser's profile is a private one, where nothing installs; any other reason counts.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    const reasons = installabilityErrors.filter(e => e.errorId !== 'in-incognito');
    expect(reasons.length === 0, `not installable: ${JSON.stringify(reasons)}`);
    for (const icon of JSON.parse(manifest.data).icons) {
      const [w, h] = await home.evaluate(async src => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return [bitmap.width, bitmap.height];
      }, icon.src);
      expect(icon.sizes === `${w}x${h}`, `${icon.src} is ${w}x${h}, the manifest says ${icon.sizes}`);
    }
    await fresh.close();
  });

  await check('after one visit the game starts with the server gone', async () => {
    const own = await start(site);
    const offline = await browser.newContext({ viewport: { width: 360, height: 640 } });
    const visit = await offline.newPage();
    try {
      await visit.goto(own.url);
      await firstFrame(visit);
      // The offline copy is complete once the worker is active (it fetches every file first).
      await visit.evaluate(() => navigator.serviceWorker.ready);
      stop(own.server);
      await visit.reload();
      await firstFrame(visit);
      const failed = await visit.evaluate(() => window.ringduel.failed);
      expect(!failed, `offline, the page says: ${failed}`);
      await gameScene(visit);  // the title first, then the game scene from the offline copy
      expect(await levelLabel(visit) === 'Level 1', `offline, the game shows "${await levelLabel(visit)}"`);
    } finally {
      stop(own.server);
      await offline.close();
    }
  });

  // The bot's duel in a fresh browser profile, one device pixel per CSS pixel: it plays in real
  // time, and software rendering keeps up at this size.
  const desk = await browser.newContext({ viewport: { width: 360, height: 640 } });
  const duel = await desk.newPage();
  const duelProblems = watch(duel);

  // [SECTION] Playing whole levels
  await check('the bot plays a whole duel and completes the level', async () => {
    await duel.goto(url + '?bot=perfect');
    await firstFrame(duel);
    await gameScene(duel);
    expect(await levelLabel(duel) === 'Level 1', `a fresh profile starts at "${await levelLabel(duel)}"`);
    await waitForEvent(duel, 'Complete', duelTimeoutMs);
    const steps = await duel.evaluate(() => localStorage.getItem('ringduel.TutorialStep'));
    expect(steps === '3', `the duel's three tutorial steps are not all stored as done: ${steps}`);
    // The picture: the finish panel mostly faded in, before the bot moves on to the next level.
    await duel.waitForFunction(() => {
      const finish = window.ringduel.inspect('Canvas/Finish');
      return finish?.active !== false && finish?.components.find(c => c.type === 'UiCanvasGroup')?.alpha >= 0.75;
    }, null, { timeout: 10_000, polling: 50 });
    fs.mkdirSync(artifacts, { recursive: true });
    await duel.screenshot({ path: path.join(artifacts, 'web.png') });
    expect(duelProblems.length === 0, duelProblems.join('\n'));
  });

  await check('a reload keeps the stored level', async () => {
    // The bot moves on to the next level a moment after the finish panel.
    await duel.waitForFunction(() => localStorage.getItem('ringduel.Level') === '1', null, { timeout: 10_000 });
    await duel.reload();
    await firstFrame(duel);
    await gameScene(duel);
    expect(await levelLabel(duel) === 'Level 2', `after a reload the game shows "${await levelLabel(duel)}"`);
    expect(duelProblems.length === 0, duelProblems.join('\n'));
  });
  await check('a second tab never lowers the stored level', async () => {
    // Another tab of the same origin has gone far ahead meanwhile; this one still plays level 2.
    const ahead = await desk.newPage();
    await ahead.goto(url);
    await ahead.evaluate(() => localStorage.setItem('ringduel.Level', '30'));
    await ahead.close();
    await waitForEvent(duel, 'Complete', duelTimeoutMs);
    await duel.waitForFunction(() => {
      const label = window.ringduel.inspect('Canvas/InGame/LevelText')?.components.find(c => c.type === 'UiText');
      return label && label.text !== 'Level 2';
    }, null, { timeout: 10_000, polling: 100 });
    const stored = await duel.evaluate(() => localStorage.getItem('ringduel.Level'));
    expect(stored === '30', `the stored level went from 30 to ${stored}`);
    expect(duelProblems.length === 0, duelProblems.join('\n'));
  });
  // [SECTION] Online duels
  // Two browsers duel each other through the match server (build/release/ringduel-server,
  // on a free loopback port), each with a nickname and a flag of its own; a third whose server
  // cannot be reached plays the game's own opponent.
  await check('two pages duel each other through the match server, each naming the other', async () => {
    const match = await startMatchServer();
    // Ann plays the bar, Bob never taps: the duel ends by itself however slowly software WebGL runs.
    const players = [{ nick: 'Ann', flag: 1, sprite: 'flag_corvia', bot: 'perfect' },
                     { nick: 'Bob', flag: 2, sprite: 'flag_nordhav', bot: 'none' }];
    const contexts = [];
    try {
      for (const p of players) {
        const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
        contexts.push(context);
        // Answered in an earlier visit: the bot goes straight to TAP TO PLAY.
        await context.addInitScript(([nick, flag]) => {
          localStorage.setItem('ringduel.Nickname', nick);
          localStorage.setItem('ringduel.Flag', String(flag));
        }, [p.nick, p.flag]);
        p.page = await context.newPage();
        await p.page.goto(`${url}?bot=${p.bot}&server=ws://127.0.0.1:${match.port}`);
      }
      const [ann, bob] = players;
      for (const [me, other] of [[ann, bob], [bob, ann]]) {
        await me.page.waitForFunction(nick => window.ringduel.log().some(l => l.startsWith(`Online: matched with ${nick}`)),
                                      other.nick, { timeout: lobbyMs, polling: 100 });
        await waitForEvent(me.page, 'Start', lobbyMs);
        const shown = await me.page.evaluate(() => ({
          name: window.ringduel.inspect('Canvas/InGame/Versus/OpponentName')?.components.find(c => c.type === 'UiText')?.text,
          flag: window.ringduel.inspect('Canvas/InGame/Versus/OpponentFlag')?.components.find(c => c.type === 'UiImage')?.sprite,
        }));
        expect(shown.name === other.nick && shown.flag === other.sprite,
               `${me.nick}'s page shows its opponent as ${JSON.stringify(shown)}, not ${other.nick} with ${other.sprite}`);
      }
      // The duel to its end: one page completes, the other fails, and both name the same winner.
      const ends = await Promise.all(players.map(async p => {
        await p.page.waitForFunction(() => window.ringduel.events().some(e => e.status === 'Complete' || e.status === 'Fail'),
                                     null, { timeout: duelTimeoutMs, polling: 200 });
        const won = (await events(p.page)).some(e => e.status === 'Complete');
        await untilShown(p.page, 'Lobby/Finish');
        const winner = await p.page.evaluate(() =>
          window.ringduel.inspect('Lobby/Finish/Card/Name')?.components.find(c => c.type === 'UiText')?.text);
        const glass = (await p.page.evaluate(() => window.ringduel.log())).filter(l => l.startsWith('Online glass'));
        return { won, winner, glass };
      }));
      expect(ends[0].won && !ends[1].won, `Ann ${ends[0].won ? 'won' : 'lost'} and Bob ${ends[1].won ? 'won' : 'lost'}`);
      const champion = ann.nick;
      expect(ends.every(e => e.winner === champion), `the winner panels say ${ends.map(e => e.winner).join(' and ')}, not ${champion}`);
      expect(JSON.stringify(ends[0].glass) === JSON.stringify(ends[1].glass), 'the two pages saw different glass moves');
    } finally {
      for (const context of contexts) await context.close();
      match.stop();
    }
  });
  await check('a page whose match server cannot be reached plays the game\'s own opponent', async () => {
    const alone = await browser.newContext({ viewport: { width: 360, height: 640 } });
    try {
      const page = await alone.newPage();
      // Port 9 on loopback: nothing listens there.
      await page.goto(`${url}?bot=perfect&server=ws://127.0.0.1:9`);
      await page.waitForFunction(() => window.ringduel.log().some(l => l.startsWith('Online: no match server')),
                                 null, { timeout: lobbyMs, polling: 100 });
      await waitForEvent(page, 'Start', lobbyMs);
      const log = await page.evaluate(() => window.ringduel.log());
      expect(!log.some(l => l.startsWith('Online: matched')), 'it found somebody to play');
    } finally {
      await alone.close();
    }
  });
  console.log(`web e2e: took ${((Date.now() - started) / 1000).toFixed(1)} s`);
} finally {
  await browser.close();
  stop(server);
}

if (firstFrameMs !== null) console.log(`web e2e: first frame ${firstFrameMs.toFixed(0)} ms after navigation (headless Chromium)`);
if (failures) {
  console.log(`web e2e: ${failures} check(s) failed`);
  process.exit(1);
}
console.log('web e2e: all checks passed');
