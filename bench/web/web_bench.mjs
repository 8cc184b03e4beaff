// Figures of the web build in Debian's chromium, headless with software WebGL (SwiftShader): the time from
// navigation to the first interactive frame, from a cold profile and then warm (the files in the browser's
// offline copy), and the Gameplay scene's frames a second during play. Run under taskset (bench/web_bench.sh).
//
// Usage: node web_bench.mjs --site DIR --modules DIR [--runs N] [--size WxH] [--seconds S]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const { values: opt } = parseArgs({
  options: { site: { type: 'string' }, modules: { type: 'string' }, runs: { type: 'string', default: '5' },
    size: { type: 'string', default: '390x844' }, seconds: { type: 'string', default: '10' },
    quality: { type: 'string', default: 'high' }, scale: { type: 'string', default: '2' }, 'fps-only': { type: 'boolean' } },
});
const { chromium } = await import(pathToFileURL(path.resolve(opt.modules, 'playwright-core', 'index.mjs')).href);
const [cssWidth, cssHeight] = opt.size.split('x').map(Number);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };
const site = path.resolve(opt.site);
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname.replace(/^\/+/, '') || 'index.html';
  const file = path.resolve(site, name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const address = `http://127.0.0.1:${server.address().port}/`;
const root = process.getuid && process.getuid() === 0;
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

async function launch(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, chromiumSandbox: !root,
    viewport: { width: cssWidth, height: cssHeight }, deviceScaleFactor: Number(opt.scale), hasTouch: true, isMobile: true,
    args: ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
      '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-frame-rate-limit', '--disable-gpu-vsync'],
  });
}

async function firstFrame(page, url) {
  await page.goto(url);
  return page.waitForFunction(() => window.sandboxInteractiveAt, null, { timeout: 60000 }).then((h) => h.jsonValue());
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Time to the first interactive frame: each run a fresh profile (cold), then the same page again (warm).
const cold = [], warm = [];
for (let run = 0; run < (opt['fps-only'] ? 0 : Number(opt.runs)); run++) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sandbox-bench-'));
  const context = await launch(profile);
  const page = context.pages()[0] || (await context.newPage());
  cold.push(await firstFrame(page, address));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(500);
  warm.push(await firstFrame(page, address));
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
if (cold.length) console.log(`RESULT bench=web_first_frame size=${opt.size} runs=${cold.length} cold_ms=${median(cold).toFixed(0)} ` +
  `warm_ms=${median(warm).toFixed(0)} cold_all=${cold.map((x) => x.toFixed(0)).join(',')} ` +
  `warm_all=${warm.map((x) => x.toFixed(0)).join(',')}`);

// Frames a second in Gameplay during play: Play, then a rocket at the room, at a fixed quality (high unless told), counted over
// the animation frames (the game runs one frame in each) after the taps.
{
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sandbox-bench-'));
  const context = await launch(profile);
  const page = context.pages()[0] || (await context.newPage());
  await firstFrame(page, `${address}?scene=Gameplay&quality=${opt.quality}`);
  const portrait = cssHeight > cssWidth;
  const tap = (fx, fy) => page.touchscreen.tap(cssWidth * fx, cssHeight * fy);
  await page.waitForTimeout(500);
  await tap(0.5, portrait ? 0.883 : 0.792); // Play
  await page.waitForTimeout(300);
  await tap(portrait ? 0.111 : 0.281, portrait ? 0.952 : 0.914); // Rocket
  await page.waitForTimeout(300);
  await tap(portrait ? 0.208 : 0.258, portrait ? 0.539 : 0.583); // at the boxes
  await page.waitForTimeout(1000);
  const fps = await page.evaluate((seconds) => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    const count = (now) => {
      frames++;
      if (now - start < seconds * 1000) requestAnimationFrame(count);
      else resolve(frames / ((now - start) / 1000));
    };
    requestAnimationFrame(count);
  }), Number(opt.seconds));
  console.log(`RESULT bench=web_gameplay_fps size=${opt.size} device_pixels=${cssWidth * opt.scale}x${cssHeight * opt.scale} ` +
    `quality=${opt.quality} seconds=${opt.seconds} fps=${fps.toFixed(1)}`);
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
server.close();
