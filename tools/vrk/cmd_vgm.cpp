// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// vrk vgm: the player's register stream as a VGM 1.51 file for YM3812 players, timed from the
// exact sample on which each write happened, looping where the tune comes round, with a full
// GD3 1.00 tag.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "assets/tables.h"
#include "command.h"
#include "files.h"
#include "options.h"
#include "pc/machine.h"
#include "tune_log.h"
#include "tune_source.h"
#include "utf8.h"

namespace {

using vrk::Bytes;
using vrk::TimedWrite;
using vrk::TuneFromIssue;

// VGM counts all its waits and lengths in samples at this rate, whatever rate the chip itself is
// run at.
constexpr std::uint32_t kVgmRate = 44100;
constexpr std::uint32_t kYm3812Clock = 3579545;
constexpr std::uint32_t kHeaderSize = 0x80;  // the 1.51 header, up to and past 0x50

// The VGM sample that a chip sample falls on, from its absolute position: no rounding carries.
std::uint64_t ToVgm(std::uint64_t sample) { return sample * kVgmRate / pc::kSampleRate; }

// Stores value low byte first over four bytes that must already exist, as nothing here makes out
// longer. 0x151 becomes 51 01 00 00.
void Put32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Appends the wait commands that add up to n samples. A wait of zero adds nothing, so writes that
// share a VGM sample follow each other directly. The short forms are tried again on every turn, so
// they also serve what is left of a long wait: 66270 becomes 61 FF FF for 65535 samples, then 62
// for the remaining 735.
void EmitWait(Bytes& out, std::uint64_t n) {
  while (n > 0) {
    // 735 samples are a sixtieth of a second and 882 a fiftieth; VGM has a one-byte command for
    // each.
    if (n == 735) {
      out.push_back(0x62);
      return;
    }
    if (n == 882) {
      out.push_back(0x63);
      return;
    }
    if (n <= 16) {
      // The low four bits hold the wait less one, so 70h waits 1 sample and 7Fh waits 16.
      out.push_back(static_cast<std::uint8_t>(0x70 + n - 1));
      return;
    }
    // One 61h command carries at most 65535 samples, low byte first: 1000 is 03E8h and is written
    // 61 E8 03.
    const auto part = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    out.push_back(0x61);
    out.push_back(static_cast<std::uint8_t>(part & 0xFF));
    out.push_back(static_cast<std::uint8_t>(part >> 8));
    n -= part;
  }
}

// UTF-8 text as the GD3 tag's null-terminated UTF-16LE.
void PutGd3String(Bytes& out, std::string_view text) {
  // Appends one UTF-16 unit, low byte first; u must fit in 16 bits, which the surrogate split
  // below sees to.
  auto unit = [&out](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  // The loop has no step of its own because NextCodePoint moves i past each character it decodes.
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const char* why = "";
    // The text was checked before the run began.
    if (!vrk_io::NextCodePoint(text, i, c, why)) throw vrk::Failure{std::string("GD3 text: ") + why};
    std::uint32_t cp = c;
    // Characters above U+FFFF need a surrogate pair. U+1F3B5 less 10000h is F3B5h; its upper ten
    // bits, 3Ch, give D83Ch and its lower ten, 3B5h, give DFB5h.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  // The terminator is a whole unit, so an empty string takes two bytes. The tag's fields are told
  // apart by position alone, which is why unused ones are still written.
  unit(0);
}

// The GD3 fields that differ from tune to tune.
struct Tag {
  std::string title;
  std::string author;
  std::string date;  // yyyy/mm/dd
  std::string note;
};

// "   Vornakle Theme  -  music by Kestrel" -> "Vornakle Theme", "Kestrel".
Tag TagOfTune(int k) {
  std::string_view text = vornakle::Tune(k).title;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  Tag tag;
  const std::size_t dash = text.find("  -  ");
  // When there is no dash, find gives npos and substr keeps the whole text as the title.
  tag.title = std::string(text.substr(0, dash));
  constexpr std::string_view kBy = "music by ";
  const std::size_t by = text.find(kBy);
  // A title without "music by " leaves the author empty.
  if (by != std::string_view::npos) {
    std::string_view author = text.substr(by + kBy.size());
    // A dedication is cut off, so "music by Kestrel for the issue" gives "Kestrel"; without " for
    // " the rest of the text is kept.
    tag.author = std::string(author.substr(0, author.find(" for ")));
  }
  return tag;
}

// The VGM file as the log's writes come: the header's place first, then the commands, the
// end and the tag, then the header itself written over its place. Where the output cannot be
// written twice (standard output, a fifo, a device), the file is made in an unnamed temporary
// file first and copied out whole; either way only a block of it is ever held in memory.
class VgmWriter : public vrk::LogSink {
 public:
  explicit VgmWriter(vrk_io::OutputFile& out) : out_(out) {
    // The header holds sizes and offsets known only at the end, so the output has to allow a
    // second write at its start. The temporary file stands in for one that does not.
    if (!out_.CanPatch()) {
      spool_ = std::tmpfile();
      if (!spool_) throw vrk::Failure{"cannot make a temporary file for the VGM file"};
    }
    // Zeros hold the header's place from the start, so Size() is a true file offset from the first
    // command on.
    pending_.assign(kHeaderSize, 0);
  }
  // Closing a file made by tmpfile also removes it. The output belongs to the caller and is left
  // alone.
  ~VgmWriter() override {
    if (spool_) std::fclose(spool_);
  }
  VgmWriter(const VgmWriter&) = delete;
  VgmWriter& operator=(const VgmWriter&) = delete;

  void Write(const TimedWrite& w) override {
    // After a failed flush the rest of the stream is dropped, which keeps pending_ from growing
    // for the remainder of the run.
    if (error_) return;
    // The wait must come before the command, since a player carries out the stream in order.
    // Samples may repeat but must not go back, because WaitUntil subtracts unsigned values.
    WaitUntil(ToVgm(w.sample));
    // 5Ah is the YM3812 write command, followed by the register and its value.
    pending_.push_back(0x5A);
    pending_.push_back(w.reg);
    pending_.push_back(w.value);
    if (pending_.size() >= kBlock) {
      // Kept for Finish: nothing may be thrown inside the machine's port access.
      try {
        Flush();
      } catch (...) {
        error_ = std::current_exception();
      }
    }
  }
  // Marks the place a player jumps back to. The wait is brought exactly up to the loop start
  // first, so a pause that spans it is split in two and only the part after the start is repeated.
  // It has to be called before any write later than startSample is passed on.
  void Loop(std::uint64_t startSample) override {
    WaitUntil(ToVgm(startSample));
    loopOffset_ = Size();
    loopVgm_ = at_;
  }

  // True once a block could not be written; the error itself stays in error_ until Finish throws
  // it.
  bool Stopped() const override { return error_ != nullptr; }

  // Closes the stream and fills in the header; to be called once, after the last Write. An error
  // kept during the run is thrown first, before anything more is added.
  void Finish(const vrk::TuneLog& log, const Tag& tag) {
    if (error_) std::rethrow_exception(error_);
    const std::uint64_t end = ToVgm(log.endSample);
    // The silence after the last write is part of the tune; without this wait the commands would
    // add up to less than the sample count in the header.
    WaitUntil(end);
    pending_.push_back(0x66);
    const std::uint64_t gd3 = Size();
    // The tag states the length of its strings in front of them, so they are put together apart
    // and measured first.
    Bytes strings;
    PutGd3String(strings, tag.title);       // track name
    PutGd3String(strings, "");              // track name, Japanese
    PutGd3String(strings, "Vornakle 00h");  // the magazine issue the tune comes with
    PutGd3String(strings, "");
    PutGd3String(strings, "IBM PC / AdLib");
    PutGd3String(strings, "");
    PutGd3String(strings, tag.author);      // author
    PutGd3String(strings, "");
    PutGd3String(strings, tag.date);        // release date
    PutGd3String(strings, "vrk vgm");       // converted by
    PutGd3String(strings, tag.note);
    // An index into pending_, not a file offset: earlier blocks may have been flushed already, and
    // Put32 works on the buffer.
    const std::size_t tagAt = pending_.size();
    for (char c : std::string_view("Gd3 ")) pending_.push_back(static_cast<std::uint8_t>(c));
    // Room for the tag's version and its string length, four bytes each.
    pending_.resize(pending_.size() + 8, 0);
    Put32(pending_, tagAt + 4, 0x100);
    Put32(pending_, tagAt + 8, static_cast<std::uint32_t>(strings.size()));
    pending_.insert(pending_.end(), strings.begin(), strings.end());
    const std::uint64_t total = Size();
    // The loop and tag offsets are smaller than total and the loop length is at most end, so these
    // two tests cover every narrowing cast in the header below.
    if (total > 0xFFFFFFFFu || end > 0xFFFFFFFFu) {
      throw vrk::Failure{"the VGM file would be " + std::to_string(total) +
                         " bytes, more than its 32-bit header can say"};
    }
    Flush();

    Bytes header(kHeaderSize, 0);
    header[0] = 'V';
    header[1] = 'g';
    header[2] = 'm';
    header[3] = ' ';
    // VGM offsets count from the field that holds them, so the file's end is total less 4 here,
    // and each offset below has its own position taken off.
    Put32(header, 0x04, static_cast<std::uint32_t>(total - 4));
    Put32(header, 0x08, 0x151);
    Put32(header, 0x14, static_cast<std::uint32_t>(gd3 - 0x14));
    Put32(header, 0x18, static_cast<std::uint32_t>(end));
    // Both loop fields stay zero for a tune without a loop, which tells a player there is nothing
    // to repeat. A loop starting right behind the header would be stored as 80h - 1Ch = 64h.
    if (log.loop) {
      Put32(header, 0x1C, static_cast<std::uint32_t>(loopOffset_ - 0x1C));
      Put32(header, 0x20, static_cast<std::uint32_t>(end - loopVgm_));
    }
    // The commands start at 80h, stored as 4Ch from this field.
    Put32(header, 0x34, kHeaderSize - 0x34);
    Put32(header, 0x50, kYm3812Clock);
    if (!spool_) {
      out_.Patch(0, header.data(), header.size());
      return;
    }
    // The flush brings out write errors still hidden in the stream's buffer. The second seek
    // returns to the start for the copy, and C also requires a seek between writing and reading
    // the same stream.
    if (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), spool_) != header.size() ||
        std::fseek(spool_, 0, SEEK_SET) != 0) {
      throw vrk::Failure{"the temporary file for the VGM file cannot be written"};
    }
    std::vector<std::uint8_t> block(kBlock);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), spool_)) > 0;) {
      out_.Write(block.data(), n);
    }
    // fread returns 0 both at the end and on an error, and only ferror tells a whole copy from a
    // cut one.
    if (std::ferror(spool_)) throw vrk::Failure{"the temporary file for the VGM file cannot be read"};
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  // The file offset at which the next byte will land, counting what has been flushed and what
  // still waits.
  std::uint64_t Size() const { return flushed_ + pending_.size(); }
  // Takes an absolute position and emits only the distance from at_, so rounding in one wait is
  // made up in the next. vgm must not lie before at_, or the difference would wrap round to a huge
  // wait.
  void WaitUntil(std::uint64_t vgm) {
    EmitWait(pending_, vgm - at_);
    at_ = vgm;
  }
  void Flush() {
    if (spool_) {
      if (std::fwrite(pending_.data(), 1, pending_.size(), spool_) != pending_.size()) {
        throw vrk::Failure{"the temporary file for the VGM file cannot be written"};
      }
    } else {
      out_.Write(pending_);
    }
    // Counted and cleared together, and only after the write has succeeded, so Size() is the same
    // before and after a flush.
    flushed_ += pending_.size();
    pending_.clear();
  }

  vrk_io::OutputFile& out_;
  // Null when the output can be patched; otherwise everything goes here until Finish copies it
  // out.
  std::FILE* spool_ = nullptr;
  Bytes pending_;
  std::uint64_t flushed_ = 0;
  std::uint64_t at_ = 0;  // the VGM sample the commands have reached
  std::uint64_t loopOffset_ = 0;
  std::uint64_t loopVgm_ = 0;
  std::exception_ptr error_;
};

