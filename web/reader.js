// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page: loads the reader (vornakle.js / vornakle.wasm) and the issue file, runs the reader
// on the canvas with the keyboard, the key bar and the audio worklet, offers the text edition,
// and shows the end. window.vornakle holds the page's state and measurements for tests.
'use strict';
(() => {
  const kRate = 49716;  // the chip's own sample rate
  const kWidth = 720;
  const kHeight = 400;
  const kArticles = 10;

  const params = new URLSearchParams(location.search);
  const music = !params.has('n');
  const canvas = document.getElementById('screen');
  const screen = canvas.getContext('2d', { alpha: false });
  const picture = screen.createImageData(kWidth, kHeight);
  const startButton = document.getElementById('start');
  const restartButton = document.getElementById('restart');
  const textButton = document.getElementById('text-edition');
  const statusLine = document.getElementById('status');
  const mirror = document.getElementById('screen-text');
  const rows = [];
  for (let i = 0; i < 25; i++) {
    const row = document.createElement('div');
    mirror.appendChild(row);
    rows.push(row);
  }

  const page = {
    state: 'loading',  // loading, waiting (for a click), running, ended
    exitCode: null,
    runs: 0,
    audio: { enabled: false, played: 0, underruns: 0, queued: 0, rms: 0, peak: 0, maxRms: 0 },
    // Times are performance.now(): milliseconds since the page began to load.
    stats: { loadedMs: 0, firstFrameMs: 0, frames: 0, keys: 0, keyToPresentMs: [], keyToFrameMs: [],
      firstTexts: [] },
    output: '',
  };
  window.vornakle = page;

  function setStatus(text) { statusLine.textContent = text; }

  // --- the files --------------------------------------------------------------------------
  let wasmModule = null;
  let issueBytes = null;

  async function loadFiles() {
    const wasm = fetch('vornakle.wasm');
    const issue = fetch('m-vrk00h.dat', { cache: 'no-cache' });
    wasmModule = WebAssembly.compileStreaming
      ? await WebAssembly.compileStreaming(wasm).catch(async () => WebAssembly.compile(await (await fetch('vornakle.wasm')).arrayBuffer()))
      : await WebAssembly.compile(await (await wasm).arrayBuffer());
    try {
      const response = await issue;
      // Without the file the reader says so itself ("brak pliku ...").
      issueBytes = response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch (e) {
      issueBytes = null;
    }
  }

  // A fresh instance of the program for each run: its memory starts as at power-on.
  function instantiate(args, vk) {
    return VornakleModule({
      vk,
      noInitialRun: true,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance));
        return {};
      },
      preRun: [(module) => {
        if (issueBytes) module.FS.writeFile('m-vrk00h.dat', issueBytes);
      }],
    }).then((module) => {
      module.callMain(args);
      return module;
    });
  }

  // --- sound ------------------------------------------------------------------------------
  let audioContext = null;
  let chipNode = null;

  async function openAudio() {
    if (!music || !window.AudioContext || !window.AudioWorkletNode) return;
    try {
      audioContext = new AudioContext({ sampleRate: kRate, latencyHint: 'interactive' });
      // The worklet's samples are the chip's, one for one: a context at another rate would play
      // them at the wrong pitch and drive the clock at the wrong speed.
      if (audioContext.sampleRate !== kRate) throw new Error(`audio at ${audioContext.sampleRate} Hz`);
      await audioContext.audioWorklet.addModule('audio.js');
      chipNode = new AudioWorkletNode(audioContext, 'vornakle-chip',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
      chipNode.port.onmessage = (event) => {
        const report = event.data;
        if (report.run !== page.runs) return;  // from before the latest start
        const a = page.audio;
        a.played = report.played;
        a.underruns = report.underruns;
        a.queued = report.queued;
        a.rms = report.rms;
        a.peak = report.peak;
        a.maxRms = Math.max(a.maxRms, report.rms);
      };
      chipNode.connect(audioContext.destination);
    } catch (e) {
      console.warn('no audio:', e);
      if (audioContext) audioContext.close().catch(() => {});
      audioContext = null;
      chipNode = null;
    }
  }

  function audioRunning() {
    return audioContext !== null && chipNode !== null && audioContext.state === 'running';
  }

  // --- the reader's run ---------------------------------------------------------------------
  let keys = [];
  let wake = null;
  let wakeTimer = 0;
  let keyTime = -1;
  let runAudio = false;

  function wakeNow() {
    if (!wake) return;
    clearTimeout(wakeTimer);
    const resume = wake;
    wake = null;
    resume();
  }

  function queueKey(text, modifiers) {
    if (page.state !== 'running') return;
    keys.push({ text, modifiers });
    if (keyTime < 0) keyTime = performance.now();
    wakeNow();
  }

  const readerHost = {
    wait(ms, resume) {
      wake = resume;
      wakeTimer = setTimeout(wakeNow, ms);
    },
    nextKey() { return keys.shift() || null; },
    present(rgba) {
      picture.data.set(rgba);
      screen.putImageData(picture, 0, 0);
      const now = performance.now();
      const s = page.stats;
      if (s.frames++ === 0) s.firstFrameMs = now;
      if (keyTime >= 0) {
        const from = keyTime;
        keyTime = -1;
        s.keys++;
        s.keyToPresentMs.push(now - from);
        requestAnimationFrame(() => s.keyToFrameMs.push(performance.now() - from));
      }
    },
    text(text) {
      const firstTexts = page.stats.firstTexts;
      if (firstTexts.length < 16) firstTexts.push({ ms: performance.now(), text });
      const lines = text.split('\n');
      for (let i = 0; i < rows.length; i++) {
        const line = lines[i] || '';
        if (rows[i].textContent !== line) rows[i].textContent = line;
      }
    },
    audioPlayed() { return runAudio && audioRunning() ? page.audio.played : -1; },
    audioPush(samples) {
      const buffer = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; i++) buffer[i] = samples[i] / 32768;
      chipNode.port.postMessage(buffer, [buffer.buffer]);
    },
    stdout(bytes) { page.output += new TextDecoder('latin1').decode(bytes); },
    end(exitCode) {
      page.state = 'ended';
      page.exitCode = exitCode;
      restartButton.hidden = false;
      setStatus(exitCode === 0 ? 'The reader has ended.' : 'The reader has stopped.');
      restartButton.focus();
    },
  };

  // The keys a reader would press to open article n from the menu's first line.
  function deepLinkKeys() {
    const match = /^#article=(\d+)$/.exec(location.hash);
    if (!match) return [];
    const n = Number(match[1]);
    if (n < 1 || n > kArticles) return [];
    const names = [];
    for (let i = 1; i < n; i++) names.push('Down');
    names.push('Enter');
    return names;
  }

  function startReader() {
    page.state = 'running';
    page.exitCode = null;
    page.output = '';
    page.runs++;
    page.audio.played = 0;
    keys = [];
    keyTime = -1;
    runAudio = audioRunning();
    page.audio.enabled = runAudio;
    if (chipNode) chipNode.port.postMessage({ reset: page.runs });
    restartButton.hidden = true;
    startButton.hidden = true;
    setStatus(runAudio ? '' : (music ? 'no sound' : ''));
    canvas.focus();
    for (const name of deepLinkKeys()) keys.push({ text: '\t' + name, modifiers: 0 });
    instantiate(music ? [] : ['-n'], readerHost).catch((e) => {
      setStatus('The reader could not start: ' + e);
    });
  }

  // --- keys -------------------------------------------------------------------------------
  // The browser's own use of these keys is kept from it while the reader runs.
  const kReaderKeys = new Set(['Enter', 'NumpadEnter', 'Escape', 'Backspace', 'Space',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
    'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);

  // Pressed alone they make no code; with another key they are that key's modifiers.
  const kModifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
    'NumLock', 'ScrollLock']);

  function toggleFullScreen() {
    const display = document.getElementById('display');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (display.requestFullscreen) {
      display.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }

  window.addEventListener('keydown', (event) => {
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (page.state !== 'running') return;
    // A focused button of the page keeps its own keys (a key bar button sends its key when
    // pressed), and Tab moves the focus as on any page; the reader has everything else.
    const target = document.activeElement;
    if (target && target.tagName === 'BUTTON') return;
    if (event.code === 'Tab' || event.metaKey || kModifierKeys.has(event.key)) return;
    // Ctrl with a letter reaches the reader too, but the browser keeps Ctrl+W, Ctrl+T...
    if (kReaderKeys.has(event.code) || event.code.startsWith('Numpad') ||
        (!event.ctrlKey && event.key.length === 1) || event.altKey) {
      event.preventDefault();
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    queueKey(event.code + '\t' + event.key, modifiers);
  });

  for (const button of document.querySelectorAll('#key-bar button')) {
    // Pressed without taking the focus from the screen.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      queueKey('\t' + button.dataset.key, 0);
      if (document.activeElement === button) return;
      canvas.focus();
    });
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  restartButton.addEventListener('click', () => startReader());

  // --- the text edition ---------------------------------------------------------------------
  // Runs the program's own "-a" in an instance of its own and returns the file it wrote.
  function runTextEdition() {
    return new Promise((resolve, reject) => {
      let module = null;
      let output = '';
      const host = {
        wait(ms, resume) { setTimeout(resume, ms); },
        nextKey() { return null; },
        present() {},
        text() {},
        audioPlayed() { return -1; },
        audioPush() {},
        stdout(bytes) { output += new TextDecoder('latin1').decode(bytes); },
        end(exitCode) {
          // end is called from inside main: the module is there by then.
          setTimeout(() => {
            let bytes = null;
            try {
              bytes = module.FS.readFile('m-vrk00h.txt');
            } catch (e) {
              bytes = null;
            }
            if (exitCode === 0 && bytes) resolve(bytes);
            else reject(new Error(output.trim() || ('exit code ' + exitCode)));
          }, 0);
        },
      };
      instantiate(['-a'], host).then((m) => { module = m; }, reject);
    });
  }
  page.textEdition = runTextEdition;

  textButton.addEventListener('click', async () => {
    textButton.disabled = true;
    try {
      const bytes = await runTextEdition();
      const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = 'm-vrk00h.txt';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      setStatus('text edition: m-vrk00h.txt');
    } catch (e) {
      setStatus('text edition: ' + e.message);
    } finally {
      textButton.disabled = false;
      if (page.state === 'running') canvas.focus();
    }
  });

  // --- start --------------------------------------------------------------------------------
  async function main() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('service-worker.js').catch((e) => console.warn(e));
    }
    await Promise.all([loadFiles(), openAudio()]);
    page.stats.loadedMs = performance.now();
    if (!music || !audioContext || audioContext.state === 'running') {
      startReader();
      return;
    }
    // Browsers start sound only after a click or a key: the reader waits for one.
    page.state = 'waiting';
    startButton.hidden = false;
    const begin = (event) => {
      if (page.state !== 'waiting') return;
      if (event) event.preventDefault();
      window.removeEventListener('keydown', begin, true);
      window.removeEventListener('pointerdown', begin, true);
      page.state = 'starting';
      const resumed = audioContext.resume();
      const timeout = new Promise((resolve) => setTimeout(resolve, 1000));
      Promise.race([resumed, timeout]).finally(startReader);
    };
    window.addEventListener('keydown', begin, true);
    window.addEventListener('pointerdown', begin, true);
    startButton.addEventListener('click', () => begin(null));
  }

  main().catch((e) => setStatus('The reader could not load: ' + e));
})();
