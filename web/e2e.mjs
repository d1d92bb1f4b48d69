// Browser end-to-end test of the web build, in the system's headless Chromium.
//
//   node web/e2e.mjs [SITE_DIR]        (default build/web/site; scripts/build-web makes it)
//
// Serves the site on a free port of 127.0.0.1, plays it through the page's hooks
// (window.ringduel: events(), pixel(), inspect(), firstFrameMs) and prints one line per check and the
// first-frame figure. Saves artifacts/web.png. Without /usr/bin/chromium it says so and skips.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const site = path.resolve(process.argv[2] ?? path.join(root, 'build/web/site'));
const artifacts = path.join(root, 'artifacts');
const chromiumPath = '/usr/bin/chromium';
const duelTimeoutMs = 180_000;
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

// The same static server that scripts/play --web uses; port 0 lets the system pick a free one.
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
// The level label the player sees ("Level 1"), read from the live user interface.
const levelLabel = page => page.evaluate(() => window.ringduel.inspect('Canvas/InGame/LevelText')?.components
                                                 .find(c => c.type === 'UiText')?.text);
// The title scene hands over to the game scene after its delay: wait for the game's menu (generous:
// with software WebGL and a second page open, the title's 1.6 s can take many seconds).
const gameScene = page => page.waitForFunction(() => window.ringduel.inspect('Canvas/MainMenu/TapToPlay') !== null,
                                               null, { timeout: 30_000, polling: 100 });
const waitForEvent = (page, status, timeout) =>
  page.waitForFunction(s => window.ringduel.events().some(e => e.status === s), status, { timeout, polling: 100 });

const { server, url } = await serve(site);
// An interrupted test (Ctrl+C, a CI timeout) leaves no server behind.
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { server.kill(); process.exit(1); });
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
let firstFrameMs = null;
let titleFirst = false;
const firstFrame = page => page.waitForFunction(() => window.ringduel.firstFrameMs !== null || window.ringduel.failed,
                                                null, { timeout: 30_000 });
try {
  const started = Date.now();
  // A phone: portrait, touch, two device pixels per CSS pixel.
  const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2,
                                           isMobile: true, hasTouch: true });
  const page = await phone.newPage();
  const problems = watch(page);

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

  await check('WebGL2 renders the scene at the device pixel ratio', async () => {
    const size = await page.evaluate(() => [canvas.width, canvas.height]);
    expect(size[0] === 720 && size[1] === 1280, `drawing buffer ${size}, expected 720,1280`);
    const colours = new Set();
    for (let y = 64; y < 1280; y += 128)
      for (let x = 60; x < 720; x += 120) colours.add(String(await page.evaluate(([x, y]) => window.ringduel.pixel(x, y), [x, y])));
    expect(colours.size >= 4, `only ${colours.size} distinct colours across the screen: ${[...colours].join(' ')}`);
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
    await page.keyboard.type('Marlow');
    await page.waitForFunction(() => window.ringduel.inspect('Lobby/Start/Card/Nick')?.components
                                       .find(c => c.type === 'UiInputField')?.text === 'Marlow',
                               null, { timeout: 20_000, polling: 100 });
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

  await check('the first finger counts; a touch tap on tap-to-play starts the game; the F key fails the level', async () => {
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
    await page.keyboard.press('f');        // a development key
    await waitForEvent(page, 'Fail', 5_000);
    const starts = (await events(page)).filter(e => e.status === 'Start').length;
    expect(starts === 1, `${starts} Start events for one tap`);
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

  // The bot's duel in a fresh browser profile, one device pixel per CSS pixel: it plays in real
  // time, and software rendering keeps up at this size.
  const desk = await browser.newContext({ viewport: { width: 360, height: 640 } });
  const duel = await desk.newPage();
  const duelProblems = watch(duel);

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
  console.log(`web e2e: took ${((Date.now() - started) / 1000).toFixed(1)} s`);
} finally {
  await browser.close();
  server.kill();
}

if (firstFrameMs !== null) console.log(`web e2e: first frame ${firstFrameMs.toFixed(0)} ms after navigation (headless Chromium)`);
if (failures) {
  console.log(`web e2e: ${failures} check(s) failed`);
  process.exit(1);
}
console.log('web e2e: all checks passed');