// The output is opened before the tune is played, so a path that cannot be written is refused at
// once. Commit comes last: an exception from the recording or from Finish leaves an existing
// regular file as it was.
void WriteVgm(const Bytes& module, const vrk::LogLength& length, const Tag& tag,
              const std::string& output) {
  vrk_io::OutputFile out(output);
  VgmWriter vgm(out);
  const vrk::TuneLog log = vrk::RecordTune(module, length, vgm);
  vgm.Finish(log, tag);
  out.Commit();
  // With the VGM bytes on standard output, the report goes to standard error so that it cannot end
  // up among them.
  std::FILE* report = out.IsStandardOutput() ? stderr : stdout;
  std::fprintf(report, "%llu register writes, %llu samples at 44100 Hz (%.2f s)\n",
               static_cast<unsigned long long>(log.writes),
               static_cast<unsigned long long>(ToVgm(log.endSample)),
               static_cast<double>(log.endSample) / pc::kSampleRate);
  if (log.loop) {
    std::fprintf(report, "loop: %.2f s of intro, then %llu pass%s of %.2f s; looped from %.2f s\n",
                 static_cast<double>(log.loop->introSamples) / pc::kSampleRate,
                 static_cast<unsigned long long>(log.loop->passes), log.loop->passes == 1 ? "" : "es",
                 static_cast<double>(log.endSample - log.loop->startSample) / pc::kSampleRate,
                 static_cast<double>(log.loop->startSample) / pc::kSampleRate);
  } else {
    std::fprintf(report, "no loop: the tune does not come round, it stops at the end\n");
  }
}

