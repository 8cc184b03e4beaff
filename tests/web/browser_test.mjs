// The web build played in Debian's chromium, headless, with emulated touch on a phone-sized page in portrait
// and in landscape: the consent screen, into the game, a rocket at a structure that breaks, the consent
// skipped after a reload, and two fingers at once. The page's events are the runner's JSON lines on the
// console; where to touch comes from the native runner's layout of the same screen (and a rocket aimed by
// it), so the test follows the interface rather than fixed pixels.
//
// Usage: node browser_test.mjs --site DIR --runner SANDBOX_RUN --data DIR --out DIR --modules DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchPhone, loadDriver, serveSite } from './chromium.mjs';

const { values: opt } = parseArgs({
  options: {
    site: { type: 'string' }, runner: { type: 'string' }, data: { type: 'string' },
    out: { type: 'string' }, modules: { type: 'string' }, size: { type: 'string', multiple: true },
  },
});
const chromium = await loadDriver(opt.modules);
fs.mkdirSync(opt.out, { recursive: true });

let failures = 0, passes = 0;
function check(ok, what) {
  if (ok) {
    passes++;
    console.log(`ok: ${what}`);
  } else {
    failures++;
    console.log(`FAILED: ${what}`);
  }
  return ok;
}

// ---- the page, served on the loopback at a port the system picks ---------------------------------------

const site = await serveSite(opt.site);
const address = site.address;
console.log(`serving ${opt.site} at ${address}`);

// ---- the native runner: where the widgets are, and where a rocket breaks a structure -------------------

function runner(width, height, script) {
  const file = path.join(opt.out, 'layout.session');
  fs.writeFileSync(file, script);
  const out = execFileSync(opt.runner, ['--data', opt.data, '--session', file, '--screen', `${width}x${height}`],
    { encoding: 'utf8', maxBuffer: 64 << 20 });
  return out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}
const intoGame = 'frames 5\nclick /Canvas/Form/Accept\nframes 5\nclick /Canvas/MainMenu/Play\nframes 3\n';
const rocket = 'click /Canvas/GameplayUi/Bottom/Explosives/Rocket\n';

function layout(width, height) {
  const events = runner(width, height, 'frames 5\nlayout\nclick /Canvas/Form/Accept\nframes 5\nlayout\n' +
    'click /Canvas/MainMenu/Play\nframes 3\nlayout\nclick /Canvas/GameplayUi/Bottom/Tabs/Guns\nframes 2\nlayout\n' +
    'click /Canvas/GameplayUi/Bottom/Guns/Tank\nframes 3\nlayout\n');
  const rects = {};
  for (const e of events.filter((e) => e.kind === 'layout'))
    for (const w of e.widgets) if (w.interactive) rects[w.path] = w.rect;
  return rects;
}

// The first point of a coarse grid over the middle of the screen where a rocket breaks a structure within
// 6 s, as the same game plays it headless.
function breakingTap(width, height) {
  for (const fy of [0.3, 0.4, 0.5, 0.35, 0.45])
    for (const fx of [0.5, 0.35, 0.65]) {
      const x = Math.round(width * fx), y = Math.round(height * fy);
      const events = runner(width, height, `${intoGame}${rocket}tap ${x} ${y}\nseconds 6\n`);
      if (events.some((e) => e.kind === 'audio' && /^buildingSmash/.test(e.clip))) return [x, y];
    }
  return null;
}

// ---- one phone ----------------------------------------------------------------------------------------

