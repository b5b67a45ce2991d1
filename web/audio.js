// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The audio worklet: plays the chip's samples (49716 Hz, the context's own rate) in the order
// the reader sent them, and reports how many it has played (which drives the machine clock)
// and the level of what it played.
class ChipPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.run = 0;
    this.played = 0;
    this.underruns = 0;
    this.quanta = 0;
    this.sumSquares = 0;
    this.levelCount = 0;
    this.peak = 0;
    this.port.onmessage = (event) => {
      const data = event.data;
      if (data instanceof Float32Array) {
        this.queue.push(data);
      } else if (data && data.reset !== undefined) {
        // A new run of the reader: its clock starts from nothing.
        this.queue = [];
        this.offset = 0;
        this.run = data.reset;
        this.played = 0;
        this.underruns = 0;
      }
    };
  }

  process(inputs, outputs) {
    const channels = outputs[0];
    const out = channels[0];
    let filled = 0;
    while (filled < out.length && this.queue.length > 0) {
      const buffer = this.queue[0];
      const n = Math.min(out.length - filled, buffer.length - this.offset);
      out.set(buffer.subarray(this.offset, this.offset + n), filled);
      filled += n;
      this.offset += n;
      if (this.offset === buffer.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    if (filled < out.length) {
      out.fill(0, filled);
      if (this.played > 0) this.underruns++;
    }
    for (let i = 0; i < filled; i++) {
      const s = out[i];
      this.sumSquares += s * s;
      const a = Math.abs(s);
      if (a > this.peak) this.peak = a;
    }
    this.levelCount += filled;
    this.played += filled;
    for (let c = 1; c < channels.length; c++) channels[c].set(out);
    // Every 24 quanta (62 ms): what has been played, and the level since the last report.
    if (++this.quanta % 24 === 0) {
      let queued = -this.offset;
      for (const b of this.queue) queued += b.length;
      this.port.postMessage({
        run: this.run, played: this.played, underruns: this.underruns, queued,
        rms: this.levelCount ? Math.sqrt(this.sumSquares / this.levelCount) : 0, peak: this.peak,
      });
      this.sumSquares = 0;
      this.levelCount = 0;
      this.peak = 0;
    }
    return true;
  }
}

registerProcessor('vornakle-chip', ChipPlayer);
