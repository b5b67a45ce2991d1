// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The audio clock without a device: what a callback renders, how far the machine's clock moves
// and where the timer interrupts fall, and the chip's pitch after resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/window/audio_clock.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/ports.h"

namespace host {
namespace {

std::uint64_t ticks = 0;
std::vector<std::uint64_t> tickTimes;
pc::Machine* tickMachine = nullptr;

void CountingHandler() {
  ++ticks;
  tickTimes.push_back(tickMachine->Now());
  pc::Out(pc::kPortPicCommand, pc::kEndOfInterrupt);
}

class AudioClockTest : public testing::Test {
 protected:
  void SetUp() override {
    tickMachine = &machine;
    ticks = 0;
    tickTimes.clear();
  }
  void SetTimer(std::uint16_t count) {
    pc::Out(pc::kPortPitControl, 0x36);
    pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count & 0xFF));
    pc::Out(pc::kPortPitCounter0, static_cast<std::uint8_t>(count >> 8));
  }
  void Tone(std::uint16_t fnum, int block) {
    auto write = [](std::uint8_t reg, std::uint8_t value) {
      pc::Out(pc::kPortOplIndex, reg);
      pc::Out(pc::kPortOplData, value);
    };
    write(0x20, 0x21);  // modulator silent (total level 3Fh), sustained
    write(0x40, 0x3F);
    write(0x60, 0xF0);
    write(0x80, 0x00);
    write(0x23, 0x21);  // carrier: a sine at full level, sustained
    write(0x43, 0x00);
    write(0x63, 0xF0);
    write(0x83, 0x00);
    write(0xC0, 0x00);
    write(0xA0, static_cast<std::uint8_t>(fnum & 0xFF));
    write(0xB0, static_cast<std::uint8_t>(0x20 | block << 2 | fnum >> 8));
  }
  pc::Machine machine;
  pc::CurrentMachine current{machine};
};

TEST_F(AudioClockTest, OneSecondOfCallbacksIsOneSecondOfMachineTime) {
  AudioClock clock(machine, AUDIO_S16SYS, 2, 48000, 1024);
  std::vector<std::uint8_t> buffer(1024 * 4);  // 1024 frames of two 16-bit samples
  constexpr int kCallbacks = 94;               // about two seconds
  for (int i = 0; i < kCallbacks; ++i) clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
  const double seconds = kCallbacks * 1024 / 48000.0;
  const double samples = static_cast<double>(machine.Now()) / pc::kPitClocksPerSample;
  // Ahead by what the stream keeps rendered and what the resampler holds, never by more than
  // 40 ms: the music's timer stays with what is heard.
  EXPECT_GE(samples, seconds * pc::kSampleRate);
  EXPECT_LE(samples, seconds * pc::kSampleRate + 0.040 * pc::kSampleRate);
  EXPECT_EQ(clock.stats().underruns, 0u);
  EXPECT_EQ(clock.stats().callbacks, static_cast<std::uint64_t>(kCallbacks));
}

// The device's time and the machine's never drift apart: at 48 kHz and at 44.1 kHz, how far the
// machine runs ahead of what was heard (the resampler's reach ahead and the blocks it works in)
// keeps the same range in the last ten seconds of a minute of callbacks as in the first ten.
// (The callbacks meet the blocks at other points each time, so the ends of the range move by a
// few samples; a drift of 0.1% would move them by 60 ms, one of 0.0015% by 40 samples.)
TEST_F(AudioClockTest, AMinuteOfSoundIsAMinuteOfMachineTime) {
  for (int rate : {48000, 44100}) {
    SCOPED_TRACE(rate);
    pc::Machine fresh;
    const pc::CurrentMachine freshIsCurrent(fresh);
    AudioClock clock(fresh, AUDIO_S16SYS, 2, rate, 1024);
    std::vector<std::uint8_t> buffer(1024 * 4);
    struct Range {
      double low = 1e9, high = -1e9;
    } first, last;
    const int seconds10 = 10 * rate / 1024, minute = 60 * rate / 1024;
    for (int callbacks = 1; callbacks <= minute; ++callbacks) {
      clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
      const double heard = static_cast<double>(callbacks) * 1024 / rate * pc::kSampleRate;
      const double ahead = static_cast<double>(fresh.Now()) / pc::kPitClocksPerSample - heard;
      ASSERT_GE(ahead, 0);
      ASSERT_LE(ahead, 0.050 * pc::kSampleRate);
      Range& range = callbacks <= seconds10 ? first : last;
      if (callbacks <= seconds10 || callbacks > minute - seconds10) {
        range.low = std::min(range.low, ahead);
        range.high = std::max(range.high, ahead);
      }
    }
    EXPECT_NEAR(last.low, first.low, 40);
    EXPECT_NEAR(last.high, first.high, 40);
    EXPECT_NEAR(clock.stats().consumedSeconds, minute * 1024.0 / rate, 1e-9);
  }
}