// yyyy/mm/dd in UTC.
std::string DateOf(std::time_t time) {
  std::tm parts{};
  if (!::gmtime_r(&time, &parts)) return {};
  char text[16];
  std::strftime(text, sizeof text, "%Y/%m/%d", &parts);
  return text;
}

// The release date when none is given: SOURCE_DATE_EPOCH for a reproducible build, else the day
// the file the tune comes from was last written.
std::string DefaultDate(const std::string& source) {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    std::uint64_t seconds = 0;
    // A value that is not a whole number in this range is passed over, and the file's own time is
    // used.
    if (vrk::ParseWholeNumber(epoch, 253402300799ull, seconds)) return DateOf(static_cast<std::time_t>(seconds));
  }
  struct stat info {};
  // No date is better than no file: the tag's date field is then left empty.
  if (::stat(source.c_str(), &info) != 0) return {};
  return DateOf(info.st_mtime);
}

// The values CLI11 parses into. A tune of 0 means none was given, since the option itself accepts
// only 1 and up.
struct Options {
  std::string issue;
  int tune = 0;
  std::string module;
  std::string title;
  std::string author;
  std::string date;
  double seconds = 0;
  std::uint64_t loops = 2;
  std::string output;
};

void Setup(CLI::App& app) {
  // Static because CLI11 keeps references to these fields and fills them after Setup has returned;
  // the callback reads them later still.
  static Options options;
  CLI::App* command = app.add_subcommand(
      "vgm", "Write a tune's register stream as a VGM file that loops where the tune comes round");
  command->add_option("ISSUE", options.issue, "the issue file (m-vrk00h.dat)");
  auto* tune = command->add_option("--tune", options.tune, "tune number 1..7")
                   ->check(vrk::WholeNumber(1, vornakle::kTuneCount));
  command->add_option("--module", options.module, "a module file in place of ISSUE --tune K")
      ->excludes(tune);
  // GD3 strings are UTF-16: only text that is UTF-8 can become one.
  const CLI::Validator utf8(
      [](std::string& text) {
        // CLI11 takes an empty result as valid and any other text as the error to show.
        const auto fault = vrk_io::FindUtf8Fault(text);
        return fault ? "column " + std::to_string(fault->column) + ": bytes that are not UTF-8 (" +
                           fault->why + ")"
                     : std::string();
      },
      "UTF-8");
  command->add_option("--title", options.title, "track name for the GD3 tag (with --module)")
      ->check(utf8);
  command->add_option("--author", options.author, "author for the GD3 tag (with --module)")
      ->check(utf8);
  command
      ->add_option("--date", options.date,
                   "release date for the GD3 tag, yyyy/mm/dd (default: SOURCE_DATE_EPOCH, else the "
                   "day the issue file or module was written)")
      ->check(vrk::Date());
  auto* loops = command
                    ->add_option("--loops", options.loops,
                                 "passes of the loop after the intro (default 2)")
                    ->check(vrk::WholeNumber(1, 100));
  command
      ->add_option("--seconds", options.seconds,
                   "length of the log, rounded up to the end of the pass it falls in (needed for a "
                   "tune without a loop, which then stops there)")
      ->check(vrk::Seconds(24 * 3600, pc::kSampleRate))
      ->excludes(loops);
  command->add_option("-o", options.output, "the VGM file to write (- for standard output)")->required();
  command->callback([command] {
    vrk::LogLength length;
    // Asks whether the option was given instead of looking at its value, so that length.seconds is
    // set only on request.
    if (command->count("--seconds") > 0) length.seconds = options.seconds;
    length.passes = options.loops;
    Tag tag;
    Bytes module;
    std::string source;
    if (!options.module.empty()) {
      // The exclusion set above covers only --module with --tune, so a module given together with
      // an ISSUE is caught here.
      if (!options.issue.empty()) throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      module = vrk::ReadModule(options.module);
      source = options.module;
      // Nothing is looked up for a separate module, so title and author are just what the options
      // say, possibly empty.
      tag = Tag{options.title, options.author, "", ""};
      tag.note = "The module " + std::filesystem::path(options.module).filename().string() +
                 " as the Vornakle 00h reader plays it.";
    } else {
      if (options.issue.empty() || options.tune == 0) {
        throw vrk::Failure{"give ISSUE --tune K or --module FILE"};
      }
      module = TuneFromIssue(options.issue, options.tune);
      source = options.issue;
      tag = TagOfTune(options.tune);
      // A given title or author takes the place of the one from the tune table, each on its own.
      if (!options.title.empty()) tag.title = options.title;
      if (!options.author.empty()) tag.author = options.author;
      tag.note = "Tune " + std::to_string(options.tune) +
                 " of the issue, as its reader plays it: a 50 Hz timer tick, every write on its "
                 "own sample.";
    }
    tag.date = options.date.empty() ? DefaultDate(source) : options.date;
    WriteVgm(module, length, tag, options.output);
  });
}

}  // namespace

// Registers Setup while static objects are initialised, so no central list has to name this
// command.
VRK_COMMAND(Setup);
