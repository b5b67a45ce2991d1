// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page around the reader in headless Chromium, as a new reader meets it: sound that comes
// back after the system stopped it, keys that reach the reader wherever the focus is, the start
// screen on a slow line, the screen reader's mirror, reduced motion, full screen with the keys,
// touch, the page's tools, continue where you left off, and a new build after one reload.
//   VORNAKLE_BUILD=<native build dir> node --test page.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { DecodePng, ExpectScreen, Launch, MirrorText, NativeScreen, Rows, Serve, Stop, WaitFor, site,
  skipReason } from './helpers.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Headless Chromium lets every audio context run; this makes the page meet a browser with a
// screen, where a context stays suspended until a click or a key.
function SuspendedAudio() {
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(options) {
      super(options);
      this.suspend();
    }
  };
}

describe('the page', { skip: skipReason || false }, () => {
  let server;
  let browser;
  let base;

  before(async () => {
    server = await Serve(site);
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await Launch();
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await Stop(server);
  });

  // A page of its own (its own storage) on url, running.
  async function Open(url, { setup, viewport } = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    if (viewport) await page.setViewport(viewport);
    if (setup) await setup(page);
    await page.goto(url);
    await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts');
    return page;
  }

  const Audio = (page) => page.evaluate(() => ({ ...window.vornakle.audio }));

  it('brings the sound back after the system suspends the audio, the music going on', async () => {
    const page = await Open(base);
    await WaitFor(page, () => window.vornakle.audio.played > 49716, null, 'a second played');
    // The system takes the audio, and gives it back only at the next gesture.
    await page.evaluate(() => {
      const context = window.vornakle.audioContext;
      window.resumeAudio = context.resume.bind(context);
      context.resume = () => Promise.reject(new DOMException('not allowed', 'NotAllowedError'));
      return context.suspend();
    });
    await WaitFor(page, () => /^sound paused/.test(document.getElementById('sound-status').textContent), null,
      'the page says the sound is paused');
    const stopped = await Audio(page);
    assert.equal(stopped.fresh, false, 'the reader is off the audio clock');
    // F3 while the sound is away: the music's clock runs on real time and takes it.
    const before = (await MirrorText(page)).split('\n')[1];
    await page.keyboard.press('F3');
    await WaitFor(page, (row) => window.vornakle.mirror.Text().split('\n')[1] !== row, before, 'the next tune');
    await page.evaluate(() => {
      window.vornakle.audio.maxRms = 0;
      window.vornakle.audioContext.resume = window.resumeAudio;
    });
    await page.click('#screen');
    await WaitFor(page, (from) => window.vornakle.audio.played > from + 49716 && window.vornakle.audio.maxRms > 0.001,
      stopped.played, 'a second of sound again');
    assert.deepEqual(page.errors, []);
  });

  for (const [refusal, setup, said] of [
    ['the chip\'s rate', () => {
      window.AudioContext = class { constructor() { throw new DOMException('rate', 'NotSupportedError'); } };
    }, 'no sound: this browser does not play audio at 49716 Hz'],
    ['any audio worklet', () => { delete window.AudioWorkletNode; }, 'no sound: this browser has no audio worklet'],
  ]) {
    it(`says in one line when the browser refuses ${refusal}, and reads on without sound`, async () => {
      const page = await Open(base, { setup: (p) => p.evaluateOnNewDocument(setup) });
      assert.equal(await page.$eval('#sound-status', (s) => !s.hidden && s.textContent), said);
      await page.keyboard.press('ArrowDown');
      await ExpectScreen(page, NativeScreen('Down'), 'Down without sound');
    });
  }

  it('plays through a 300 ms stall of the page without a gap', async () => {
    const page = await Open(base);
    await WaitFor(page, () => window.vornakle.audio.played > 2 * 49716, null, 'two seconds played');
    const was = await Audio(page);
    await page.evaluate(() => { const end = performance.now() + 300; while (performance.now() < end) { /* busy */ } });
    await WaitFor(page, (from) => window.vornakle.audio.played > from + 49716, was.played, 'a second more');
    const now = await Audio(page);
    assert.equal(now.missing - was.missing, 0, `${now.missing - was.missing} samples of silence`);
  });

  it('keeps the reader\'s keys from the browser wherever the focus is, the key bar never taking it', async () => {
    const page = await Open(base);
    await ExpectScreen(page, NativeScreen(''), 'the first screen');
    await page.evaluate(() => {
      window.prevented = {};
      window.addEventListener('keydown', (e) => { window.prevented[e.code] = e.defaultPrevented; });
    });
    assert.equal(await page.$$eval('#key-bar button', (b) => b.filter((x) => x.tabIndex !== -1).length), 0);
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    assert.notEqual(focused, 'screen');
    await page.keyboard.press('F3');
    await ExpectScreen(page, NativeScreen('F3'), 'F3 with the focus on a button');
    await page.keyboard.press('F1');
    await ExpectScreen(page, NativeScreen('F3 F1'), 'F1 with the focus on a button');
    assert.deepEqual(await page.evaluate(() => window.prevented), { Tab: false, F3: true, F1: true });
    // A tap on the key bar leaves the focus where it was.
    await page.focus('#screen');
    await page.click('#key-bar [data-key="Down"]');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await ExpectScreen(page, NativeScreen('F3 F1 Down'), 'Down from the key bar');
  });

  for (const [how, end] of [
    ['Esc pressed', (page) => page.keyboard.press('Escape')],
    ['Esc tapped on the key bar', (page) => page.click('#key-bar [data-key="Esc"]')],
  ]) {
    it(`gives "start again" the focus after the end (${how})`, async () => {
      const page = await Open(base + '?n');
      await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
      await end(page);
      await WaitFor(page, () => window.vornakle.state === 'ended', null, 'the end');
      await WaitFor(page, () => document.activeElement && document.activeElement.id === 'restart', null,
        '"start again" focused');
    });
  }

  it('shows the loading on a slow line, keeps a click, and the text edition waits for it', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.evaluateOnNewDocument(SuspendedAudio);
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions',
      { offline: false, latency: 50, downloadThroughput: 200 * 1024, uploadThroughput: 100 * 1024 });
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    await WaitFor(page, () => window.vornakle && window.vornakle.load.loaded > 0, null, 'bytes arriving');
    const progress = await page.evaluate(() => ({ state: window.vornakle.state,
      text: document.getElementById('progress-text').textContent, value: document.getElementById('progress').value }));
    assert.equal(progress.state, 'loading');
    assert.match(progress.text, /^loading: \d+ KB of \d+ KB$/);
    assert.ok(progress.value > 0);
    await page.click('#text-edition');
    await page.click('#poster');
    await WaitFor(page, () => window.vornakle.state === 'running', null, 'the reader starts after loading, without a second click');
    await WaitFor(page, () => /^text edition: (?!waiting)/.test(document.getElementById('status').textContent), null,
      'the text edition done');
    assert.equal(await page.$eval('#status', (s) => s.textContent), 'text edition: m-vrk00h.txt');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('announces the menu\'s selection, a scroll\'s new line, and nothing new after F1', async () => {
    const page = await Open(base + '?n');
    await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
    const said = () => page.evaluate(() => window.vornakle.mirror.announcements.slice());
    await WaitFor(page, () => window.vornakle.mirror.announcements.length > 0, null, 'the first screen said');
    // The mirror is text: the art rows and the drawing in the others are left out.
    const spoken = await page.$$eval('#screen-text > div:not([hidden])', (rows) => rows.map((r) => r.textContent).join('\n'));
    assert.doesNotMatch(spoken, /[\u2500-\u259f]/);
    assert.match(spoken, /Welcome aboard/);
    assert.equal(await page.$eval('[aria-current="true"]', (r) => r.textContent), 'Welcome aboard');
    assert.equal(await page.$eval('h1', (h) => h.textContent.startsWith('Vornakle 00h')), true);
    const cases = [
      ['ArrowDown', 'Down', ['FM synthesis on the OPL2, selected']],
      ['F1', 'Down F1', []],
      ['Enter', 'Down F1 Enter', null],  // a new screen: all of it
      ['ArrowDown', 'Down F1 Enter Down', 1],  // one line scrolled in
    ];
    for (const [key, script, expected] of cases) {
      const from = (await said()).length;
      await page.keyboard.press(key);
      await ExpectScreen(page, NativeScreen(script, ['-n']), `after ${script}`);
      await sleep(700);
      const fresh = (await said()).slice(from);
      if (Array.isArray(expected)) assert.deepEqual(fresh, expected, `after ${script}`);
      else if (expected === null) assert.ok(fresh.length === 1 && fresh[0].split('\n').length > 10, `after ${script}: ${fresh}`);
      else assert.equal(fresh.length === 1 && fresh[0].split('\n').length, expected, `after ${script}: ${fresh}`);
    }
  });

  // The brightest the ground (DAC entry 0) is drawn during the start-up flash.
  async function FlashPeak(reduce) {
    const page = await Open(base + '?n', { setup: async (p) => {
      if (reduce) await p.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      await p.evaluateOnNewDocument(() => {
        window.flashPeak = 0;
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (data, ...rest) {
          // The last pixel is ground on every screen the flash shows.
          window.flashPeak = Math.max(window.flashPeak, data.data[data.data.length - 4]);
          return put.call(this, data, ...rest);
        };
      });
    } });
    await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
    return page.evaluate(() => window.flashPeak);
  }

  it('damps the flash to a quarter for reduced motion, the screen after it unchanged', async () => {
    const full = await FlashPeak(false);
    const damped = await FlashPeak(true);
    assert.ok(full >= 240, `the flash peaks at ${full}`);
    assert.ok(damped <= 70, `the damped flash peaks at ${damped}`);
  });

  it('takes the key bar into full screen', async () => {
    const page = await Open(base + '?n');
    await page.click('#fullscreen');
    await WaitFor(page, () => document.fullscreenElement !== null, null, 'full screen');
    const shown = await page.evaluate(() => {
      const bar = document.getElementById('key-bar');
      const r = bar.getBoundingClientRect();
      return document.fullscreenElement.contains(bar) && r.height > 0 && r.bottom <= innerHeight;
    });
    assert.equal(shown, true);
  });

  it('on a 360 x 740 touch screen: large keys that repeat, swipes, taps on the menu', async () => {
    const page = await Open(base + '?n', { viewport: { width: 360, height: 740, isMobile: true, hasTouch: true } });
    await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
    const sizes = await page.$$eval('#key-bar button', (b) => b.map((x) => x.getBoundingClientRect().height));
    assert.ok(Math.min(...sizes) >= 44, `key bar buttons ${Math.min(...sizes)} px tall`);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360), 'nothing wider than the screen');
    const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; });
    const at = (column, row) => [box.x + (column + 0.5) * box.w / 80, box.y + (row + 0.5) * box.h / 25];
    // The menu's third title is on row 12 (the first on row 10).
    await page.touchscreen.tap(...at(37, 11));
    await ExpectScreen(page, NativeScreen('Down Down', ['-n']), 'a tap on the third title');
    await page.touchscreen.tap(...at(37, 11));
    await ExpectScreen(page, NativeScreen('Down Down Enter', ['-n']), 'a second tap opens it');
    const swipe = async (fromRow, toRow) => {
      const [x, y0] = at(40, fromRow);
      const [, y1] = at(40, toRow);
      await page.touchscreen.touchStart(x, y0);
      for (let i = 1; i <= 5; i++) await page.touchscreen.touchMove(x, y0 + (y1 - y0) * i / 5);
      await page.touchscreen.touchEnd();
    };
    await swipe(18, 8);
    await ExpectScreen(page, NativeScreen('Down Down Enter PgDn', ['-n']), 'a swipe up is PgDn');
    await swipe(8, 18);
    await ExpectScreen(page, NativeScreen('Down Down Enter PgDn PgUp', ['-n']), 'a swipe down is PgUp');
    // Held for a second, Down repeats.
    const down = await page.$('#key-bar [data-key="Down"]');
    const b = await down.boundingBox();
    await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
    await page.mouse.down();
    await sleep(1000);
    await page.mouse.up();
    const moves = await page.evaluate(() => window.vornakle.place.moves.length);
    assert.ok(moves >= 5, `${moves} lines from a held Down`);
  });

  it('remembers mute and volume, and gives the screenshot and the screen\'s text', async () => {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-shots-'));
    try {
      let page = await context.newPage();
      await page.goto(base);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts');
      await page.click('#mute');
      await page.keyboard.down('Control');
      await page.keyboard.down('Shift');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.up('Shift');
      await page.keyboard.up('Control');
      await page.close();
      page = await context.newPage();
      await page.goto(base);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts again');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('mute').getAttribute('aria-pressed'),
        document.getElementById('volume').value]), ['true', '80']);
      await ExpectScreen(page, NativeScreen(''), 'the first screen, the volume keys not the reader\'s');
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir,
        browserContextId: context.id });
      await page.click('#screenshot');
      await WaitFor(page, () => /^screenshot: /.test(document.getElementById('status').textContent), null, 'the screenshot');
      const end = Date.now() + 5000;
      let files = [];
      while (Date.now() < end) {
        files = fs.readdirSync(dir).filter((f) => f.endsWith('.png')).sort();
        if (files.length === 2) break;
        await sleep(50);
      }
      assert.equal(files.length, 2, `files: ${files}`);
      assert.match(files[0], /^vornakle-\d{8}-\d{6}-4x3\.png$/);
      const sizes = files.map((f) => { const p = DecodePng(fs.readFileSync(path.join(dir, f))); return [p.width, p.height]; });
      assert.deepEqual(sizes, [[720, 540], [720, 400]]);
      assert.ok(DecodePng(fs.readFileSync(path.join(dir, files[1]))).rgba.equals(NativeScreen('').rgba), 'the 720 x 400 picture');
      await page.click('#copy');
      await WaitFor(page, () => /copied/.test(document.getElementById('status').textContent), null, 'copied');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(Rows(copied), Rows(NativeScreen('').text));
    } finally {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('continues where the reader left off: article, page, tune and font; the URL follows', async () => {
    const context = await browser.createBrowserContext();
    try {
      let page = await context.newPage();
      await page.goto(base);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts');
      for (const key of ['F3', 'F1', 'ArrowDown', 'ArrowDown', 'Enter', 'PageDown']) {
        await page.keyboard.press(key);
        await sleep(key === 'F1' ? 700 : 60);
      }
      const there = NativeScreen('F3 F1 Down Down Enter PgDn');
      await ExpectScreen(page, there, 'article 3, its second page');
      assert.equal(await page.evaluate(() => location.hash), '#article=3');
      await sleep(500);
      await page.close();
      page = await context.newPage();
      await page.goto(base);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts again');
      assert.equal(await page.$eval('#continue', (b) => !b.hidden && b.textContent), 'continue where you left off');
      await page.click('#continue');
      await ExpectScreen(page, there, 'the same page again', 8000);
      await page.keyboard.press('Escape');
      await ExpectScreen(page, NativeScreen('F3 F1 Down Down Enter PgDn Esc'), 'the menu: the same tune and font');
      assert.equal(await page.evaluate(() => location.hash), '');
      await page.evaluate(() => { location.hash = '#article=5'; });
      await ExpectScreen(page, NativeScreen('F3 F1 Down Down Enter PgDn Esc Down Down Enter'), 'article 5 from the hash');
    } finally {
      await context.close();
    }
  });
});

