// Figures of the web build in Debian's chromium: the time from navigation to the first interactive frame,
// from a cold profile and then warm (the files in the browser's offline copy), and the Gameplay scene's
// frames a second during play, with where a frame's time goes: inside the game's frame (its world, the
// renderer's draw and the widgets' paint, as the desktop's --fps reports them, and the rest of the call,
// which is mostly waiting for the browser's GPU process to answer) and outside it. Run under taskset
// (bench/web_bench.sh); --pin puts the browser's every thread on those cores once the page draws.
//
// The frames are the browser's animation frames, at most 60 a second as on a phone (each runs one frame of
// the game, and each is shown).
//
// Usage: node web_bench.mjs --site DIR --modules DIR [--runs N] [--size WxH] [--seconds S] [--quality Q]
//        [--query &NAME=VALUE...] [--rasteriser swiftshader|llvmpipe] [--pin CORES] [--fps-only]
import { parseArgs } from 'node:util';
import { launchPhone, loadDriver, pinBrowser, serveSite } from '../../tests/web/chromium.mjs';

const { values: opt } = parseArgs({
  options: { site: { type: 'string' }, modules: { type: 'string' }, runs: { type: 'string', default: '5' },
    size: { type: 'string', default: '390x844' }, seconds: { type: 'string', default: '10' },
    quality: { type: 'string', default: 'high' }, query: { type: 'string', default: '' }, scale: { type: 'string', default: '2' },
    rasteriser: { type: 'string', default: 'swiftshader' }, pin: { type: 'string' }, 'fps-only': { type: 'boolean' } },
});
const chromium = await loadDriver(opt.modules);
const [cssWidth, cssHeight] = opt.size.split('x').map(Number);
const scale = Number(opt.scale);
const site = await serveSite(opt.site);
const phone = () => launchPhone(chromium, { width: cssWidth, height: cssHeight, scale, rasteriser: opt.rasteriser });

async function firstFrame(page, url) {
  await page.goto(url);
  return page.waitForFunction(() => window.sandboxInteractiveAt, null, { timeout: 60000 }).then((h) => h.jsonValue());
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Time to the first interactive frame: each run a fresh profile (cold), then the same page again (warm).
const cold = [], warm = [];
for (let run = 0; run < (opt['fps-only'] ? 0 : Number(opt.runs)); run++) {
  const { page, close } = await phone();
  cold.push(await firstFrame(page, site.address));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(500);
  warm.push(await firstFrame(page, site.address));
  await close();
}
if (cold.length) console.log(`RESULT bench=web_first_frame size=${opt.size} runs=${cold.length} cold_ms=${median(cold).toFixed(0)} ` +
  `warm_ms=${median(warm).toFixed(0)} cold_all=${cold.map((x) => x.toFixed(0)).join(',')} ` +
  `warm_all=${warm.map((x) => x.toFixed(0)).join(',')}`);

// Frames a second in Gameplay during play: Play, then a rocket at the room, at a fixed quality (high unless
// told), counted over the animation frames (the game runs one frame in each) after the taps.
{
  const { page, close } = await phone();
  const figures = [];
  page.on('console', (m) => { if (m.text().includes('"kind":"frameTimes"')) figures.push(JSON.parse(m.text())); });
  await firstFrame(page, `${site.address}?scene=Gameplay&quality=${opt.quality}${opt.query}`);
  const rasteriser = await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
  });
  if (opt.pin) pinBrowser(opt.pin);
  const portrait = cssHeight > cssWidth;
  const tap = (fx, fy) => page.touchscreen.tap(cssWidth * fx, cssHeight * fy);
  await page.waitForTimeout(500);
  await tap(0.5, portrait ? 0.883 : 0.792); // Play
  await page.waitForTimeout(300);
  await tap(portrait ? 0.111 : 0.281, portrait ? 0.952 : 0.914); // Rocket
  await page.waitForTimeout(300);
  await tap(portrait ? 0.208 : 0.258, portrait ? 0.539 : 0.583); // at the boxes
  await page.waitForTimeout(1000);
  const measured = await page.evaluate((seconds) => new Promise((resolve) => {
    // The whole of the game's frame, as the browser calls it, beside the time between animation frames.
    let inside = 0, started = 0;
    Module.preMainLoop = () => { started = performance.now(); };
    Module.postMainLoop = () => { inside += performance.now() - started; };
    // (An older build without the game's own figures reports none.)
    const report = () => { try { Module.ccall('sandbox_report_frame_times', null, [], []); } catch {} };
    report();
    let frames = 0;
    const start = performance.now();
    const count = (now) => {
      frames++;
      if (now - start < seconds * 1000) {
        requestAnimationFrame(count);
        return;
      }
      report();
      resolve({ fps: frames / ((now - start) / 1000), frameMs: (now - start) / frames, insideMs: inside / frames });
    };
    requestAnimationFrame(count);
  }), Number(opt.seconds));
  const own = figures[figures.length - 1] || {};
  const ms = (x) => (x === undefined ? 'none' : x.toFixed(2));
  console.log(`RESULT bench=web_gameplay_fps size=${opt.size} device_pixels=${cssWidth * scale}x${cssHeight * scale} ` +
    `quality=${opt.quality} seconds=${opt.seconds} fps=${measured.fps.toFixed(1)} frame_ms=${ms(measured.frameMs)} ` +
    `in_game_frame_ms=${ms(measured.insideMs)} world_ms=${ms(own.worldMs)} draw_ms=${ms(own.drawMs)} ` +
    `paint_ms=${ms(own.paintMs)} pinned=${opt.pin || 'no'} rasteriser="${rasteriser}"`);
  await close();
}
site.close();
