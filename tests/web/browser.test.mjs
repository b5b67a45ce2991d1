// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The browser edition in headless Chromium, compared with the native reader and vrk screen of
// the same issue file: screens, keys, sound, the text edition, offline.
//   VORNAKLE_BUILD=<native build dir> node --test browser.test.mjs page.test.mjs contract.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Canvas, ExpectScreen, Launch, MirrorText, NativeScreen, Rows, Serve, Stop, WaitFor, chromiumPath,
  issueDir, kKeyCodes, puppeteer, reader, site, skipReason } from './helpers.mjs';

describe('the browser edition', { skip: skipReason || false }, () => {
  let server;
  let browser;
  let base;
  const pages = [];

  before(async () => {
    server = await Serve(site);
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await Launch();
  });

  after(async () => {
    for (const p of pages) await p.close().catch(() => {});
    if (browser) await browser.close();
    if (server) await Stop(server);
  });

  async function Open(url) {
    const page = await browser.newPage();
    pages.push(page);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.errors = errors;
    await page.goto(url);
    await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null,
      'the reader starts');
    return page;
  }

  it('shows the first screen as vrk screen does, pixel for pixel, and mirrors its text', async () => {
    const page = await Open(base);
    const expected = NativeScreen('');
    await ExpectScreen(page, expected, 'the first screen');
    assert.equal(await MirrorText(page), Rows(expected.text));
    assert.deepEqual(page.errors, []);
  });

  it('moves with Down Enter PgDn Esc, and F1 F2, as the native reader does', async () => {
    const page = await Open(base);
    await ExpectScreen(page, NativeScreen(''), 'the first screen');
    const script = [];
    // Then the fonts: F1 the standard one, F2 the issue's own (through the palette flash).
    for (const name of ['Down', 'Enter', 'PgDn', 'Esc', 'F1', 'F2']) {
      script.push(name);
      await page.keyboard.press(kKeyCodes[name]);
      const expected = NativeScreen(script.join(' '));
      await ExpectScreen(page, expected, `after ${script.join(' ')}`);
      assert.equal(await MirrorText(page), Rows(expected.text));
    }
  });

  it('the key bar sends the same keys', async () => {
    const page = await Open(base);
    await ExpectScreen(page, NativeScreen(''), 'the first screen');
    await page.click('#key-bar [data-key="Down"]');
    await page.click('#key-bar [data-key="Down"]');
    await page.click('#key-bar [data-key="Enter"]');
    await page.click('#key-bar [data-key="End"]');
    await ExpectScreen(page, NativeScreen('Down Down Enter End'), 'after the key bar');
  });

  it('Alt+Enter and the button switch full screen, the screen still 720 x 400', async () => {
    const page = await Open(base + '?n');
    const fullScreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await WaitFor(page, () => document.fullscreenElement !== null, null, 'full screen');
    assert.equal(await fullScreen(), 'stage');
    assert.deepEqual(await page.$eval('#screen', (c) => [c.width, c.height]), [720, 400]);
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    await WaitFor(page, () => document.fullscreenElement === null, null, 'back from full screen');
    await page.click('#fullscreen');
    await WaitFor(page, () => document.fullscreenElement !== null, null, 'full screen by the button');
    // Alt+Enter is the page's: the reader got no key from it.
    await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
  });

  it('F3 changes the tune title on row 2', async () => {
    const page = await Open(base);
    const first = NativeScreen('');
    await ExpectScreen(page, first, 'the first screen');
    const before = (await MirrorText(page)).split('\n')[1];
    await page.keyboard.press('F3');
    const expected = NativeScreen('F3');
    await ExpectScreen(page, expected, 'after F3');
    const row = (await MirrorText(page)).split('\n')[1];
    assert.notEqual(row, before);
    assert.equal(row, Rows(expected.text).split('\n')[1]);
  });

  it('plays the chip through the audio worklet', async () => {
    const page = await Open(base);
    await WaitFor(page, () => window.vornakle.audio.enabled && window.vornakle.audio.played > 49716,
      null, 'a second of samples played');
    const audio = await page.evaluate(() => window.vornakle.audio);
    assert.ok(audio.maxRms > 0.001, `level ${audio.maxRms} is above silence`);
    const rate = await page.evaluate(() => new AudioContext({ sampleRate: 49716 }).sampleRate);
    assert.equal(rate, 49716);
  });

  it('offers the text edition with the bytes the native -a writes', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-web-'));
    try {
      fs.copyFileSync(path.join(issueDir, 'm-vrk00h.dat'), path.join(dir, 'm-vrk00h.dat'));
      execFileSync(reader, ['-a'], { cwd: dir, env: { ...process.env, VORNAKLE_HOST: 'headless' } });
      const native = fs.readFileSync(path.join(dir, 'm-vrk00h.txt'));
      const downloads = path.join(dir, 'downloads');
      fs.mkdirSync(downloads);
      const page = await Open(base);
      const session = await page.createCDPSession();
      await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await page.click('#text-edition');
      const file = path.join(downloads, 'm-vrk00h.txt');
      const end = Date.now() + 10000;
      while (!fs.existsSync(file) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
      assert.ok(fs.existsSync(file), 'm-vrk00h.txt was downloaded');
      await new Promise((r) => setTimeout(r, 200));
      assert.ok(fs.readFileSync(file).equals(native), 'the download equals the native text edition');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  it('#article=3 opens article 3', async () => {
    const page = await Open(base + '#article=3');
    await ExpectScreen(page, NativeScreen('Down Down Enter'), 'article 3');
  });

  it('runs without music on ?n, with the clock in real time, and takes the laptop keys', async () => {
    const page = await Open(base + '?n');
    assert.equal(await page.evaluate(() => window.vornakle.audio.enabled), false);
    await ExpectScreen(page, NativeScreen('', ['-n']), 'the first screen');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await ExpectScreen(page, NativeScreen('Down Enter', ['-n']), 'article 2');
    // The laptop alternatives: Space is PgDn, b is PgUp.
    await page.keyboard.press('Space');
    await ExpectScreen(page, NativeScreen('Down Enter PgDn', ['-n']), 'Space as PgDn');
    await page.keyboard.press('KeyB');
    await ExpectScreen(page, NativeScreen('Down Enter PgDn PgUp', ['-n']), 'b as PgUp');
  });

  it('Escape reaches "bye..." and the reader starts again', async () => {
    const page = await Open(base);
    await ExpectScreen(page, NativeScreen(''), 'the first screen');
    await page.keyboard.press('Escape');
    await WaitFor(page, () => window.vornakle.state === 'ended', null, 'the end');
    assert.equal(await page.evaluate(() => window.vornakle.exitCode), 0);
    await ExpectScreen(page, NativeScreen('Esc'), 'the final screen');
    assert.match(await MirrorText(page), /bye\.\.\./);
    assert.equal(await page.$eval('#restart', (b) => b.hidden), false);
    await page.click('#restart');
    await WaitFor(page, () => window.vornakle.state === 'running', null, 'the second run');
    await ExpectScreen(page, NativeScreen(''), 'the first screen again');
  });

  it('opens offline once it has been loaded', async () => {
    const page = await Open(base);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await WaitFor(page, () => navigator.serviceWorker.controller !== null, null,
      'the service worker controls the page');
    const port = server.address().port;
    await Stop(server);
    try {
      await page.reload();
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'running', null,
        'the reader starts offline');
      await ExpectScreen(page, NativeScreen(''), 'the first screen offline');
    } finally {
      server = await Serve(site, port);
    }
  });
});

describe('the browser edition without its issue file', { skip: skipReason || false }, () => {
  it('shows "brak pliku ..." as the DOS screen it ends on, and the text edition says so', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-site-'));
    for (const name of fs.readdirSync(site)) {
      if (name !== 'm-vrk00h.dat') fs.copyFileSync(path.join(site, name), path.join(dir, name));
    }
    const server = await Serve(dir);
    const browser = await Launch();
    try {
      const page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'ended', null, 'the end');
      assert.equal(await page.evaluate(() => window.vornakle.exitCode), 1);
      assert.equal((await MirrorText(page)).split('\n')[0], 'brak pliku m-vrk00h.dat....');
      assert.equal(await page.$eval('#restart', (b) => b.hidden), false);
      await page.click('#text-edition');
      await WaitFor(page, () => /brak pliku/.test(document.getElementById('status').textContent),
        null, 'the text edition\'s message');
    } finally {
      await browser.close();
      await Stop(server);
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('the browser edition without autoplay', { skip: skipReason || false }, () => {
  it('waits on "click to start" until a click', async () => {
    const server = await Serve(site);
    const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
    const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true,
      args: ['--autoplay-policy=user-gesture-required', ...args] });
    try {
      const page = await browser.newPage();
      // Headless Chromium lets every audio context run: this page gets the policy of a browser
      // with a screen, where a context stays suspended until a click or a key.
      await page.evaluateOnNewDocument(() => {
        const Original = window.AudioContext;
        window.AudioContext = class extends Original {
          constructor(options) {
            super(options);
            this.suspend();
          }
        };
      });
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await WaitFor(page, () => window.vornakle && window.vornakle.state === 'waiting', null,
        'the click-to-start screen');
      assert.equal(await page.$eval('#start', (b) => !b.hidden && b.textContent), 'click to start \u2014 with sound');
      await page.click('#start');
      await WaitFor(page, () => window.vornakle.state === 'running', null, 'the reader starts');
      await WaitFor(page, () => window.vornakle.audio.played > 0, null, 'sound after the click');
    } finally {
      await browser.close();
      await Stop(server);
    }
  });
});
