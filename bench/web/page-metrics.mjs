// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The browser edition measured in headless Chromium: size, first screen, idle CPU in the menu
// with music (and the native window's, under Xvfb with SDL's disk audio driver, for the same
// time), key to frame. Uses the tests' puppeteer-core (npm ci in tests/web first).
//   node bench/web/page-metrics.mjs [SITE_DIR] [SECONDS]
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const idleSeconds = Number(process.argv[3] || 20);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function Gzipped(name) {
  return zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
}

const sizes = {};
for (const name of ['vornakle.wasm', 'vornakle.js', 'reader.js', 'audio.js', 'service-worker.js', 'index.html', 'style.css']) {
  sizes[name] = { bytes: fs.statSync(path.join(site, name)).size, gzipped: Gzipped(name) };
}
const code = sizes['vornakle.wasm'].gzipped + sizes['vornakle.js'].gzipped;
console.log('size (gzip -9):');
for (const [name, s] of Object.entries(sizes)) console.log(`  ${name}: ${s.bytes} bytes, ${s.gzipped} gzipped`);
console.log(`  wasm + JS: ${code} bytes gzipped (${(code / 1024).toFixed(1)} KiB); with the page's own scripts: ${
  code + sizes['reader.js'].gzipped + sizes['audio.js'].gzipped} bytes`);

const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://x').pathname;
  const file = path.join(site, name.endsWith('/') ? name + 'index.html' : name);
  if (!file.startsWith(site) || !fs.existsSync(file)) { response.writeHead(404); response.end(); return; }
  const types = { '.wasm': 'application/wasm', '.js': 'text/javascript', '.html': 'text/html', '.css': 'text/css' };
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

const args = ['--autoplay-policy=no-user-gesture-required'];
if (process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

// CPU seconds of every process of the browser, from /proc (user + system).
function ProcessCpu() {
  const pid = browser.process().pid;
  const all = new Map();
  const tick = 100;  // USER_HZ
  const children = (p) => {
    try {
      return fs.readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    } catch { return []; }
  };
  const walk = (p) => {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
      const type = (/--type=([a-z-]+)/.exec(cmd) || [null, 'browser'])[1];
      const utility = (/--utility-sub-type=([\w.]+)/.exec(cmd) || [null, ''])[1];
      const threads = new Map();
      for (const t of fs.readdirSync(`/proc/${p}/task`)) {
        try {
          const ts = fs.readFileSync(`/proc/${p}/task/${t}/stat`, 'utf8');
          const name = ts.slice(ts.indexOf('(') + 1, ts.lastIndexOf(')'));
          const tf = ts.slice(ts.lastIndexOf(')') + 2).split(' ');
          threads.set(`${t} ${name}`, (Number(tf[11]) + Number(tf[12])) / tick);
        } catch { /* gone */ }
      }
      all.set(p, { type: utility ? `${type} (${utility})` : type, cpu: (Number(fields[11]) + Number(fields[12])) / tick, threads });
    } catch { /* gone */ }
    for (const c of children(p)) walk(c);
  };
  walk(pid);
  return all;
}

