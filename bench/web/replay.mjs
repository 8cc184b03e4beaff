// Records a round of play in the browser (the page with ?record=1), replays the recording in the native
// runner, and compares the two worlds' hashes. Prints the recording's path and both hashes; where they
// differ, the first dumped object whose pose differs (Usage: node replay.mjs --site DIR --modules DIR
// --runner SANDBOX_RUN --data DIR --out DIR).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { launchPhone, loadDriver, serveSite } from '../../tests/web/chromium.mjs';

const { values: opt } = parseArgs({ options: { site: { type: 'string' }, modules: { type: 'string' },
  runner: { type: 'string' }, data: { type: 'string' }, out: { type: 'string' } } });
const chromium = await loadDriver(opt.modules);
fs.mkdirSync(opt.out, { recursive: true });
const site = await serveSite(opt.site);
const address = site.address;
const { page, close } = await launchPhone(chromium, { width: 390, height: 844 });
const events = [];
page.on('console', (m) => { if (m.text().startsWith('{')) events.push(JSON.parse(m.text())); });
await page.goto(`${address}?record=1`);
await page.waitForFunction(() => window.sandboxInteractiveAt, null, { timeout: 60000 });
const tap = async (x, y, wait = 600) => { await page.touchscreen.tap(x, y); await page.waitForTimeout(wait); };
// Consent's Accept, Play, Rocket, then rockets into the room: places of the 390x844 layout.
await tap(282, 570, 1500);
await tap(195, 763);
await tap(39, 810);
await tap(195, 253, 1500);
await tap(120, 380, 3000);
await page.evaluate(() => Module.ccall('sandbox_finish_recording', null, [], []));
await page.waitForTimeout(300);
await close();
site.close();

const recording = events.find((e) => e.kind === 'recording');
const file = path.join(opt.out, 'browser.session');
fs.writeFileSync(file, recording.script);
const play = (script) => {
  const f = path.join(opt.out, 'replay.session');
  fs.writeFileSync(f, script);
  return execFileSync(opt.runner, ['--data', opt.data, '--session', f, '--screen', '780x1688'],
    { encoding: 'utf8', maxBuffer: 256 << 20 }).split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
};
const replay = play(recording.script);
const hash = replay.filter((e) => e.kind === 'hash').pop();
// The same script with a hash after every frame, beside the browser's own.
const stepped = recording.script.split('\n').map((line) => {
  const m = /^frames (\d+)$/.exec(line.trim());
  return m ? 'frames 1\nhash\n'.repeat(Number(m[1])).trimEnd() : line;
}).join('\n');
const nativeHashes = play(stepped).filter((e) => e.kind === 'hash').map((e) => e.value);
const first = recording.frameHashes.findIndex((h, k) => h !== nativeHashes[k]);
console.log(first < 0 ? `every one of ${recording.frameHashes.length} frames has the same hash` :
  `the worlds part at frame ${first + 1} of ${recording.frameHashes.length}`);
if (first >= 0) {
  const near = (list) => list.filter((e) => e.frame >= first - 3 && e.frame <= first + 1 && e.kind !== 'hash')
    .map((e) => `${e.frame}:${e.kind}:${e.clip || e.text || e.name || ''}`).join(' ');
  console.log(`  around it, browser: ${near(events)}`);
}
const breaks = (list) => list.filter((e) => e.kind === 'audio' && /^buildingSmash/.test(e.clip)).map((e) => e.frame);
console.log(`recording: ${file} (${recording.script.split('\n').length} lines)`);
console.log(`browser world hash ${recording.hash}, native replay ${hash && hash.value}: ` +
  (hash && hash.value === recording.hash ? 'the same' : 'different'));
console.log(`structures broke in frames: browser ${breaks(events).join(',')}; replay ${breaks(replay).join(',')}`);
