// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page: loads the reader (vornakle.js / vornakle.wasm) and the issue file behind a start
// screen, runs the reader on the canvas with the keyboard, the key bar, touch and the audio
// worklet, and offers the page's own tools (full screen, sound, keys, screenshot, copy, the text
// edition, continue where you left off). window.vornakle holds the page's state and
// measurements for tests.
'use strict';
(() => {
  const kWidth = 720;
  const kHeight = 400;
  const { Mirror } = window.VornakleMirror;
  const { Place, KeyName, KeysTo, KeysToArticle, ArticleOfHash } = window.VornaklePlace;
  const { FetchCounted, LoadScript, Stamp, Download, FourByThree, Fit } = window.VornakleTools;
  const { ChipSound } = window.VornakleSound;

  const params = new URLSearchParams(location.search);
  const music = !params.has('n');
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const screen = canvas.getContext('2d', { alpha: false });
  const picture = screen.createImageData(kWidth, kHeight);
  const poster = $('poster');
  const startButton = $('start');
  const restartButton = $('restart');
  const continueButton = $('continue');
  const textButton = $('text-edition');
  const muteButton = $('mute');
  const volumeInput = $('volume');
  const statusLine = $('status');
  const soundLine = $('sound-status');
  const mirror = new Mirror($('screen-text'), $('announce'));
  const touch = matchMedia('(pointer: coarse)');
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

  const page = {
    state: 'loading',  // loading, waiting (for a click), starting, running, ended, failed
    exitCode: null,
    runs: 0,
    audio: { enabled: false, played: 0, underruns: 0, missing: 0, queued: 0, rms: 0, peak: 0,
      maxRms: 0, at: 0, fresh: false },
    // Times are performance.now(): milliseconds since the page began to load.
    stats: { loadedMs: 0, firstFrameMs: 0, frames: 0, keys: 0, keyToPresentMs: [], keyToFrameMs: [],
      firstTexts: [], messages: 0 },
    load: { loaded: 0, total: 0, error: '' },
    output: '',
    place: null,
    mirror,
    get audioContext() { return sound.context; },
  };
  window.vornakle = page;

  function setStatus(text) { statusLine.textContent = text; }
  function setSoundStatus(text) { soundLine.textContent = text; soundLine.hidden = !text; }

  // --- what the page remembers ---------------------------------------------------------------
  const store = {
    get(name, fallback) {
      try {
        const value = localStorage.getItem('vornakle.' + name);
        return value === null ? fallback : JSON.parse(value);
      } catch (e) {
        return fallback;
      }
    },
    set(name, value) {
      try { localStorage.setItem('vornakle.' + name, JSON.stringify(value)); } catch (e) { /* private mode */ }
    },
  };
  // Where the last run left off, as it stood when this run began.
  let savedPlace = store.get('place', null);
  let volume = Math.min(1, Math.max(0, Number(store.get('volume', 1)) || 0));
  let muted = store.get('muted', false) === true;

  // --- the files ------------------------------------------------------------------------------
  let wasmModule = null;
  let issueBytes = null;

  function showProgress() {
    const { loaded, total } = page.load;
    const bar = $('progress');
    const kb = (n) => `${Math.round(n / 1024)} KB`;
    if (total > 0) {
      bar.max = total;
      bar.value = Math.min(loaded, total);
    } else {
      bar.removeAttribute('value');
    }
    $('progress-text').textContent = total > 0 ? `loading: ${kb(loaded)} of ${kb(total)}` : `loading: ${kb(loaded)}`;
  }

  async function loadFiles() {
    const [code, issue] = await Promise.all([
      FetchCounted('vornakle.wasm', {}, page.load, showProgress),
      FetchCounted('m-vrk00h.dat', { cache: 'no-cache' }, page.load, showProgress),
      LoadScript('vornakle.js'),
    ]);
    if (!code.ok) throw new Error(`the reader could not be loaded (${code.why}): reload the page to try again`);
    wasmModule = await WebAssembly.compile(code.bytes);
    // Without the file the reader says so itself ("brak pliku ..."); the page says why.
    issueBytes = issue.ok ? issue.bytes : null;
    if (!issue.ok) {
      page.load.error = `the issue file could not be loaded (${issue.why}): ` +
        (issue.why === 'no connection' ? 'check the connection and reload the page'
          : 'm-vrk00h.dat must stand beside this page on the server');
    }
  }
  const loaded = loadFiles();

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

  // --- sound --------------------------------------------------------------------------------
  const sound = new ChipSound(page.audio, { onPlaying: () => wakeNow(), onStateChange: onAudioState });

  function applyVolume() {
    sound.SetLevel(muted ? 0 : volume);
    muteButton.textContent = muted ? 'unmute' : 'mute';
    muteButton.setAttribute('aria-pressed', String(muted));
    volumeInput.value = String(Math.round(volume * 100));
    volumeInput.setAttribute('aria-valuetext', `${Math.round(volume * 100)}%${muted ? ', muted' : ''}`);
  }
  function setMuted(on) { muted = on; store.set('muted', muted); applyVolume(); }
  function setVolume(v) {
    volume = Math.min(1, Math.max(0, Math.round(v * 10) / 10));
    store.set('volume', volume);
    applyVolume();
  }

  // The system may stop the context at any time: the page asks for the sound back now, when the
  // page is shown again, and at the next click or key, and says so when it stays away.
  let soundTimer = 0;
  function onAudioState(state) {
    clearTimeout(soundTimer);
    if (state === 'running') {
      if (page.state === 'running' || page.state === 'starting') setSoundStatus('');
      return;
    }
    if (state === 'closed' || page.state !== 'running') return;
    sound.Resume();
    soundTimer = setTimeout(() => {
      if (!sound.running && page.state === 'running') {
        setSoundStatus(touch.matches ? 'sound paused: tap the screen to bring it back'
          : 'sound paused: click or press a key to bring it back');
      }
    }, 1000);
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') sound.Resume();
  });
  for (const type of ['pointerdown', 'keydown', 'touchend']) {
    window.addEventListener(type, () => {
      if (page.state === 'running') sound.Resume();
    }, true);
  }

  // --- the reader's run -----------------------------------------------------------------------
  let keys = [];
  let script = [];  // keys the page sends for the reader (continue, #article=N), one at a time
  let scriptTimer = 0;
  let wake = null;
  let wakeTimer = 0;
  let keyTime = -1;
  let runAudio = false;
  let place = new Place(music);
  let placeTimer = 0;
  page.place = place;

  function wakeNow() {
    if (!wake) return;
    clearTimeout(wakeTimer);
    const resume = wake;
    wake = null;
    resume();
  }

  function followKey(name) {
    const article = place.article;
    place.Key(name);
    if (place.article !== article) {
      const url = location.pathname + location.search + (place.article ? `#article=${place.article}` : '');
      history.replaceState(null, '', url);
    }
    continueButton.hidden = true;
    clearTimeout(placeTimer);
    placeTimer = setTimeout(() => { placeTimer = 0; store.set('place', place.Save()); }, 300);
  }

  function queueKey(text, modifiers) {
    if (page.state !== 'running') return;
    keys.push({ text, modifiers });
    followKey(KeyName(text, modifiers));
    if (keyTime < 0) keyTime = performance.now();
    wakeNow();
  }

  // The BIOS keeps 15 keys: a script goes in one key at a time, slower after F1 and F2 (the
  // flash holds the keyboard for 0.4 s).
  function sendKeys(names) {
    script.push(...names);
    if (!scriptTimer) nextScripted();
  }
  function nextScripted() {
    scriptTimer = 0;
    if (page.state !== 'running' || script.length === 0) return;
    const name = script.shift();
    queueKey('\t' + name, 0);
    scriptTimer = setTimeout(nextScripted, name === 'F1' || name === 'F2' ? 700 : 25);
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
    text(text, attributes) {
      const firstTexts = page.stats.firstTexts;
      if (firstTexts.length < 16) firstTexts.push({ ms: performance.now(), text });
      mirror.Show(text, attributes);
    },
    reducedMotion() { return reducedMotion.matches; },
    audioPlayed() { return runAudio ? sound.Played() : -1; },
    audioPush(samples) {
      sound.Push(samples);
      page.stats.messages++;
    },
    stdout(bytes) { page.output += new TextDecoder('latin1').decode(bytes); },
    end(exitCode) {
      page.state = 'ended';
      page.exitCode = exitCode;
      place.ended = true;
      clearTimeout(scriptTimer);
      scriptTimer = 0;
      script = [];
      restartButton.hidden = false;
      continueButton.hidden = true;
      setStatus(page.load.error || (exitCode === 0 ? 'The reader has ended.' : 'The reader has stopped.'));
      // After whatever handler brought the end (a key, a tap on the key bar) is done with focus.
      setTimeout(() => restartButton.focus(), 0);
    },
  };

  function startReader(thenKeys = []) {
    if (placeTimer) {  // the last run's place, not yet written
      clearTimeout(placeTimer);
      store.set('place', place.Save());
    }
    savedPlace = store.get('place', null);
    page.state = 'running';
    page.exitCode = null;
    page.output = '';
    page.runs++;
    keys = [];
    script = [];
    keyTime = -1;
    place = new Place(music);
    page.place = place;
    mirror.Reset();
    runAudio = music && sound.ready;
    sound.Reset(page.runs);
    restartButton.hidden = true;
    poster.hidden = true;
    setStatus(page.load.error);
    setSoundStatus(music && !runAudio ? sound.failed || 'no sound' : '');
    canvas.focus();
    instantiate(music ? [] : ['-n'], readerHost).catch((e) => {
      setStatus('The reader could not start: ' + e);
    });
    const article = ArticleOfHash(location.hash);
    const start = thenKeys.length ? thenKeys : article ? KeysToArticle(place, article) : [];
    if (start.length) setTimeout(() => sendKeys(start), 50);
    continueButton.hidden = !(Place.Worth(savedPlace) && !start.length);
  }

  window.addEventListener('hashchange', () => {
    const n = ArticleOfHash(location.hash);
    if (page.state === 'running' && n && n !== place.article) sendKeys(KeysToArticle(place, n));
  });

  // --- keys -----------------------------------------------------------------------------------
  // The browser's own use of these keys is kept from it while the reader runs, wherever the
  // focus is (F1 help, F3 find, F5 reload, the arrows scrolling the page...).
  const kReaderKeys = new Set(['Enter', 'NumpadEnter', 'Escape', 'Backspace', 'Space',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
    'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);

  // Pressed alone they make no code; with another key they are that key's modifiers.
  const kModifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
    'NumLock', 'ScrollLock']);

  // The page's own keys, as the window has them; true when the key was one.
  function pageKey(event) {
    const ctrlShift = event.ctrlKey && event.shiftKey && !event.altKey;
    let act = null;
    if (event.code === 'Enter' && event.altKey) act = () => { if (!event.repeat) toggleFullScreen(); };
    else if ((ctrlShift && event.code === 'KeyM') || event.key === 'AudioVolumeMute') act = () => setMuted(!muted);
    else if ((ctrlShift && event.code === 'ArrowUp') || event.key === 'AudioVolumeUp') act = () => setVolume(volume + 0.1);
    else if ((ctrlShift && event.code === 'ArrowDown') || event.key === 'AudioVolumeDown') act = () => setVolume(volume - 0.1);
    else if (event.code === 'F12' && !event.ctrlKey && !event.altKey && !event.shiftKey) act = () => { if (!event.repeat) takeScreenshot(); };
    else if ((ctrlShift && event.code === 'KeyC') || (event.ctrlKey && !event.shiftKey && event.code === 'Insert')) act = () => copyText();
    if (!act) return false;
    event.preventDefault();
    act();
    return true;
  }

  function isFormControl(element) {
    return element && (element.tagName === 'INPUT' || element.tagName === 'SELECT' ||
      element.tagName === 'TEXTAREA' || element.isContentEditable);
  }

  window.addEventListener('keydown', (event) => {
    if (kModifierKeys.has(event.key) || event.metaKey) return;
    const legend = $('legend');
    if (legend.open) return;  // the legend's own keys (Esc closes it)
    const target = document.activeElement;
    if (isFormControl(target)) return;
    if (pageKey(event)) return;
    if (page.state !== 'running') return;
    // A focused button of the page keeps Enter and Space (it is pressed), and Tab moves the
    // focus as on any page; the reader has everything else.
    if (event.code === 'Tab') return;
    if (target && target.tagName === 'BUTTON' && target !== canvas &&
        (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space')) return;
    // Ctrl with a letter reaches the reader too, but the browser keeps Ctrl+W, Ctrl+T...
    if (kReaderKeys.has(event.code) || event.code.startsWith('Numpad') ||
        (!event.ctrlKey && event.key.length === 1) || event.altKey) {
      event.preventDefault();
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    queueKey(event.code + '\t' + event.key, modifiers);
  }, true);

  // Key bar buttons never take the focus (tabindex -1, and a press keeps it where it was): a
  // held button repeats its key as a held key does.
  for (const button of document.querySelectorAll('#key-bar button')) {
    let repeatTimer = 0;
    let pointerPress = false;
    const stop = () => { clearTimeout(repeatTimer); repeatTimer = 0; button.classList.remove('held'); };
    const send = () => queueKey('\t' + button.dataset.key, 0);
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (event.button !== 0) return;
      pointerPress = true;
      button.classList.add('held');
      send();
      const repeats = button.dataset.key !== 'Esc' && button.dataset.key !== 'Enter';
      if (repeats) {
        const again = (delay) => { repeatTimer = setTimeout(() => { send(); again(80); }, delay); };
        again(400);
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, stop);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      // A click without a pointer press: a screen reader or a keyboard pressed the button.
      if (!pointerPress) send();
      pointerPress = false;
      if (page.state === 'running' && document.activeElement !== canvas) canvas.focus();
    });
  }

  // Touch on the screen: a swipe up is PgDn and a swipe down PgUp; a tap on a title of the
  // menu moves the highlight there (Up and Down keys), and a tap on the highlighted one is Enter.
  let touchStart = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    touchStart = { x: event.clientX, y: event.clientY, t: performance.now() };
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!touchStart || event.pointerType === 'mouse') return;
    const dx = event.clientX - touchStart.x;
    const dy = event.clientY - touchStart.y;
    touchStart = null;
    const box = canvas.getBoundingClientRect();
    const cell = box.height / 25;
    if (Math.abs(dy) > Math.max(2 * cell, 30) && Math.abs(dy) > 1.5 * Math.abs(dx)) {
      queueKey('\t' + (dy < 0 ? 'PgDn' : 'PgUp'), 0);
      return;
    }
    if (Math.abs(dx) > 12 || Math.abs(dy) > 12) return;
    tapRow(Math.floor((event.clientY - box.top) / cell), Math.floor((event.clientX - box.left) / (box.width / 80)));
  });
  canvas.addEventListener('pointercancel', () => { touchStart = null; });
  canvas.style.touchAction = 'none';

  function tapRow(row, column) {
    const h = mirror.highlight;
    if (!h || column < h.left || column > h.right) return;
    if (row === h.row) { queueKey('\tEnter', 0); return; }
    // Only titles of the list: every row from the highlight to the tapped one has text there.
    const step = row > h.row ? 1 : -1;
    for (let r = h.row + step; r !== row + step; r += step) {
      const cells = Array.from(mirror.lines[r] || '').slice(h.left, h.right + 1).join('');
      if (!/\p{L}/u.test(cells)) return;
    }
    const name = step > 0 ? 'Down' : 'Up';
    for (let r = h.row; r !== row; r += step) queueKey('\t' + name, 0);
  }

  // --- the page's tools -------------------------------------------------------------------------
  const stage = $('stage');
  // Full screen is the screen with the key bar; where the browser has no full screen for a page
  // (an iPhone's), the stage fills the window instead.
  const isFull = () => document.fullscreenElement === stage || document.body.classList.contains('filled');
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    } else {
      document.body.classList.toggle('filled');
      layout();
    }
    if (page.state === 'running') canvas.focus();
  }
  $('fullscreen').addEventListener('click', toggleFullScreen);
  restartButton.addEventListener('click', () => startReader());
  continueButton.addEventListener('click', () => {
    const keysBack = KeysTo(savedPlace, music);
    continueButton.hidden = true;
    if (page.state === 'running') sendKeys(keysBack);
    else begin(null, keysBack);
  });
  muteButton.addEventListener('click', () => setMuted(!muted));
  volumeInput.addEventListener('input', () => setVolume(Number(volumeInput.value) / 100));
  $('keys').addEventListener('click', () => $('legend').showModal());
  $('legend-close').addEventListener('click', () => $('legend').close());
  $('legend').addEventListener('close', () => { if (page.state === 'running') canvas.focus(); });
  $('screenshot').addEventListener('click', () => takeScreenshot());
  $('copy').addEventListener('click', () => copyText());

  function takeScreenshot() {
    if (page.stats.frames === 0) return;
    const name = `vornakle-${Stamp()}`;
    canvas.toBlob((blob) => Download(blob, `${name}.png`), 'image/png');
    FourByThree(screen.getImageData(0, 0, kWidth, kHeight).data)
      .toBlob((blob) => Download(blob, `${name}-4x3.png`), 'image/png');
    setStatus(`screenshot: ${name}.png and ${name}-4x3.png`);
  }
  async function copyText() {
    const text = mirror.Text();
    try {
      await navigator.clipboard.writeText(text);
      setStatus('the screen\'s text is copied');
    } catch (e) {
      setStatus('copying was refused by the browser');
    }
  }

  // --- the text edition -------------------------------------------------------------------------
  // Runs the program's own "-a" in an instance of its own and returns the file it wrote.
  async function runTextEdition() {
    await loaded;
    return new Promise((resolve, reject) => {
      let module = null;
      let output = '';
      const host = {
        wait(ms, resume) { setTimeout(resume, ms); },
        nextKey() { return null; },
        present() {},
        text() {},
        reducedMotion() { return false; },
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

  let textBusy = false;
  textButton.addEventListener('click', async () => {
    if (textBusy) return;
    textBusy = true;
    textButton.setAttribute('aria-busy', 'true');
    if (!wasmModule) setStatus('text edition: waiting for the reader to load...');
    try {
      const bytes = await runTextEdition();
      Download(new Blob([bytes], { type: 'text/plain' }), 'm-vrk00h.txt');
      setStatus('text edition: m-vrk00h.txt');
    } catch (e) {
      setStatus('text edition: ' + (e && e.message ? e.message : e));
    } finally {
      textBusy = false;
      textButton.removeAttribute('aria-busy');
      if (page.state === 'running') canvas.focus();
    }
  });

  // --- layout -----------------------------------------------------------------------------------
  // The screen as large as the room above the key bar allows (tools.js's Fit).
  function layout() {
    const display = $('display');
    const full = isFull();
    // A portrait phone's key bar takes the room the screen leaves: the screen is sized first.
    const portrait = touch.matches && innerHeight > innerWidth;
    const bar = portrait ? 3 * 62 : $('key-bar').offsetHeight + 6;
    const above = full ? 0 : stage.offsetTop;
    // On a short screen (a phone on its side) the tools wait below, a scroll away.
    const below = full || innerHeight < 500 ? 0 : $('tools').offsetHeight + 6;
    const room = Fit(stage.clientWidth || innerWidth, Math.max(150, innerHeight - above - bar - below),
      devicePixelRatio || 1);
    display.style.width = `${room.width}px`;
    display.style.height = `${room.height}px`;
    display.classList.toggle('whole', room.whole);
    page.layout = room;
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  touch.addEventListener('change', layout);

  // --- start ------------------------------------------------------------------------------------
  let startKeys = [];
  // The first click or key: sound may start now (browsers allow it only after one). A click
  // while the files load is kept, and the reader starts as soon as they are in.
  function begin(event, thenKeys = []) {
    if (page.state !== 'loading' && page.state !== 'waiting') return;
    if (event && event.target && event.target.closest && event.target.closest('#tools, #legend, #continue')) return;
    if (event) event.preventDefault();
    if (thenKeys.length) startKeys = thenKeys;
    sound.Resume();
    poster.classList.add('started');
    if (page.state === 'loading') {
      page.startWanted = true;
      $('start').textContent = 'starting as soon as it has loaded';
      return;
    }
    page.state = 'starting';
    const timeout = new Promise((resolve) => setTimeout(resolve, 1000));
    const resumed = sound.Resume();
    Promise.race([resumed, timeout]).catch(() => {}).finally(() => startReader(startKeys));
  }
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented) return;
    if (!(kModifierKeys.has(event.key) || event.code === 'Tab' || isFormControl(document.activeElement))) begin(event);
  }, true);
  poster.addEventListener('pointerdown', (event) => begin(event));
  startButton.addEventListener('click', () => begin(null));

  async function main() {
    const words = touch.matches ? 'tap' : 'click';
    $('start').textContent = music ? `${words} to start \u2014 with sound` : `${words} to start`;
    $('motion-note').hidden = !reducedMotion.matches;
    reducedMotion.addEventListener('change', () => { $('motion-note').hidden = !reducedMotion.matches; });
    applyVolume();
    layout();
    showProgress();
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('service-worker.js').catch((e) => console.warn(e));
    }
    try {
      await Promise.all([loaded, music ? sound.Open() : null]);
    } catch (e) {
      page.state = 'failed';
      page.load.error = e.message || String(e);
      $('progress-box').hidden = true;
      $('load-error').textContent = page.load.error;
      poster.classList.add('failed');
      setStatus(page.load.error);
      return;
    }
    page.stats.loadedMs = performance.now();
    $('progress-box').hidden = true;
    if (page.load.error) $('load-error').textContent = page.load.error;
    page.state = 'waiting';
    // Clicked while loading, or without the issue file, or without music, or when sound may
    // already play: nothing waits.
    if (page.startWanted || !music || !sound.ready || sound.running || !issueBytes) {
      begin(null);
      return;
    }
    continueButton.hidden = !Place.Worth(savedPlace);
  }

  main().catch((e) => setStatus('The reader could not load: ' + e));
})();