describe('the page with a file missing on the server', { skip: skipReason || false }, () => {
  for (const [missing, state, where, said] of [
    // No click is needed to see that there is nothing to read; the reader says it its own way.
    ['m-vrk00h.dat', 'ended', '#status', /^the issue file could not be loaded \(404\): m-vrk00h\.dat must stand beside this page/],
    ['vornakle.wasm', 'failed', '#load-error', /^the reader could not be loaded \(404\): reload the page/],
  ]) {
    it(`says the HTTP status and what to do without ${missing}`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-site-'));
      for (const name of fs.readdirSync(site)) {
        if (name !== missing) fs.copyFileSync(path.join(site, name), path.join(dir, name));
      }
      const server = await Serve(dir);
      const browser = await Launch();
      try {
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (e) => errors.push(String(e)));
        await page.evaluateOnNewDocument(SuspendedAudio);
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
        await WaitFor(page, (s) => window.vornakle && window.vornakle.state === s, state, `the page ${state}`);
        assert.match(await page.$eval(where, (s) => s.textContent), said);
        assert.deepEqual(errors, []);
      } finally {
        await browser.close();
        await Stop(server);
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});

// A static server as python's http.server is: Last-Modified from the given date, answers 304 to
// an If-Modified-Since not older than it, no Cache-Control.
function ServeDated(state) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(state.dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(state.dir) || !fs.existsSync(file)) { response.writeHead(404); response.end(); return; }
    const since = request.headers['if-modified-since'];
    if (since && Date.parse(since) >= state.modified.getTime()) { response.writeHead(304); response.end(); return; }
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': state.modified.toUTCString(), 'Date': new Date().toUTCString() });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('a new build of the site', { skip: skipReason || false }, () => {
  it('is complete after one reload, though the server says its files are old', async () => {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-builds-'));
    const make = (name) => {
      const dir = path.join(root, name);
      fs.mkdirSync(dir);
      for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(dir, f));
      fs.appendFileSync(path.join(dir, 'reader.js'), `\nwindow.readerBuild = '${name}';\n`);
      const index = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(dir, 'index.html'), index.replace('<head>', `<head><meta name="build" content="${name}">`));
      const worker = fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8');
      fs.writeFileSync(path.join(dir, 'service-worker.js'), worker.replace(/vornakle-[0-9a-f]+/, `vornakle-${name}`));
      return dir;
    };
    const state = { dir: make('a'), modified: new Date('2024-01-01T00:00:00Z') };
    const next = make('b');
    const server = await ServeDated(state);
    const browser = await Launch();
    try {
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await WaitFor(page, () => navigator.serviceWorker.controller !== null && window.readerBuild === 'a', null,
        'the first build, its service worker in control');
      await page.evaluate(() => navigator.serviceWorker.ready);
      state.dir = next;
      state.modified = new Date('2025-01-01T00:00:00Z');
      await page.reload();
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null, 'the reader starts');
      const builds = await page.evaluate(() => [document.querySelector('meta[name=build]').content, window.readerBuild]);
      assert.deepEqual(builds, ['b', 'b']);
      await WaitFor(page, () => caches.has('vornakle-b'), null, 'the new build\'s cache');
      await WaitFor(page, async () => {
        const cached = await (await caches.open('vornakle-b')).match('reader.js');
        return cached && /readerBuild = 'b'/.test(await cached.text());
      }, null, 'the new cache holds the new reader.js');
    } finally {
      await browser.close();
      await Stop(server);
      fs.rmSync(root, { recursive: true, force: true });
    }
  });
});