async function play(cssWidth, cssHeight) {
  const scale = 2, width = cssWidth * scale, height = cssHeight * scale;
  const tag = `${cssWidth}x${cssHeight}`;
  console.log(`--- ${tag} (device pixels ${width}x${height})`);
  const rects = layout(width, height);
  const target = breakingTap(width, height);
  check(target !== null, `${tag}: the runner finds a point where a rocket breaks a structure`);

  const phone = await launchPhone(chromium, { width: cssWidth, height: cssHeight, scale });
  const { context, page } = phone;
  // Nothing leaves the machine: addresses other than the page's own (the privacy policy's) get a stand-in.
  await context.route((url) => !url.href.startsWith(address), (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<p>privacy policy stand-in</p>' }));
  let events = [];
  page.on('console', (m) => {
    const text = m.text();
    if (!text.startsWith('{')) return;
    try {
      events.push(JSON.parse(text));
    } catch {
      // a line that is not an event
    }
  });
  page.on('pageerror', (e) => check(false, `${tag}: the page has no script error (${e.message})`));

  const waitFor = async (what, test, ms = 20000) => {
    const end = Date.now() + ms;
    for (;;) {
      const hit = events.find(test);
      if (hit) return hit;
      if (Date.now() > end) return null;
      await page.waitForTimeout(50);
    }
  };
  const lastTime = () => (events.length ? events[events.length - 1].gameTime : 0);
  const tapWidget = async (widget) => {
    const r = rects[widget];
    if (!check(r !== undefined, `${tag}: ${widget} is on screen`)) return;
    await page.touchscreen.tap((r[0] + r[2] / 2) / scale, (r[1] + r[3] / 2) / scale);
  };
  const shot = (name) => page.screenshot({ path: path.join(opt.out, `${tag}-${name}.png`) });

  try {
    await page.goto(address);
    check(await waitFor('consent', (e) => e.kind === 'scene' && e.name === 'Consent'),
      `${tag}: the consent screen shows`);
    check(await waitFor('drawn', (e) => e.kind === 'interactive'), `${tag}: the first frame is drawn`);
    await page.waitForTimeout(300);
    await shot('consent');
    const tab = context.waitForEvent('page', { timeout: 10000 }).catch(() => null);
    await tapWidget('/Canvas/Form/PrivacyLink');
    // The first touch starts the sound (browsers allow it only then) and asks for the full screen.
    await page.waitForTimeout(300);
    const started = await page.evaluate(() => [Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state, !!document.fullscreenElement]);
    check(started[0] === 'running', `${tag}: after the first touch the sound runs (${started[0]})`);
    check(started[1], `${tag}: the first touch puts the page in full screen`);
    const opened = await tab;
    const url = await waitFor('url', (e) => e.kind === 'url');
    check(opened && url && opened.url() === url.url, `${tag}: the privacy policy opens in a new tab`);
    if (opened) await opened.close();
    await page.bringToFront();
    await tapWidget('/Canvas/Form/Accept');
    check(await waitFor('gameplay', (e) => e.kind === 'scene' && e.name === 'Gameplay'),
      `${tag}: accepting loads the game`);
    await page.waitForTimeout(500);
    await shot('menu');
    await tapWidget('/Canvas/MainMenu/Play');
    await page.waitForTimeout(500);
    await tapWidget('/Canvas/GameplayUi/Bottom/Explosives/Rocket');
    await page.waitForTimeout(300);
    if (target) {
      const tappedAt = lastTime();
      await page.touchscreen.tap(target[0] / scale, target[1] / scale);
      const broke = await waitFor('break', (e) => e.kind === 'audio' && /^buildingSmash/.test(e.clip), 30000);
      check(broke && broke.gameTime - tappedAt <= 10,
        `${tag}: a structure breaks within 10 s of game time of the touch` +
        (broke ? ` (${(broke.gameTime - tappedAt).toFixed(2)} s)` : ''));
      await page.waitForTimeout(2500);
      await shot('attacked');
    }

    // Two fingers at once: one drives the tank with its left stick, the other aims and fires with its right.
    await tapWidget('/Canvas/GameplayUi/Bottom/Tabs/Guns');
    await page.waitForTimeout(300);
    await tapWidget('/Canvas/GameplayUi/Bottom/Guns/Tank');
    await page.waitForTimeout(500);
    const inspect = async (objectPath) => {
      const before = events.length;
      await page.evaluate((p) => Module.ccall('sandbox_inspect', null, ['string'], [p]), objectPath);
      return events.slice(before).find((e) => e.kind === 'inspect' && e.path === objectPath) || {};
    };
    const move = rects['/Canvas/GameplayUi/Bottom/TankSticks/MoveStick'];
    const aim = rects['/Canvas/GameplayUi/Bottom/TankSticks/AimStick'];
    if (check(move && aim, `${tag}: the tank's two sticks are on screen`)) {
      const centre = (r, dx = 0, dy = 0) => ({ x: (r[0] + r[2] / 2) / scale + dx, y: (r[1] + r[3] / 2) / scale + dy });
      const cdp = await context.newCDPSession(page);
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent',
        { type, touchPoints: points.map((p, id) => ({ ...p, id, radiusX: 4, radiusY: 4, force: 1 })) });
      const start = await inspect('/TankRig/Tank');
      const shellsBefore = (await inspect('/TankShell')).count;
      await touch('touchStart', [centre(move)]);
      await touch('touchStart', [centre(move), centre(aim)]);
      await page.waitForTimeout(100);
      await touch('touchMove', [centre(move, 0, -35), centre(aim, 35, 0)]);
      await page.waitForTimeout(1500);
      const held = await inspect('/TankRig/Tank');
      const shells = (await inspect('/TankShell')).count;
      await touch('touchEnd', [centre(move, 0, -35)]);
      await touch('touchEnd', []);
      const moved = start.position && held.position &&
        Math.hypot(...held.position.map((v, i) => v - start.position[i]));
      check(moved > 0.5 && shells > shellsBefore,
        `${tag}: two fingers drive the tank and fire at once (moved ${Number(moved).toFixed(2)} m, ` +
        `${shells - shellsBefore} shells)`);
      await shot('tank');
    }

    // The phone turned: the canvas follows in device pixels, and the view and the interface re-fit.
    await page.setViewportSize({ width: cssHeight, height: cssWidth });
    await page.waitForTimeout(700);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(canvas[0] === height && canvas[1] === width,
      `${tag}: turned, the canvas is ${height}x${width} device pixels (${canvas.join('x')})`);
    await shot('turned');
    await page.setViewportSize({ width: cssWidth, height: cssHeight });
    await page.waitForTimeout(300);

    // Leaving the page and coming back: the app-open advertisement loads at the first return and shows at
    // the next, as the desktop's test card.
    const visibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const appOpen = (event) => (e) => e.kind === 'ad' && e.format === 'appOpen' && e.event === event;
    await visibility(true);
    await page.waitForTimeout(200);
    await visibility(false);
    check(await waitFor('app-open loaded', appOpen('loaded')), `${tag}: back on the page, an app-open ad loads`);
    await visibility(true);
    await page.waitForTimeout(200);
    await visibility(false);
    check(await waitFor('app-open shown', appOpen('show')), `${tag}: back again, the app-open ad shows`);
    await page.waitForTimeout(300);
    await shot('app-open');

    events = [];
    await page.reload();
    const scene = await waitFor('scene', (e) => e.kind === 'scene' && e.name === 'Gameplay', 20000);
    check(scene !== null, `${tag}: after a reload the stored consent passes the consent screen`);
    await page.waitForTimeout(300);
    await shot('reloaded');

    // Offline after the first visit: the service worker serves the page and its files.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    events = [];
    await page.reload();
    check(await waitFor('offline', (e) => e.kind === 'scene' && e.name === 'Gameplay', 20000),
      `${tag}: offline, the page loads and plays from its offline copy`);
    await context.setOffline(false);

    // Quit leaves a closing page.
    await page.waitForTimeout(500);
    await tapWidget('/Canvas/MainMenu/Quit');
    check(await waitFor('quit', (e) => e.kind === 'scene' && e.name === 'Quit'), `${tag}: Quit says goodbye`);
    await page.waitForFunction(() => document.getElementById('closed').style.display === 'flex', null,
      { timeout: 15000 }).then(() => check(true, `${tag}: the game leaves a closing page`),
      () => check(false, `${tag}: the game leaves a closing page`));
    await shot('closed');
  } finally {
    await phone.close();
  }
}

// A browser whose storage fails: one log line, and the game plays on with its preferences in memory.
async function withoutStorage() {
  const phone = await launchPhone(chromium, { width: 390, height: 844 });
  const { context, page } = phone;
  await context.addInitScript(() => {
    IDBFactory.prototype.open = () => { throw new DOMException('storage switched off', 'UnknownError'); };
  });
  const events = [];
  page.on('console', (m) => { if (m.text().startsWith('{')) events.push(JSON.parse(m.text())); });
  try {
    await page.goto(address);
    await page.waitForFunction(() => window.sandboxInteractiveAt, null, { timeout: 30000 }).catch(() => {});
    await page.waitForTimeout(500);
    const lines = events.filter((e) => e.kind === 'log' && /storage/.test(e.text));
    check(lines.length === 1 && events.some((e) => e.kind === 'scene' && e.name === 'Consent'),
      `without browser storage: one log line (${lines.map((e) => e.text).join(' | ')}) and the game starts`);
  } finally {
    await phone.close();
  }
}

try {
  for (const size of opt.size || ['390x844', '844x390']) {
    const [w, h] = size.split('x').map(Number);
    await play(w, h);
  }
  await withoutStorage();
} finally {
  site.close();
}
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