TEST_F(AudioClockTest, TimerInterruptsFallOnExactSamples) {
  pc::SetVector(pc::kTimerVector, &CountingHandler);
  SetTimer(23864);  // 50 Hz: 23864 PIT clocks = 994.33 samples
  AudioClock clock(machine, AUDIO_F32SYS, 2, 44100, 512);
  std::vector<std::uint8_t> buffer(512 * 8);
  while (machine.Now() < 2ull * pc::kPitHz) clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
  // The BIOS period under way ends at 65536; from then on one tick every 23864 clocks.
  ASSERT_GE(tickTimes.size(), 97u);
  for (std::size_t i = 0; i < tickTimes.size(); ++i) {
    // Delivered in the sample in which OUT0 rises, never a callback or a chunk later.
    const std::uint64_t due = 65536 + i * 23864;
    EXPECT_GE(tickTimes[i], due) << i;
    EXPECT_LT(tickTimes[i], due + pc::kPitClocksPerSample) << i;
  }
}

TEST_F(AudioClockTest, ThePitchSurvivesResampling) {
  // F-number 577 in block 4: 577 * 49716 / 2^16 = 437.7 Hz.
  Tone(577, 4);
  const double expectedHz = 577.0 * pc::kSampleRate / 65536.0;
  AudioClock clock(machine, AUDIO_S16SYS, 1, 48000, 1024);
  std::vector<std::int16_t> sound;
  std::vector<std::uint8_t> buffer(2048);
  for (int i = 0; i < 48; ++i) {  // about a second
    clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
    const auto* s = reinterpret_cast<const std::int16_t*>(buffer.data());
    sound.insert(sound.end(), s, s + 1024);
  }
  // Count rising zero crossings after the attack.
  int crossings = 0;
  std::size_t first = 0, last = 0;
  double peak = 0;
  for (std::size_t i = 4800; i + 1 < sound.size(); ++i) {
    peak = std::max(peak, std::abs(static_cast<double>(sound[i])));
    if (sound[i] < 0 && sound[i + 1] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  ASSERT_GT(crossings, 100);
  const double hz = (crossings - 1) * 48000.0 / static_cast<double>(last - first);
  EXPECT_NEAR(hz, expectedHz, 1.0);
  EXPECT_GT(peak, 2000);
}

TEST_F(AudioClockTest, WithoutAChipTheDeviceGetsSilence) {
  pc::MachineOptions options;
  options.oplPresent = false;
  pc::Machine quiet(options);
  AudioClock clock(quiet, AUDIO_S16SYS, 2, 48000, 256);
  std::vector<std::uint8_t> buffer(1024, 0x55);
  clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
  for (std::uint8_t byte : buffer) ASSERT_EQ(byte, 0);
  EXPECT_GT(quiet.Now(), 0u);
}

// The volume scales what the device gets, in both sample formats, and nothing else: the machine's
// clock moves exactly as a twin's at full volume, callback for callback.
TEST_F(AudioClockTest, TheVolumeScalesOnlyTheOutput) {
  Tone(577, 4);
  pc::Machine twin;
  {
    const pc::CurrentMachine twinIsCurrent(twin);
    Tone(577, 4);
  }
  struct Format {
    SDL_AudioFormat format;
    int bytes;
  } const formats[] = {{AUDIO_S16SYS, 2}, {AUDIO_F32SYS, 4}};
  for (const Format& f : formats) {
    AudioClock clock(machine, f.format, 1, 48000, 1024);
    AudioClock twinClock(twin, f.format, 1, 48000, 1024);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(1024 * f.bytes));
    std::vector<std::uint8_t> twinBuffer(buffer.size());
    auto rms = [&] {
      clock.Fill(buffer.data(), static_cast<int>(buffer.size()));
      twinClock.Fill(twinBuffer.data(), static_cast<int>(twinBuffer.size()));
      EXPECT_EQ(machine.Now(), twin.Now());
      double sum = 0;
      for (int i = 0; i < 1024; ++i) {
        double v = 0;
        if (f.bytes == 2) {
          std::int16_t sample;
          std::memcpy(&sample, buffer.data() + 2 * i, 2);
          v = sample / 32768.0;
        } else {
          float sample;
          std::memcpy(&sample, buffer.data() + 4 * i, 4);
          v = sample;
        }
        sum += v * v;
      }
      return std::sqrt(sum / 1024);
    };
    for (int i = 0; i < 10; ++i) rms();  // past the attack
    const double full = rms();
    ASSERT_GT(full, 0.01);
    clock.SetVolume(50);
    const double half = rms();
    clock.SetVolume(0);
    EXPECT_EQ(rms(), 0.0);
    clock.SetVolume(100);
    EXPECT_NEAR(rms(), full, full * 0.02);
    EXPECT_NEAR(half, full / 2, full * 0.02) << "format " << f.format;
    clock.SetVolume(250);
    EXPECT_EQ(clock.volume(), 100);
  }
}

}  // namespace
}  // namespace host
