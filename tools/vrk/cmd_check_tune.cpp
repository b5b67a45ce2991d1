// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk check-tune: plays a tune through the chip and reports what a careful listener measures:
// loudness, peak, loop length, each channel's level and how many of its notes are heard,
// dropouts of the mix, how much of the render is new, notes that ring on too long and cuts at
// the loop seam. Ends with exit code 3 when a limit is broken, so that it serves as a check.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "compiler.h"
#include "files.h"
#include "options.h"
#include "platform/quote.h"
#include "tune_check.h"
#include "tune_source.h"

namespace {

using vrk::Bytes;

constexpr int kLimitsBroken = 3;

// The defaults are written again in the help texts in Setup, so a change here needs one there.
struct Options {
  std::string input;
  int tune = 0;
  double seconds = 240;
  double limit = 20;
  double minLoop = 60;
  double cut = 20;
  std::optional<double> target;
  double tolerance = 1.5;
  int lead = 0;
  double dropout = 20;        // LU under the integrated loudness
  double dropoutLimit = 1;    // seconds the mix may stay that far down
  double heard = 15;          // LU from the mix within which a note is heard
  double heardShare = 0.1;    // share of a channel's notes that must be heard
  int minBars = 20;           // distinct bars in the render
  int maxPlays = 6;           // plays of one pattern
};

struct Source {
  std::string name;
  Bytes module;
};

// The title field of a module (bytes 8-47), printable ASCII only.
std::string TitleOf(const Bytes& module) {
  std::string title;
  // Ends at the first zero byte, at byte 48 or at the end of a short module, whichever comes
  // first, so the title may be empty.
  for (std::size_t i = 8; i < 48 && i < module.size() && module[i] != 0; ++i) {
    const std::uint8_t c = module[i];
    // A byte such as 0x1B becomes '?', which keeps control codes out of the terminal; 0x7F is
    // replaced as well.
    title.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  }
  return title;
}


// The file name decides first: a .tune source is compiled here. After that --tune picks one tune
// out of an issue, and IsIssueFile separates a whole issue from a lone module. Run relies on the
// count and the order of the result.
std::vector<Source> Sources(const Options& options) {
  const std::string shown = platform::QuoteName(options.input);
  if (options.input.size() > 5 && options.input.ends_with(".tune")) {
    if (options.tune != 0) throw vrk::Failure{"--tune K reads an issue file, not a tune source"};
    const Bytes text =
        vrk_io::ReadInput(options.input, vrk_io::kMaxTuneSourceBytes, "a tune source");
    // N-name.tune is tune N of the issue and is padded to its size; any other name is not.
    static const std::regex kTuneName{R"(([1-7])-[^/]*\.tune)"};
    // Kept in a variable of its own because match holds iterators into it, so it must outlive the
    // reads of match[1].
    const std::string file = std::filesystem::path(options.input).filename().string();
    std::smatch match;
    // For 3-x.tune match[1] is "3" and '3' - '0' gives 3, the tune whose size is looked up; size 0
    // stands for no padding.
    const std::size_t size = std::regex_match(file, match, kTuneName)
                                 ? vornakle::Tune(match[1].str()[0] - '0').size
                                 : 0;
    Source source{shown, {}};
    std::string error;
    if (!tune::CompileTune({reinterpret_cast<const char*>(text.data()), text.size()},
                           options.input, size, source.module, error)) {
      throw vrk::Failure{error};
    }
    return {source};
  }
  if (options.tune != 0) {
    return {{shown + " tune " + std::to_string(options.tune),
             vrk::TuneFromIssue(options.input, options.tune)}};
  }
  // One notion of a module and of an issue file, as every command has it.
  if (vrk::IsIssueFile(options.input)) {
    const Bytes bytes = vrk_io::ReadInput(options.input, vornakle::kIssueFileSize, "an issue file");
    // The loop below slices at fixed offsets without looking at the length, so only a file of
    // exactly the expected size may reach it.
    if (bytes.size() != vornakle::kIssueFileSize) throw vrk::Failure{shown + ": changed while it was read"};
    std::vector<Source> all;
    // Tune k lands at index k - 1, which is what lets Run find tune 6 at reports[5].
    for (int k = 1; k <= vornakle::kTuneCount; ++k) {
      const std::uint32_t at = vornakle::TuneOffset(k);
      all.push_back({shown + " tune " + std::to_string(k),
                     Bytes(bytes.begin() + at, bytes.begin() + at + vornakle::Tune(k).size)});
    }
    return all;
  }
  Bytes bytes = vrk::ReadModule(options.input);
  return {{shown, std::move(bytes)}};
}

// A silent sound has a loudness of minus infinity, which printf would show as -inf, so a value
// that is not finite becomes a word.
std::string Lufs(double value) {
  char text[32];
  if (std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%.1f", value);
  } else {
    std::snprintf(text, sizeof text, "silent");
  }
  return text;
}

std::string PitchText(const tunecheck::Pitch& p) {
  char text[48];
  std::snprintf(text, sizeof text, "%s %+.0f cents", p.note.c_str(), p.cents);
  return text;
}

// Prints one tune's report; returns the number of limits it breaks.
int PrintReport(const Source& source, const tunecheck::Report& r, const Options& options,
                std::optional<double> target) {
  int broken = 0;
  // Counts and labels in one go from inside the printf argument lists, so it must run exactly once
  // per limit. The same words serve for values that are too low, such as a short loop.
  auto mark = [&broken](bool bad) {
    if (bad) ++broken;
    return bad ? "  <- over the limit" : "";
  };
  const std::string title = TitleOf(source.module);
  std::printf("%s%s, %.0f s played\n", source.name.c_str(),
              title.empty() ? "" : (" \"" + title + "\"").c_str(), r.seconds);
  std::printf("  loudness   %s", std::isfinite(r.loudness)
                                   ? (Lufs(r.loudness) + " LUFS integrated").c_str()
                                   : "silent  <- the tune makes no sound");
  // Silence is counted by hand because its remark is already in the text printed above. With a
  // target set, the next check counts it a second time.
  if (!std::isfinite(r.loudness)) ++broken;
  if (target) {
    // The test is a negated <= so that NaN counts as broken. That happens when this tune and tune
    // 6, which set the target, are both silent: minus infinity less minus infinity is NaN, and a
    // plain > would let it pass.
    const double off = r.loudness - *target;
    std::printf(", %+.1f LU against %.1f%s", off, *target,
                mark(!(std::fabs(off) <= options.tolerance)));
  }
  // log10 of 0 is minus infinity, so a peak of 0 gets a line without figures. Otherwise 16384
  // gives 20 * log10(0.5), about -6.0 dBFS.
  if (r.samplePeak == 0) {
    std::printf("\n  peak       0: not a sound\n");
  } else {
    std::printf("\n  peak       %d of 32767 (%.1f dBFS), true peak %.1f dBTP, RMS %.1f dBFS%s\n",
                r.samplePeak, 20 * std::log10(r.samplePeak / 32768.0), r.truePeak, r.rms,
                mark(r.samplePeak >= 32767));
    std::printf("  DC         %s, left out of the RMS and the loudness\n",
                std::isfinite(r.dc) ? (Lufs(r.dc) + " dBFS").c_str() : "none");
  }
  // A tune that does not come back within the render breaks no limit: the shortest-loop rule
  // applies only to a loop that was found.
  if (r.looped) {
    std::printf("  loop       %.1f s: back to position %d row %d (first played at %.1f s) at %.1f s%s\n",
                r.LoopLength(), r.loopPosition, r.loopRow, r.loopFrom, r.loopAt,
                mark(r.LoopLength() < options.minLoop));
  } else {
    std::printf("  loop       none within %.0f s\n", r.seconds);
  }
  std::printf("  channels   LUFS alone (LU against the mix):\n            ");
  for (int ch = 0; ch < tunecheck::kChannels; ++ch) {
    const double l = r.channels[static_cast<std::size_t>(ch)].loudness;
    std::printf(" %d: %s", ch + 1, Lufs(l).c_str());
    if (std::isfinite(l)) std::printf(" (%+.1f)", l - r.loudness);
    if (ch == 4) std::printf("\n            ");
  }
  std::printf("\n");
  std::printf("  heard      notes within %.0f LU of the mix, per channel (at least %.0f%%):\n            ",
              options.heard, 100 * options.heardShare);
  // Collected over the channels and marked once after the loop, so several unheard channels add
  // one broken limit, while each is pointed out by its own exclamation mark.
  bool unheard = false;
  for (int ch = 0; ch < tunecheck::kChannels; ++ch) {
    const tunecheck::ChannelLevel& c = r.channels[static_cast<std::size_t>(ch)];
    // A channel without notes has no share to judge and is skipped. With 2 of 25 notes heard the
    // share is 0.08, printed as 8%! against the default of 0.1.
    if (c.notes == 0) {
      std::printf(" %d: -", ch + 1);
    } else {
      std::printf(" %d: %.0f%%", ch + 1, 100 * c.HeardShare());
      if (c.HeardShare() < options.heardShare) {
        std::printf("!");
        unheard = true;
      }
    }
    if (ch == 4) std::printf("\n            ");
  }
  std::printf("%s\n", mark(unheard));
  if (r.dropout.seconds > 0) {
    std::printf("  dropout    %.1f s at %.1f s more than %.0f LU under the loudness (%.0f at its deepest)%s\n",
                r.dropout.seconds, r.dropout.start, options.dropout, r.dropout.lowest,
                mark(r.dropout.seconds > options.dropoutLimit));
  } else {
    std::printf("  dropout    none: never more than %.0f LU under the loudness\n", options.dropout);
  }
  if (r.repetition.bars < 0) {
    std::printf("  repetition not measured: the module's patterns cannot be read back\n");
  } else {
    const tunecheck::Repetition& rep = r.repetition;
    std::printf("  repetition %d distinct bars of %d played (%.0f s new)%s; the most played bar %d times,"
                " pattern %d %d times%s\n",
                rep.distinctBars, rep.bars, rep.newSeconds, mark(rep.distinctBars < options.minBars),
                rep.mostBarPlays, rep.mostPlayedPattern, rep.mostPatternPlays,
                mark(rep.mostPatternPlays > options.maxPlays));
  }
  if (r.leadMasked >= 0) {
    std::printf("  lead       channel %d masked by the others in %.0f%% of the frames it sounds in\n",
                options.lead, 100 * r.leadMasked);
  }
  // CheckModule has already applied the limit, so any note in the list breaks it; however many
  // there are, they count as one.
  std::printf("  long notes heard longer than %.0f s without a new key-on or key-off: %zu%s\n",
              options.limit, r.longNotes.size(), mark(!r.longNotes.empty()));
  for (const tunecheck::Note& n : r.longNotes) {
    std::printf("             channel %d at %.1f s: %s", n.channel, n.start,
                PitchText(n.first).c_str());
    // Compared by F-number and block, not by the printed text, so a slide too small to change the
    // rounded cents still shows its end pitch.
    if (n.last.fnum != n.first.fnum || n.last.block != n.first.block) {
      std::printf(" to %s", PitchText(n.last).c_str());
    }
    std::printf(", heard %.1f s, %.0f dB under the mix\n", n.heardFor, n.belowMix);
  }
  if (r.looped) {
    std::printf("  seam cuts  falls of more than %.0f dB across the jump: %zu%s\n", options.cut,
                r.cuts.size(), mark(!r.cuts.empty()));
    for (const tunecheck::SeamCut& c : r.cuts) {
      std::printf("             %s%s: %.1f dBFS before, %s after\n", c.channel == 0 ? "the mix" : "channel ",
                  c.channel == 0 ? "" : std::to_string(c.channel).c_str(), c.beforeDb,
                  std::isfinite(c.afterDb) ? (std::to_string(std::lround(c.afterDb)) + " dBFS").c_str()
                                           : "silence");
    }
  }
  std::printf("  %s\n\n", broken == 0 ? "within the limits"
                                       : (std::to_string(broken) + " limit(s) broken").c_str());
  return broken;
}

// Renders all sources before the first line is printed, so a module that cannot be played ends the
// command without a partial report.
void Run(const Options& options) {
  const std::vector<Source> sources = Sources(options);
  tunecheck::CheckOptions check;
  check.seconds = options.seconds;
  check.longNoteLimit = options.limit;
  check.cutDrop = options.cut;
  check.leadChannel = options.lead;
  check.dropoutBelow = options.dropout;
  check.heardWithin = options.heard;
  std::vector<tunecheck::Report> reports;
  for (const Source& source : sources) {
    try {
      reports.push_back(tunecheck::CheckModule(source.module, check));
    } catch (const std::invalid_argument& e) {
      throw vrk::Failure{source.name + ": " + e.what()};
    }
  }
  // For the whole issue the theme, tune 6, sets the level unless --target gives another.
  std::optional<double> target = options.target;
  // Sources returns either one source or the whole issue, so the count alone tells them apart.
  // Tune 6 picked with --tune gets no target by itself, and its loudness is then only reported. In
  // the whole issue it is measured against itself, a distance of 0 unless it is silent.
  if (!target && sources.size() == static_cast<std::size_t>(vornakle::kTuneCount)) {
    target = reports[5].loudness;
  }
  int broken = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    broken += PrintReport(sources[i], reports[i], options, target);
  }
  std::fflush(stdout);
  // The count runs over all tunes, so one broken limit in one tune is enough. The code is set, not
  // thrown, because the check itself has run to its end.
  if (broken > 0) vrk::SetExitCode(kLimitsBroken);
}

