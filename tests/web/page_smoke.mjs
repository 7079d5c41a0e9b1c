// First look at the page in headless Chromium: it loads and draws its first frame.
import { createRequire } from 'node:module';
const require = createRequire(new URL('../../web/node_modules/', import.meta.url));
const puppeteer = require('puppeteer-core');
const url = process.argv[2];
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const page = await browser.newPage();
page.on('console', (m) => console.log('page:', m.text()));
await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const t0 = Date.now();
await page.goto(url);
await page.waitForFunction(() => window.Module && Module.cafeState, { timeout: 120000 });
console.log('state', await page.evaluate(() => Module.cafeState), 'after', Date.now() - t0, 'ms');
await new Promise((r) => setTimeout(r, 5000));
console.log('fps', await page.evaluate(() => Module.cafeFps));
await page.screenshot({ path: process.argv[3] });
await browser.close();
