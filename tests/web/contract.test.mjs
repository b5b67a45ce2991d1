// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The hosts' contract (src/host/common/host.h) held against the browser host, as the native
// hosts are in tests/e2e/host_contract_e2e_test.cpp: the contract probe built for the browser
// (build-web/contract, made by scripts/build-web.sh) runs on the page in place of the reader,
// through the page's own keys, waits, screenshot and copy. What the native suite checks that
// has no place here:
// - Idle never advancing the clock: the browser host is its own clock driver by design (one
//   thread), and runs the clock at its waits; here the clock must follow real time and never
//   run ahead of it.
// - The end request: the page never asks a running program to end (a closed tab takes the
//   program with it), so there is no Escape feed to check.
// - Held standard output: there is no terminal to give back; standard output is the page's.
//   VORNAKLE_BUILD=<native build dir> node --test contract.test.mjs
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DecodePng, Launch, Serve, Stop, WaitFor, build, root, skipReason } from './helpers.mjs';

const contract = path.resolve(process.env.VORNAKLE_CONTRACT || path.join(root, 'build-web/contract'));
const nativeProbe = path.join(build, 'bin/host_contract_probe');

// The native probe's picture scenario through the headless host: its screenshot files (4:3
// first, as their names sort) and the screen's text, as every native host gives them.
function NativePicture() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-contract-'));
  try {
    const shots = path.join(dir, 'shots');
    const results = path.join(dir, 'results.txt');
    execFileSync(nativeProbe, ['headless', 'picture', results],
      { env: { ...process.env, VORNAKLE_SCREENSHOTS: shots, VORNAKLE_AUDIO: 'none' }, stdio: 'pipe' });
    const files = fs.readdirSync(shots).sort().map((f) => fs.readFileSync(path.join(shots, f)));
    return { files, text: fs.readFileSync(results + '.text', 'utf8') };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe('the host contract over the browser host', { skip: skipReason || false }, () => {
  let server;
  let browser;
  let base;

  before(async () => {
    for (const f of [path.join(contract, 'vornakle.wasm'), nativeProbe]) {
      assert.ok(fs.existsSync(f), `${f} is missing: run sh scripts/build-web.sh after the native build`);
    }
    server = await Serve(contract);
    base = `http://127.0.0.1:${server.address().port}/`;
    browser = await Launch();
  });

  after(async () => {
    if (browser) await browser.close();
    if (server) await Stop(server);
  });

  // Runs the probe's scenario on the page (without music, unless asked: the clock is then the
  // real-time one); whenReady(page) runs once the host is up. Returns the probe's results, the
  // page's standard output and the samples it played; fails when the probe did not end cleanly.
  async function Probe(scenario, whenReady, context = browser, music = false) {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    try {
      await page.goto(`${base}?${music ? '' : 'n&'}probe=${scenario}`);
      await WaitFor(page, () => window.vornakleProbe && window.vornakleProbe.lines.includes('ready=1'),
        null, `the ${scenario} scenario begins`);
      if (whenReady) await whenReady(page);
      await WaitFor(page, () => window.vornakle.state === 'ended', null, `the ${scenario} scenario ends`);
      const { lines, files, output, exitCode, played } = await page.evaluate(() => ({ ...window.vornakleProbe,
        output: window.vornakle.output, exitCode: window.vornakle.exitCode, played: window.vornakle.audio.played }));
      const results = Object.fromEntries(lines.map((line) => line.split(/=(.*)/s).slice(0, 2)));
      assert.equal(results.exit, '0', `the probe ran to its end: ${lines}`);
      assert.equal(exitCode, 0);
      assert.deepEqual(errors, []);
      return { results, files, output, played };
    } finally {
      await page.close();
    }
  }

  // Twenty Idles with the interrupts off: the clock stands in every native host; here it is
  // the host's own, run at each wait before it gives the event loop back. Without music it
  // follows real time; with music, the samples the page has played and the half second it
  // keeps queued. It never runs ahead of that, and it runs on (about a wait behind, at most a
  // tenth of a second; half the time is the bound a busy machine still keeps).
  for (const { music, ahead } of [{ music: false, ahead: 2 }, { music: true, ahead: 502 }]) {
    it(`runs the clock at its waits, never ahead of ${music ? 'the music played' : 'real time'}`, async () => {
      const { results, played } = await Probe('idle', null, browser, music);
      if (music) assert.ok(played > 0, 'the page played the samples');
      const machineMs = Number(results.idle_machine_ms);
      const realMs = Number(results.idle_real_ms);
      assert.ok(machineMs <= realMs + ahead && machineMs >= realMs / 2,
        `the clock ran ${machineMs} ms in ${realMs} ms`);
      const sinceMs = Number(results.machine_ms);
      const sinceRealMs = Number(results.real_ms);
      assert.ok(sinceMs <= sinceRealMs + ahead,
        `the clock ran ${sinceMs} ms since the host began, ${sinceRealMs} ms ago`);
    });
  }

  it('a run of pauses lasts its sum', async () => {
    // The page's timers fire late (a nested one no sooner than 4 ms): each pause is measured
    // from where the last one ended, so the run still lasts 300 ms, not 300 timers.
    const { results } = await Probe('pauses');
    const ms = Number(results.pause_real_ms);
    assert.ok(ms >= 300 && ms < 450, `300 pauses of 1 ms took ${ms} ms`);
  });

  it('drops the keys beyond the BIOS buffer, keeping none for later', async () => {
    const { results } = await Probe('keys', async (page) => {
      await page.keyboard.type('a'.repeat(40));
      await page.evaluate(() => { window.vornakleProbe.sent = true; });
    });
    assert.equal(results.keys_waiting, '15', 'the BIOS buffer holds 15 keys');
    assert.equal(results.keys_later, '0', 'the host kept dropped keys for later');
  });

  it('Finish is idempotent; standard output reaches the page once', async () => {
    const { results, output } = await Probe('finish');
    assert.equal(results.finished, '2');
    assert.equal(output, 'held output\n');
  });

  it('the page\'s screenshot and copy give what every native host gives for the same screen', async () => {
    const native = NativePicture();
    const context = await browser.createBrowserContext();
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'vornakle-contract-shots-'));
    try {
      await context.overridePermissions(base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      let copied = '';
      let shots = [];
      const { files } = await Probe('picture', async (page) => {
        await WaitFor(page, () => window.vornakleProbe.lines.includes('acted=1'), null, 'the screen is drawn');
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
          browserContextId: context.id });
        await page.click('#screenshot');
        const end = Date.now() + 5000;
        let names = [];
        while (Date.now() < end) {
          names = fs.readdirSync(downloads).filter((f) => f.endsWith('.png')).sort();
          if (names.length === 2) break;
          await new Promise((r) => setTimeout(r, 50));
        }
        assert.equal(names.length, 2, `downloads: ${names}`);
        await new Promise((r) => setTimeout(r, 100));  // the last bytes of the downloads
        shots = names.map((f) => fs.readFileSync(path.join(downloads, f)));
        await page.click('#copy');
        await WaitFor(page, () => /copied/.test(document.getElementById('status').textContent), null, 'copied');
        copied = await page.evaluate(() => navigator.clipboard.readText());
        await page.keyboard.press('Escape');
      }, context);
      assert.ok(native.text.includes('HOST CONTRACT'), native.text);
      // The text, byte for byte: what the browser host's core saw, what the page copied, and
      // what the native hosts copy.
      assert.equal(files.text, native.text);
      assert.equal(copied, native.text);
      // The pictures, pixel for pixel (the page's PNG encoder is the browser's, so the files'
      // bytes are its own): the 4:3 one and the 720 x 400 one.
      for (const [i, what] of [[0, '720 x 540'], [1, '720 x 400']]) {
        const got = DecodePng(shots[i]);
        const want = DecodePng(native.files[i]);
        assert.deepEqual([got.width, got.height], [want.width, want.height], what);
        assert.ok(got.rgba.equals(want.rgba), `the ${what} screenshot's pixels differ from the native hosts'`);
      }
    } finally {
      await context.close();
      fs.rmSync(downloads, { recursive: true, force: true });
    }
  });
});
