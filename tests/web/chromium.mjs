// Debian's chromium driven through the DevTools protocol (playwright-core, with the system's browser and
// never one of its own), as the browser test and the web build's benchmarks use it: the page's folder
// served on the loopback at a port the system picks, and a phone-sized browser with emulated touch and a
// fresh profile. Nothing leaves the machine.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

/// The driver, from the folder where tests/web/driver.sh installed it.
export async function loadDriver(modules) {
  const { chromium } = await import(pathToFileURL(path.resolve(modules, 'playwright-core', 'index.mjs')).href);
  return chromium;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.data': 'application/octet-stream' };

/// Serves the files of `folder` (and nothing outside it) on 127.0.0.1; resolves to { address, close }.
export async function serveSite(folder) {
  const site = path.resolve(folder);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(site, name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// How WebGL is drawn: SwiftShader in a headless browser (what the test and CI use: no display needed), or
// ANGLE on the system's OpenGL (Mesa's llvmpipe, the desktop build's rasteriser) in a window, which needs
// an X display (tests/desktop/with_xvfb.sh).
const rasteriserArgs = {
  swiftshader: ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  llvmpipe: ['--ozone-platform=x11', '--ignore-gpu-blocklist', '--use-angle=gl'],
};

/// A browser with a fresh profile showing a phone of `width` x `height` CSS pixels at `scale` device
/// pixels each, with touch. Its animation frames come at most 60 times a second, as a phone's display
/// gives them: a browser told to go faster than it can show frames draws pages that do not wait for the
/// GPU process far more often than it shows them. Resolves to { context, page, close }; close also
/// removes the profile.
export async function launchPhone(chromium, { width, height, scale = 2, rasteriser = 'swiftshader' }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sandbox-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    headless: rasteriser === 'swiftshader',
    // Chromium's sandbox cannot run as root.
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
    viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: true,
    args: [...rasteriserArgs[rasteriser], '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] || (await context.newPage());
  return {
    context, page,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// Moves every thread of the browser's processes onto `cores` (taskset's list). Run once the page draws:
/// SwiftShader pins its rasterising threads itself, one to each of the first N cores of the machine where N
/// is the number of cores the process may use, so under `taskset -c 13,14` they would run on cores 0 and 1.
export function pinBrowser(cores) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid='], { encoding: 'utf8' }).trim().split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number));
  const below = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of rows)
      if (below.has(parent) && !below.has(pid)) {
        below.add(pid);
        grew = true;
      }
  }
  below.delete(process.pid);
  for (const pid of below) {
    try {
      execFileSync('taskset', ['-a', '-p', '-c', cores, String(pid)], { stdio: 'ignore' });
    } catch {
      // a process that has ended since
    }
  }
  return below.size;
}
