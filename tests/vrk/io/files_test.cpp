// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Outputs written whole or not at all and never through a link; inputs bounded and never waited
// for; all in a folder of the test's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "files.h"
#include "support/scratch.h"

namespace vrk_io {
namespace {

namespace fs = std::filesystem;

// Exercises OutputFile, ReadInput and ReadInputRange on real files, links, fifos and devices. Each
// test sets up its entries in a scratch folder, then writes through an OutputFile or reads an
// input, and checks contents, file types or the text of the FileError thrown. An output takes
// effect through Write followed by Commit, and many tests close the object's scope before looking
// at the folder, so that its destructor has run. Listing the folder's names shows whether anything
// was left beside the output.
class Files : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch.Path(name); }
  void Put(const std::string& name, const std::string& text) const { scratch.Write(name, text); }
  std::string Get(const std::string& name) const { return scratch.ReadText(name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The iterator gives entries in no set order and does not skip names starting with a dot, so a
    // hidden leftover fails the comparisons.
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  testsupport::ScratchDir scratch;
  // Initialised from scratch, so it must stay declared after it.
  const fs::path dir = scratch.path();
};

TEST_F(Files, ReplacesARegularFileWholeKeepingItsPermissions) {
  Put("out", "old");
  ::chmod(Path("out").c_str(), 0640);
  {
    OutputFile out(Path("out"));
    out.Write("new ");
    EXPECT_EQ(Get("out"), "old") << "nothing is seen before the commit";
    out.Write(std::string(200000, 'x'));
    out.Commit();
  }
  EXPECT_EQ(Get("out"), "new " + std::string(200000, 'x'));
  struct stat info {};
  ASSERT_EQ(::stat(Path("out").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits, including set-id
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

TEST_F(Files, AnOutputNotCommittedLeavesTheOldFileAndNoTrace) {
  Put("out", "old");
  {
    // The scope ends without Commit, so the destructor alone has to leave the folder as it was.
    OutputFile out(Path("out"));
    out.Write(std::string(100000, 'x'));
  }
  EXPECT_EQ(Get("out"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
  {
    // The same with no earlier file: the name itself must not appear either.
    OutputFile out(Path("missing"));
    out.Write("x");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

TEST_F(Files, NeverWritesThroughALink) {
  Put("target", "kept");
  fs::create_symlink(Path("target"), Path("link"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  // A link where a fixed temporary name would have been.
  fs::create_symlink(Path("target"), Path("out.part"));
  // Covers a link to an existing file, a link to nothing and a name not yet there; in the first
  // two the link itself is replaced by a regular file.
  for (const char* name : {"link", "dangling", "out"}) {
    OutputFile out(Path(name));
    out.Write("written");
    out.Commit();
    EXPECT_FALSE(fs::is_symlink(Path(name))) << name;
    EXPECT_EQ(Get(name), "written") << name;
  }
  EXPECT_EQ(Get("target"), "kept");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  EXPECT_TRUE(fs::is_symlink(Path("out.part")));
}

// The hidden name beside the output is cut to fit, however long the output's own name: the
// longest a name may be, new or replacing a file, and one whose cut would fall inside a UTF-8
// character.
TEST_F(Files, NamesUpToTheLongestAFileMayHaveWork) {
  // Each character takes two bytes, so the loop stops at 125 characters, 250 bytes, and a cut at
  // an odd length would split one.
  std::string accented;
  while (accented.size() < 250) accented += "\xc3\xa9";  // é
  for (const std::string& name : {std::string(255, 'n'), std::string(233, 'n'), accented}) {
    SCOPED_TRACE(name.size());
    // The first pass creates the file, the second replaces it.
    for (const char* content : {"first", "second"}) {
      OutputFile out(Path(name));
      out.Write(content);
      out.Commit();
      EXPECT_EQ(Get(name), content);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{name});
    // Removed so that the next name is again the only entry in the folder.
    fs::remove(Path(name));
  }
}

TEST_F(Files, WritesAFifoDirectlyAndLeavesItAFifo) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::string received;
  // Opening a fifo for reading normally blocks until a writer opens it, and the other way round,
  // so the two ends need separate threads.
  std::thread reader([&] {
    std::ifstream in(Path("fifo"), std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  {
    OutputFile out(Path("fifo"));
    out.Write("through the fifo");
    out.Commit();
  }
  // The reader returns once the writing end is closed, and received may be read here only after
  // the join.
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}

TEST_F(Files, AFullDeviceFailsNamingTheFileAndTheReason) {
  try {
    // On Linux this device answers writes with "no space left". The try block spans both Write and
    // Commit, so the error may surface in either.
    OutputFile out("/dev/full");
    out.Write(std::string(1000, 'x'));
    out.Commit();
    FAIL() << "a write to /dev/full succeeded";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("/dev/full: cannot be written: No space left"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(OutputFile(dir.string()), FileError) << "a directory is no output";
}

TEST_F(Files, InputsAreRegularFilesOfABoundedSize) {
  Put("small", "12345");
  // Five bytes with a limit of five: the limit itself is still allowed.
  EXPECT_EQ(ReadInput(Path("small"), 5, "a test file"), (std::vector<std::uint8_t>{'1', '2', '3', '4', '5'}));
  Put("empty", "");
  EXPECT_TRUE(ReadInput(Path("empty"), 5, "a test file").empty());
  // Nobody opens this fifo for writing, so a plain blocking open in ReadInput would hang the test.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* says;
  } refusals[] = {
      {Path("small") + "x", "cannot be opened"},
      {Path("fifo"), "is a fifo; a test file is read from a regular file"},
      {"/dev/zero", "is a character device"},
      {dir.string(), "is a directory"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.path);
    try {
      ReadInput(r.path, 5, "a test file");
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
    }
  }
  try {
    // One byte over the limit, and the message must give both the size and the limit.
    ReadInput(Path("small"), 4, "a test file");
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("5 bytes is too long for a test file (at most 4 bytes)"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(Files, ARangeIsReadWhereItLies) {
  Put("file", "0123456789");
  // Offset 7 plus 3 bytes ends exactly at the file's 10 bytes, the last range of that length that
  // fits.
  EXPECT_EQ(ReadInputRange(Path("file"), 7, 3, "a tune"), (std::vector<std::uint8_t>{'7', '8', '9'}));
  try {
    // 8 + 3 = 11 passes the end by one byte, and the range is refused, not shortened to two bytes.
    ReadInputRange(Path("file"), 8, 3, "a tune");
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("too short for a tune (3 bytes from offset 8, the file has 10 bytes)"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace vrk_io