// CPU of the native reader in its window (Xvfb, SDL's disk audio driver pacing the sound at
// real time), idle in the menu with music, as a share of a core; null without Xvfb.
async function NativeWindowCpu(seconds) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-native-'));
  let xvfb = null;
  let reader = null;
  try {
    const display = await new Promise((resolve) => {
      const fdPipe = ['ignore', 'ignore', 'ignore', 'pipe'];
      xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: fdPipe });
      xvfb.on('error', () => resolve(null));
      xvfb.stdio[3].on('data', (d) => resolve(':' + String(d).trim()));
    });
    if (!display) return null;
    reader = spawn(path.join(root, 'build/bin/vornakle'), [], { cwd: path.join(root, 'build/issue'), stdio: 'ignore',
      env: { ...process.env, DISPLAY: display, VORNAKLE_HOST: 'window', SDL_AUDIODRIVER: 'disk',
        SDL_DISKAUDIOFILE: path.join(dir, 'sound.raw') } });
    await new Promise((r) => setTimeout(r, 3000));
    const cpu = () => {
      const stat = fs.readFileSync(`/proc/${reader.pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      return (Number(fields[11]) + Number(fields[12])) / 100;
    };
    const before = cpu();
    const t0 = Date.now();
    await new Promise((r) => setTimeout(r, seconds * 1000));
    return (cpu() - before) / ((Date.now() - t0) / 1000);
  } finally {
    if (reader) reader.kill();
    if (xvfb) xvfb.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

try {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const expected = execFileSync(path.join(root, 'build/bin/vrk'), ['screen', '--format', 'text'],
    { cwd: path.join(root, 'build/issue') }).toString('utf8');
  const rows = (t) => t.replace(/\n$/, '').split('\n').map((r) => r.replace(/[ \u00a0]+$/, '')).join('\n');
  await page.goto(base);
  await page.waitForFunction(() => window.vornakle && window.vornakle.stats.firstTexts.length > 0 &&
    window.vornakle.audio.played > 0, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 500));
  const stats = await page.evaluate(() => window.vornakle.stats);
  const timing = await page.evaluate(() => performance.getEntriesByType('navigation')[0].toJSON());
  const first = stats.firstTexts.find((t) => rows(t.text) === rows(expected));
  console.log('first screen:');
  console.log(`  page fetched at ${timing.responseEnd.toFixed(0)} ms, files loaded at ${stats.loadedMs.toFixed(0)} ms, ` +
    `first picture at ${stats.firstFrameMs.toFixed(0)} ms, the menu screen at ${first ? first.ms.toFixed(0) : '?'} ms ` +
    '(from the start of navigation)');

  // Idle in the menu with music.
  await new Promise((r) => setTimeout(r, 2000));
  const metric = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metric();
  const cpuBefore = ProcessCpu();
  const audioBefore = await page.evaluate(() => ({ ...window.vornakle.audio }));
  const framesBefore = await page.evaluate(() => window.vornakle.stats.frames);
  const messagesBefore = await page.evaluate(() => window.vornakle.stats.messages);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const elapsed = (Date.now() - t0) / 1000;
  const after = await metric();
  const cpuAfter = ProcessCpu();
  const audioAfter = await page.evaluate(() => ({ ...window.vornakle.audio }));
  const framesAfter = await page.evaluate(() => window.vornakle.stats.frames);
  const messagesAfter = await page.evaluate(() => window.vornakle.stats.messages);
  console.log(`idle in the menu with music, ${elapsed.toFixed(1)} s:`);
  for (const name of ['TaskDuration', 'ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration']) {
    if (name in after) {
      const d = after[name] - before[name];
      console.log(`  ${name}: ${(d * 1000).toFixed(0)} ms = ${(100 * d / elapsed).toFixed(2)}% of a core (Performance.getMetrics, page main thread)`);
    }
  }
  const byType = new Map();
  for (const [pid, now] of cpuAfter) {
    const was = cpuBefore.get(pid);
    if (!was) continue;
    byType.set(now.type, (byType.get(now.type) || 0) + now.cpu - was.cpu);
  }
  // Where the renderer's time goes, thread by thread (the main thread, the audio worklet's
  // thread, the compositor...).
  const threadCpu = new Map();
  for (const [pid, now] of cpuAfter) {
    const was = cpuBefore.get(pid);
    if (!was || now.type !== 'renderer') continue;
    for (const [id, cpu] of now.threads) {
      const name = id.slice(id.indexOf(' ') + 1);
      threadCpu.set(name, (threadCpu.get(name) || 0) + cpu - (was.threads.get(id) || 0));
    }
  }
  for (const [name, cpu] of [...threadCpu].sort((a, b) => b[1] - a[1]).slice(0, 6)) {
    if (cpu > 0) console.log(`    renderer thread ${name}: ${(100 * cpu / elapsed).toFixed(2)}% of a core`);
  }
  let pageCpu = 0;
  for (const [type, cpu] of byType) {
    console.log(`  /proc ${type}: ${(100 * cpu / elapsed).toFixed(2)}% of a core`);
    pageCpu += cpu;
  }
  console.log(`  all of Chromium: ${(100 * pageCpu / elapsed).toFixed(2)}% of a core; ` +
    `${((messagesAfter - messagesBefore) / elapsed).toFixed(1)} sample messages to the worklet a second`);
  const native = await NativeWindowCpu(idleSeconds);
  if (native !== null) {
    console.log(`  the native window, same time: ${(100 * native).toFixed(2)}% of a core; ` +
      `the page ${(pageCpu / elapsed / native).toFixed(1)}x that`);
  }
  console.log(`  pictures drawn: ${((framesAfter - framesBefore) / elapsed).toFixed(1)} a second`);
  const played = audioAfter.played - audioBefore.played;
  console.log(`  audio: ${played} samples played (${(played / elapsed).toFixed(0)}/s), ${audioAfter.underruns - audioBefore.underruns} underruns, rms ${audioAfter.rms.toFixed(3)}`);

  // Key to frame: Down and Up in the menu, then PgDn and PgUp in an article.
  const keys = [];
  for (let i = 0; i < 10; i++) keys.push('ArrowDown', 'ArrowUp');
  keys.push('Enter');
  for (let i = 0; i < 10; i++) keys.push('PageDown', 'PageUp');
  const start = (await page.evaluate(() => window.vornakle.stats.keyToFrameMs.length));
  for (const key of keys) {
    await page.keyboard.press(key);
    await new Promise((r) => setTimeout(r, 120));
  }
  const s = await page.evaluate(() => window.vornakle.stats);
  const frameMs = s.keyToFrameMs.slice(start);
  const presentMs = s.keyToPresentMs.slice(start);
  const describe = (v) => `mean ${(v.reduce((a, b) => a + b, 0) / v.length).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms over ${v.length} keys`;
  const rafGap = await page.evaluate(() => new Promise((resolve) => {
    const t = [];
    const step = (now) => { t.push(now); if (t.length < 31) requestAnimationFrame(step); else resolve((t[30] - t[0]) / 30); };
    requestAnimationFrame(step);
  }));
  console.log('key to frame:');
  console.log(`  key to picture drawn: ${describe(presentMs)}`);
  console.log(`  key to the display frame that shows it: ${describe(frameMs)}; one display frame is ${rafGap.toFixed(1)} ms`);
} finally {
  await browser.close();
  server.close();
}