// The options are static because CLI11 keeps references to the fields and fills them in during
// parsing, after Setup has returned; the callback then reads the same object.
void Setup(CLI::App& app) {
  static Options options;
  CLI::App* command = app.add_subcommand(
      "check-tune",
      "Play a tune through the chip and check its loudness, peak, loop, channel levels, notes "
      "heard, dropouts, repetition, long notes and loop seam (exit code 3 when a limit is broken)");
  command->add_option("FILE", options.input,
                      "a tune source (.tune), a module, or the issue file (all seven tunes, or "
                      "--tune K)")
      ->required();
  command->add_option("--tune", options.tune, "tune number 1..7 of the issue file")
      ->check(vrk::WholeNumber(1, vornakle::kTuneCount));
  command->add_option("--seconds", options.seconds, "length of the render (default 240)")
      ->check(vrk::DecimalNumber(1, 3600, "seconds"));
  command->add_option("--limit", options.limit,
                      "longest a note may be heard without a new key-on or key-off, in seconds "
                      "(default 20)")
      ->check(vrk::DecimalNumber(0, 3600, "seconds", true));
  command->add_option("--min-loop", options.minLoop, "shortest loop allowed, in seconds (default 60)")
      ->check(vrk::DecimalNumber(0, 3600, "seconds"));
  command->add_option("--cut", options.cut,
                      "a fall of more than this many dB across the loop seam is a cut (default 20)")
      ->check(vrk::DecimalNumber(0, 200, "dB", true));
  // Left out, the option stays empty, which a plain number could not express because 0 LUFS is
  // itself an accepted target.
  command->add_option("--target", options.target,
                      "loudness the tune should have, in LUFS (for the whole issue: tune 6's)")
      ->check(vrk::DecimalNumber(-100, 0, "LUFS"));
  command->add_option("--tolerance", options.tolerance, "allowed distance from --target, in LU (default 1.5)")
      ->check(vrk::DecimalNumber(0, 100, "LU"));
  command->add_option("--dropout", options.dropout,
                      "the mix has dropped out where its momentary loudness falls more than this "
                      "many LU under its integrated loudness (default 20)")
      ->check(vrk::DecimalNumber(1, 60, "LU"));
  command->add_option("--dropout-limit", options.dropoutLimit,
                      "longest a dropout may last, in seconds (default 1)")
      ->check(vrk::DecimalNumber(0, 60, "seconds"));
  command->add_option("--heard", options.heard,
                      "a note is heard when the channel alone is within this many LU of the mix "
                      "while it sounds (default 15)")
      ->check(vrk::DecimalNumber(0, 60, "LU"));
  command->add_option("--heard-share", options.heardShare,
                      "share of a channel's notes that must be heard, 0 to 1 (default 0.1)")
      ->check(vrk::DecimalNumber(0, 1, ""));
  command->add_option("--min-bars", options.minBars,
                      "fewest distinct 16-row bars the render may hold (default 20)")
      ->check(vrk::WholeNumber(0, 100000));
  command->add_option("--max-plays", options.maxPlays,
                      "most times one pattern may play in the render (default 6)")
      ->check(vrk::WholeNumber(1, 100000));
  // Left out, lead stays 0, a value this check refuses from the user, and the masking is not
  // measured.
  command->add_option("--lead", options.lead,
                      "channel 1..9 that carries the lead: measure how often the others mask it")
      ->check(vrk::WholeNumber(1, 9));
  command->callback([] { Run(options); });
}

}  // namespace

VRK_COMMAND(Setup);
