// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page's sound: an AudioContext at the chip's own rate, the worklet (audio.js) that plays
// the samples the reader sends, and a gain for mute and volume. It counts what the worklet has
// played (the reader's clock) and says when samples play again after the system stopped the
// context (a call, another app, a device change).
'use strict';
(() => {
  const kRate = 49716;  // the chip's own sample rate

  class ChipSound {
    // audio: the page's record of what plays ({ played, queued, fresh, ... }), kept up to date.
    // onPlaying: samples play again (after a start or a stop). onStateChange: the context's
    // state changed (its name given).
    constructor(audio, { onPlaying, onStateChange }) {
      this.audio = audio;
      this.onPlaying = onPlaying;
      this.onStateChange = onStateChange;
      this.context = null;
      this.node = null;
      this.gain = null;
      this.failed = '';  // why there is no sound, in one line
      this.run = 0;
      this.level = 1;
    }

    get ready() { return this.node !== null; }
    get running() { return this.context !== null && this.context.state === 'running'; }

    async Open() {
      if (!window.AudioContext || !window.AudioWorkletNode) {
        this.failed = 'no sound: this browser has no audio worklet';
        return;
      }
      try {
        // Half a second is queued in the worklet anyway: large buffers, and a large render
        // quantum where the browser takes the hint.
        this.context = new AudioContext({ sampleRate: kRate, latencyHint: 'playback', renderSizeHint: 1024 });
      } catch (e) {
        this.failed = `no sound: this browser does not play audio at ${kRate} Hz`;
        return;
      }
      const context = this.context;
      try {
        // The worklet's samples are the chip's, one for one: a context at another rate would
        // play them at the wrong pitch and drive the clock at the wrong speed.
        if (context.sampleRate !== kRate) {
          throw new Error(`no sound: this browser plays audio at ${context.sampleRate} Hz, not ${kRate} Hz`);
        }
        await context.audioWorklet.addModule('audio.js');
        const node = new AudioWorkletNode(context, 'vornakle-chip',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
        node.port.onmessage = (event) => this.Report(event.data);
        this.gain = context.createGain();
        this.gain.gain.value = this.level;
        node.connect(this.gain).connect(context.destination);
        this.node = node;
        context.addEventListener('statechange', () => this.StateChanged());
      } catch (e) {
        const why = String(e.message || e);
        this.failed = why.startsWith('no sound') ? why : `no sound: ${why}`;
        context.close().catch(() => {});
        this.context = null;
        this.node = null;
      }
    }

    Report(report) {
      if (report.run !== this.run) return;  // from before the latest start
      const a = this.audio;
      a.played = report.played;
      a.underruns = report.underruns;
      a.missing = report.missing;
      a.queued = report.queued;
      a.rms = report.rms;
      a.peak = report.peak;
      a.maxRms = Math.max(a.maxRms, report.rms);
      a.at = performance.now();
      if (!a.fresh && this.running) {
        a.fresh = true;
        a.enabled = true;
        this.onPlaying();
      }
    }

    // A stopped context: what is queued would come back late, out of its time, so it goes, and
    // the reader runs on real time until samples play again.
    StateChanged() {
      const state = this.context.state;
      if (state !== 'running' && state !== 'closed') {
        this.audio.fresh = false;
        this.node.port.postMessage({ flush: true });
      }
      this.onStateChange(state);
    }

    // A new run of the reader: its samples from the first, on the audio clock at once when the
    // context runs (the worklet takes the reset before the samples: one port, in order).
    Reset(run) {
      this.run = run;
      const a = this.audio;
      a.played = 0;
      a.queued = 0;
      a.at = performance.now();
      a.fresh = this.ready && this.running;
      a.enabled = a.fresh;
      if (this.node) this.node.port.postMessage({ reset: run });
    }

    // What the worklet has played, counted on from its last report (never past what was queued
    // then); -1 while nothing plays.
    Played() {
      const a = this.audio;
      if (!this.ready || !a.fresh || !this.running) return -1;
      const since = Math.max(0, performance.now() - a.at) * kRate / 1000;
      return a.played + Math.min(a.queued, Math.floor(since));
    }

    Push(samples) {
      const copy = samples.slice();
      this.node.port.postMessage(copy, [copy.buffer]);
    }

    Resume() {
      const context = this.context;
      if (!context || context.state === 'running' || context.state === 'closed') return Promise.resolve();
      return context.resume().catch(() => {});
    }

    SetLevel(level) {
      this.level = level;
      if (this.gain) this.gain.gain.value = level;
    }
  }

  window.VornakleSound = { ChipSound, kRate };
})();
