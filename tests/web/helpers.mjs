// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// What the browser tests share: the built site (build-web/site) served from 127.0.0.1 to
// headless Chromium, the native reader and vrk screen of the same issue file to compare with.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const build = path.resolve(process.env.VORNAKLE_BUILD || path.join(root, 'build'));
export const site = path.resolve(process.env.VORNAKLE_SITE || path.join(root, 'build-web/site'));
export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
export const issueDir = path.join(build, 'issue');
export const vrk = path.join(build, 'bin/vrk');
export const reader = path.join(build, 'bin/vornakle');

export let skipReason = '';
if (!fs.existsSync(chromiumPath)) skipReason = `no Chromium at ${chromiumPath} (Debian package chromium)`;
export let puppeteer = null;
if (!skipReason) {
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch (e) {
    skipReason = 'puppeteer-core is not installed (npm ci in tests/web)';
  }
}
if (!skipReason) {
  for (const f of [path.join(site, 'index.html'), path.join(site, 'vornakle.wasm'), vrk, reader]) {
    assert.ok(fs.existsSync(f), `${f} is missing: run sh scripts/build-web.sh after the native build`);
  }
}

// --- the native side --------------------------------------------------------------------

// Decodes an 8-bit RGB PNG (as vrk screen writes) or RGBA PNG (as a browser writes) into RGBA
// bytes.
export function DecodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let bpp = 3;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.ok(body[9] === 2 || body[9] === 6, 'colour type RGB or RGBA');
      bpp = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * bpp;
  const rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? rgb[y * stride + x - bpp] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? rgb[(y - 1) * stride + x - bpp] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rgb[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[4 * i] = rgb[bpp * i];
    rgba[4 * i + 1] = rgb[bpp * i + 1];
    rgba[4 * i + 2] = rgb[bpp * i + 2];
    rgba[4 * i + 3] = 255;
  }
  return { width, height, rgba };
}

// What vrk screen shows after the keys (a blank-separated script), as RGBA pixels and text.
export function NativeScreen(keys, readerArgs = []) {
  const run = (format) => execFileSync(vrk,
    ['screen', '--keys', keys, '--format', format, ...(readerArgs.length ? ['--', ...readerArgs] : [])],
    { cwd: issueDir });
  const png = run('png');
  const text = run('text').toString('utf8');
  return { ...DecodePng(png), text };
}

// --- the page -----------------------------------------------------------------------------

export function Serve(directory, port = 0) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(directory, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(directory) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

export function Stop(server) {
  return new Promise((resolve) => {
    server.closeAllConnections();
    server.close(() => resolve());
  });
}

export async function Launch(extraArgs = []) {
  const args = ['--autoplay-policy=no-user-gesture-required', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath, headless: true, args });
}

export async function WaitFor(page, predicate, arg, what, timeout = 10000) {
  try {
    await page.waitForFunction(predicate, { timeout, polling: 20 }, arg);
  } catch (e) {
    const state = await page.evaluate(() => JSON.stringify({
      state: window.vornakle && window.vornakle.state,
      text: document.getElementById('screen-text').innerText.split('\n').slice(0, 3),
    }));
    assert.fail(`${what}: not within ${timeout} ms (${state})`);
  }
}

export async function Canvas(page) {
  const base64 = await page.evaluate(() => {
    const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 400).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(s);
  });
  return Buffer.from(base64, 'base64');
}

export function PixelsDiffering(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  }
  return n;
}

// Waits until the canvas shows exactly the expected screen (the program may pass through
// other pictures on its way); fails with the number of pixels that differ.
export async function ExpectScreen(page, expected, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let differing = -1;
  while (Date.now() < end) {
    const pixels = await Canvas(page);
    differing = PixelsDiffering(pixels, expected.rgba);
    if (differing === 0) return;
    await new Promise((r) => setTimeout(r, 30));
  }
  assert.fail(`${what}: ${differing} pixels differ from vrk screen`);
}

// The screen's text as the page has it (what "copy text" gives), and the rows of vrk screen's
// text, with the blanks that end a row left out (the page has none).
export function MirrorText(page) {
  return page.evaluate(() => window.vornakle.mirror.Text().replace(/\n$/, ''));
}
export function Rows(text) {
  return text.replace(/\n$/, '').split('\n').map((row) => row.replace(/[ \u00a0]+$/, '')).join('\n');
}

export const kKeyCodes = { Down: 'ArrowDown', Up: 'ArrowUp', Enter: 'Enter', PgDn: 'PageDown',
  PgUp: 'PageUp', Esc: 'Escape', F1: 'F1', F2: 'F2', F3: 'F3', Home: 'Home', End: 'End' };

