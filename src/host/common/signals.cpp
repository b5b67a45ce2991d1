// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Signal handlers for the hosts: an orderly end first, an emergency restore when that fails.
#include "host/common/signals.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace host::signals {
namespace {

// Time the program gets to reach its orderly exit after a request.
constexpr unsigned kGraceSeconds = 3;

constexpr std::array<int, 4> kEndSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<int> endSignal{0};
std::atomic<Restore> restoreFunction{nullptr};
struct sigaction savedEnd[kEndSignals.size()];
struct sigaction savedCrash[kCrashSignals.size()];
struct sigaction savedAlarm;
bool installed = false;

[[noreturn]] void DieBy(int signal) {
  if (Restore restore = restoreFunction.load()) restore();
  // SIGQUIT's own action dumps core; by now the program has ended in order and there is nothing
  // left to look at, so the death says which signal it was and writes no core file.
  if (signal == SIGQUIT) {
    const struct rlimit none {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void OnEnd(int signal) {
  int expected = 0;
  if (!endSignal.compare_exchange_strong(expected, signal)) DieBy(signal);  // asked twice
  alarm(kGraceSeconds);
}

void OnAlarm(int) { DieBy(endSignal.load() != 0 ? endSignal.load() : SIGALRM); }

void OnCrash(int signal) { DieBy(signal); }

void Set(int signal, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, saved);
}

}  // namespace

void Install(Restore restore) {
  restoreFunction = restore;
  if (installed) return;
  installed = true;
  endSignal = 0;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) Set(kEndSignals[i], &OnEnd, &savedEnd[i]);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    Set(kCrashSignals[i], &OnCrash, &savedCrash[i]);
  }
  Set(SIGALRM, &OnAlarm, &savedAlarm);
}

void Uninstall() {
  if (!installed) return;
  installed = false;
  alarm(0);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &savedEnd[i], nullptr);
  }
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &savedCrash[i], nullptr);
  }
  sigaction(SIGALRM, &savedAlarm, nullptr);
  restoreFunction = nullptr;
}

int EndRequested() { return endSignal.load(); }

void EndByRequestedSignal() {
  const int signal = endSignal.load();
  if (signal != SIGTERM && signal != SIGHUP && signal != SIGINT && signal != SIGQUIT) return;
  Uninstall();
  restoreFunction = nullptr;  // the host has given everything back already
  DieBy(signal);
}

}  // namespace host::signals
