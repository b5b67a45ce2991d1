// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// libsoxr as a pulled stream: soxr_output asks the input function for chip samples.
#include "host/window/resampler.h"

#include <soxr.h>

#include <algorithm>

namespace host {

Resampler::Resampler(std::uint32_t inRate, std::uint32_t outRate, Source source, void* context)
    : inRate_(inRate), outRate_(outRate), source_(source), context_(context) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  // One thread: the resampler runs inside the device's callback, and no other thread may.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(inRate, outRate, 1, &error, &io, &quality, &runtime);
  if (!error) error = soxr_set_input_fn(soxr_, &Resampler::Input, this, kPull);
  if (error) {
    error_ = error;
    soxr_delete(soxr_);
    soxr_ = nullptr;
  }
}

Resampler::~Resampler() { soxr_delete(soxr_); }

std::size_t Resampler::Input(void* self, const void** data, std::size_t requested) {
  auto& r = *static_cast<Resampler*>(self);
  const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(requested, kPull));
  r.source_(r.context_, r.input_.data(), count);
  r.pulled_ += count;
  *data = r.input_.data();
  return count;
}

void Resampler::Generate(float* out, std::size_t frames) {
  std::size_t done = soxr_ ? soxr_output(soxr_, out, frames) : 0;
  // The source never runs dry, so soxr fills every frame; silence only if it failed.
  std::fill(out + done, out + frames, 0.0f);
  produced_ += frames;
}

double Resampler::Ahead() const {
  return static_cast<double>(pulled_) -
         static_cast<double>(produced_) * inRate_ / outRate_;
}

}  // namespace host
