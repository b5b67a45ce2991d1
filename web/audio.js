// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The audio worklet: plays the chip's samples (49716 Hz, the context's own rate) in the order
// the reader sent them, and reports how many it has played (which drives the machine clock),
// how many it lacked, and the level of what it played.
// A report every 8192 samples (165 ms; the page counts on between them), whatever the size of
// the render quantum.
const kReportSamples = 8192;

class ChipPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.queued = 0;
    this.run = 0;
    this.played = 0;
    this.underruns = 0;
    this.missing = 0;  // samples of silence played where the queue ran dry, after the first
    this.sinceReport = 0;
    this.sumSquares = 0;
    this.levelCount = 0;
    this.peak = 0;
    this.port.onmessage = (event) => {
      const data = event.data;
      if (data instanceof Int16Array) {
        this.queue.push(data);
        this.queued += data.length;
      } else if (data && data.reset !== undefined) {
        // A new run of the reader: its clock starts from nothing.
        this.Drop();
        this.run = data.reset;
        this.played = 0;
        this.underruns = 0;
        this.missing = 0;
        this.Report();
      } else if (data && data.flush) {
        // The context was stopped: what is queued would come back late, out of its time.
        // It counts as played, so the reader's clock does not wait for it.
        this.played += this.queued;
        this.Drop();
        this.Report();
      }
    };
  }

  Drop() {
    this.queue = [];
    this.offset = 0;
    this.queued = 0;
  }

  Report() {
    this.port.postMessage({
      run: this.run, played: this.played, underruns: this.underruns, missing: this.missing,
      queued: this.queued, rms: this.levelCount ? Math.sqrt(this.sumSquares / this.levelCount) : 0,
      peak: this.peak,
    });
    this.sumSquares = 0;
    this.levelCount = 0;
    this.peak = 0;
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const out = channels[0];
    let filled = 0;
    let sumSquares = 0;
    let peak = this.peak;
    while (filled < out.length && this.queue.length > 0) {
      const buffer = this.queue[0];
      const n = Math.min(out.length - filled, buffer.length - this.offset);
      for (let i = 0; i < n; i++) {
        const s = buffer[this.offset + i] / 32768;
        out[filled + i] = s;
        sumSquares += s * s;
        const a = s < 0 ? -s : s;
        if (a > peak) peak = a;
      }
      filled += n;
      this.offset += n;
      if (this.offset === buffer.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    if (filled < out.length) {
      out.fill(0, filled);
      if (this.played > 0) {
        this.underruns++;
        this.missing += out.length - filled;
      }
    }
    this.queued -= filled;
    this.sumSquares += sumSquares;
    this.peak = peak;
    this.levelCount += filled;
    this.played += filled;
    for (let c = 1; c < channels.length; c++) channels[c].set(out);
    this.sinceReport += out.length;
    if (this.sinceReport >= kReportSamples) {
      this.sinceReport = 0;
      this.Report();
    }
    return true;
  }
}

registerProcessor('vornakle-chip', ChipPlayer);
