// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The card's output stage: what lies between the YM3014B DAC and the jack of an AdLib-class
// card, as far as it shapes the sound. The card drives its jack from an LM386 power amplifier
// through an electrolytic coupling capacitor, which with the load behind it forms a first-order
// high-pass: it passes the music and blocks the DC that the half-sine and absolute-sine
// waveforms (and any silent operator resting at -1) put on the chip's output.
//
// The corner: the LM386 data sheet's application circuits couple the output with 250 uF, and
// the load a reader of the time plugged in was as often a pair of 32 ohm headphones as small
// speakers; 250 uF into 32 ohm is a time constant of 8 ms, a corner at 1 / (2 pi 8 ms) = 19.9 Hz.
// That leaves the lowest bass notes whole (under 1 dB down at 49 Hz, the G-1 of the tunes) and
// removes DC within a few tens of milliseconds. A line input (10 kohm and more) would put the
// corner far below hearing and let DC stand for seconds; a small 8 ohm speaker would put it at
// 80 Hz and thin the bass more than the music was written for.
//
// Integer arithmetic only, so every build (32-bit, 64-bit, WebAssembly) gives the same samples.
#pragma once
#include <cstddef>
#include <cstdint>

namespace opl2 {

class OutputStage {
 public:
  // The time constant of the coupling capacitor and its load, in seconds.
  static constexpr double kTimeConstant = 250e-6 * 32.0;

  // Filters n samples in place: y[i] = a (y[i-1] + x[i] - x[i-1]), the RC high-pass sampled at
  // the chip's rate, saturated to 16 bits on the way out.
  void Process(std::int16_t* samples, std::size_t n);
  // The capacitor discharged: the state of a card just switched on.
  void Reset() {
    lastIn_ = 0;
    out_ = 0;
  }

 private:
  std::int32_t lastIn_ = 0;  // the previous input sample
  std::int64_t out_ = 0;     // the previous output, in 1/4096 of a sample step
};

}  // namespace opl2
