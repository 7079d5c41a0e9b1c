// The cafe's page in a phone's browser (headless Chromium, 390 x 844 at pixel ratio 3, touch):
// it loads and draws the cafe with the money counter, a finger dragged over the screen walks
// the player and starts the sound, the bot of "?bot=1" earns money, and a reload keeps the
// coins and the bought buildings. The page is served from build/web/page on 127.0.0.1 only, on a free port.
//   node tests/web/page_test.mjs [PAGE_DIR] [OUT_DIR]    (CAFE_BOT_MINUTES: the bot's time, 6)
// Prints the figures it saw (time to the first frame, frames per second of the bot); leaves
// its screenshots in OUT_DIR (default build/web/test-output). Exit 0 when every check held.
import assert from 'node:assert/strict';
import { createReadStream, mkdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = path.resolve(process.argv[2] || path.join(root, 'build/web/page'));
const outDir = path.resolve(process.argv[3] || path.join(root, 'build/web/test-output'));
const require = createRequire(path.join(root, 'web/node_modules/'));
const puppeteer = require('puppeteer-core');
const chromium = process.env.CAFE_CHROMIUM || '/usr/bin/chromium';
const botMinutes = Number(process.env.CAFE_BOT_MINUTES || 6);
// CAFE_WEB_RATIO=N lets the bot's page draw at a pixel ratio of at most N (to compare figures).
const botQuery = '?bot=1' + (process.env.CAFE_WEB_RATIO ? `&ratio=${process.env.CAFE_WEB_RATIO}` : '');

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
};

// The page's folder over HTTP, on 127.0.0.1 and nowhere else.
function serve(dir) {
  const server = createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir + path.sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const report = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._cafe_page_report())));
const failures = [];
async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

// Opens the page and waits for its first frame; the milliseconds from the start of the
// navigation to that frame.
async function open(page, query = '') {
  await page.goto(`${base}/${query}`);
  await page.waitForFunction(() => window.Module && Module.cafeState, { timeout: 180000 });
  const state = await page.evaluate(() => Module.cafeState);
  assert.equal(state, 'drawn', `the page says "${state}"`);
  return page.evaluate(() => Module.cafeDrawnAt);
}

async function waitFrames(page, n) {
  const start = (await report(page)).frames;
  await page.waitForFunction((s, k) => JSON.parse(Module.UTF8ToString(Module._cafe_page_report())).frames >= s + k,
                             { timeout: 120000, polling: 200 }, start, n);
}

// How much a box of the screenshot varies: the share of its pixels far from its mean colour.
function contrastIn(page, png, box) {
  return page.evaluate(async (data, b) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const scale = img.width / window.innerWidth;
    const c = document.createElement('canvas');
    const w = Math.max(1, Math.round((b.right - b.left) * scale));
    const h = Math.max(1, Math.round((b.bottom - b.top) * scale));
    c.width = w; c.height = h;
    const g = c.getContext('2d');
    g.drawImage(img, b.left * scale, b.top * scale, w, h, 0, 0, w, h);
    const px = g.getImageData(0, 0, w, h).data;
    let mean = 0;
    for (let i = 0; i < px.length; i += 4) mean += px[i] + px[i + 1] + px[i + 2];
    mean /= px.length / 4;
    let far = 0;
    for (let i = 0; i < px.length; i += 4) if (Math.abs(px[i] + px[i + 1] + px[i + 2] - mean) > 120) ++far;
    return far / (px.length / 4);
  }, png, box);
}

mkdirSync(outDir, { recursive: true });
statSync(path.join(pageDir, 'cafe.wasm'));  // no page: say so at once
const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: chromium,
  args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const page = await browser.newPage();
const logs = [];
page.on('console', (m) => logs.push(m.text()));
page.on('pageerror', (e) => logs.push('page error: ' + e.message));
await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const figures = {};
let saved = null;

await check('the page loads and draws the cafe with the money counter', async () => {
  figures.firstFrameMs = Math.round(await open(page));
  await waitFrames(page, 30);
  const r = await report(page);
  const png = await page.screenshot({ encoding: 'base64', path: undefined });
  await page.screenshot({ path: path.join(outDir, 'cafe.png') });
  assert.ok(r.counter && r.counter.shown, 'no money counter on screen');
  assert.equal(r.counter.text, String(r.coins), 'the counter does not show the balance');
  const { left, top, right, bottom } = r.counter;
  assert.ok(left >= 0 && top >= 0 && right <= 390 && bottom <= 844 && right > left,
            `the counter lies off the screen: ${JSON.stringify(r.counter)}`);
  // The digits are drawn: light and dark pixels inside the counter's box; the cafe around.
  assert.ok(await contrastIn(page, png, r.counter) > 0.02, 'the counter\'s box is one colour');
  assert.ok(await contrastIn(page, png, { left: 0, top: 0, right: 390, bottom: 844 }) > 0.02,
            'the screen is one colour');
  assert.equal(r.sound, 'none', 'the sound device opened before the player touched the page');
});

await check('a finger dragged over the screen walks the player', async () => {
  const before = (await report(page)).player;
  await page.touchscreen.touchStart(195, 560);
  for (let i = 1; i <= 10; ++i) {
    await page.touchscreen.touchMove(195, 560 - 12 * i);
    await sleep(50);
  }
  await sleep(1500);  // held away from where it went down: the joystick keeps pushing
  await page.touchscreen.touchEnd();
  await waitFrames(page, 5);
  const after = (await report(page)).player;
  const moved = Math.hypot(after[0] - before[0], after[2] - before[2]);
  assert.ok(moved > 0.5, `the player moved ${moved.toFixed(2)} m (from ${before} to ${after})`);
  // Up the screen is away from the camera: the player's walk goes somewhere, and stops.
  await sleep(1000);
  const still = (await report(page)).player;
  assert.ok(Math.hypot(still[0] - after[0], still[2] - after[2]) < 0.3, 'the player walks on after the finger lifted');
});

await check('the first touch starts the sound', async () => {
  const r = await report(page);
  assert.notEqual(r.sound, 'none', 'no sound device after the first touch');
  const state = await page.evaluate(
      () => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
  assert.equal(state, 'running', 'the browser holds the sound suspended');
});

await check('a tap that lands and lifts between two frames still lands', async () => {
  const before = (await report(page)).fingersLanded;
  await page.evaluate(() => Module.pauseMainLoop());
  await page.touchscreen.tap(120, 700);
  await page.evaluate(() => Module.resumeMainLoop());
  await waitFrames(page, 5);
  assert.equal((await report(page)).fingersLanded, before + 1);
});

await check('the bot of ?bot=1 earns money', async () => {
  await open(page, botQuery);
  const start = await report(page);
  let best = start.coins, fps = [];
  const deadline = Date.now() + botMinutes * 60000;
  while (Date.now() < deadline) {
    await sleep(1000);
    const r = await report(page);
    fps.push(await page.evaluate(() => Module.cafeFps));
    best = Math.max(best, r.coins);
    if (best > start.coins && r.bought.length > start.bought.length) break;
  }
  fps = fps.filter((f) => f > 0).sort((a, b) => a - b);
  figures.botFps = fps.length ? Math.round(fps[fps.length >> 1]) : 0;
  await page.screenshot({ path: path.join(outDir, 'bot.png') });
  assert.ok(best > start.coins, `the balance never rose above ${start.coins}`);
});

await check('a reload keeps the coins and the bought buildings', async () => {
  // The cafe held still (as a player who stops to reload): the page copies the save to
  // IndexedDB a moment after the last write, on its own.
  await page.evaluate(() => Module.pauseMainLoop());
  saved = await report(page);
  await sleep(1500);
  assert.ok(await page.evaluate(() => Module.cafeSaves) > 0, 'the save was never copied');
  await open(page);
  await waitFrames(page, 10);
  const r = await report(page);
  assert.equal(r.coins, saved.coins, 'the coins');
  assert.deepEqual([...r.bought].sort(), [...saved.bought].sort(), 'the bought buildings');
  assert.ok(saved.bought.length > 0, 'nothing had been bought');
});

console.log(`figures: first frame ${figures.firstFrameMs} ms, bot ${figures.botFps} frames/s,`,
            saved ? `saved ${saved.coins} coins and buildings [${saved.bought}]` : '');
await browser.close();
server.close();
if (failures.length) {
  console.log('the page said:\n  ' + logs.slice(-40).join('\n  '));
  console.log(`${failures.length} failed: ${failures.join('; ')}`);
  process.exit(1);
}
