// The program's temporary files: their names, the table of files being written that the ending
// handlers remove, and that no listing ever shows one (the file services' search, the host
// listing and the directory scan).
#include "dos/temporary_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "console/headless_backend.h"
#include "dos/dos_files.h"
#include "dos/host_directory.h"
#include "image/image_writer.h"
#include "image_test_support.h"
#include "panes/directory_scan.h"
#include "shell/program.h"
#include "write_modes.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;
using testing::DotNames;
using testing::EndedProcess;

// --- Names and the table. ---

TEST(TemporaryFiles, TheProgramsNamesAndNoOthersAreTemporary) {
  // A fresh name: this process, the machine's tag, sixteen random hex digits; never twice the same.
  const std::string name = TemporaryFileName();
  const std::string start = ".orbisdisk-" + std::to_string(::getpid()) + "-";
  ASSERT_EQ(name.substr(0, start.size()), start);
  EXPECT_EQ(name.size(), start.size() + 8 + 1 + 16 + 4);
  EXPECT_TRUE(IsTemporaryFileName(name));
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(TemporaryFileName());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_NE(names.front().substr(start.size() + 9), names.back().substr(start.size() + 9));
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      // The current form.
      {".orbisdisk-123-0a1b2c3d-00112233445566ff.tmp", true},
      {".orbisdisk-123-0A1B2C3D-00112233445566ff.tmp", false},  // capitals: not the program's
      {".orbisdisk-123-0a1b2c3-00112233445566ff.tmp", false},   // a digit short
      {".orbisdisk-123-0a1b2c3d-00112233445566f.tmp", false},
      {".orbisdisk-123-0a1b2c3d-00112233445566ffa.tmp", false},
      {".orbisdisk-12a-0a1b2c3d-00112233445566ff.tmp", false},
      {".orbisdisk--0a1b2c3d-00112233445566ff.tmp", false},
      {".orbisdisk-123-0a1b2c3g-00112233445566ff.tmp", false},
      {".orbisdisk-123-0a1b2c3d-00112233445566ff-1.tmp", false},
      {".orbisdisk-123-0a1b2c3d-00112233445566ff.tmpx", false},
      // The form of earlier versions, which their killed runs may have left: hidden as well.
      {".orbisdisk-123-4.tmp", true},  {".orbisdisk-1-0.tmp", true},     {".orbisdisk-123-.tmp", false},
      {".orbisdisk--4.tmp", false},    {".orbisdisk-12a-4.tmp", false},  {".orbisdisk-123-4.tmpx", false},
      {".orbisdisk-123.tmp", false},   {"orbisdisk-123-4.tmp", false},   {".orbisdisk-123-4-5.tmp", false},
      {".orbisdisk-.tmp", false},      {".ORBISDISK-123-4.TMP", false},  {".orbisdisk-123-4.tmp/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST(TemporaryFiles, OnlyANameOfAProcessThatNoLongerExistsHereIsStale) {
  const pid_t ended = EndedProcess();
  pid_t living = ::fork();
  if (living == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(living, 0);
  const std::string endedName = TemporaryFileNameOf(ended);
  // The same name with another machine's or namespace's tag (its digits turned around).
  std::string elsewhere = endedName;
  const size_t tagAt = elsewhere.find('-', 11) + 1;
  std::reverse(elsewhere.begin() + static_cast<long>(tagAt), elsewhere.begin() + static_cast<long>(tagAt) + 8);
  if (elsewhere == endedName) elsewhere[tagAt] = elsewhere[tagAt] == '0' ? '1' : '0';
  const struct {
    std::string name;
    bool stale;
  } cases[] = {
      {endedName, true},
      {TemporaryFileName(), false},                        // this process
      {TemporaryFileNameOf(living), false},                // a process that runs
      {TemporaryFileNameOf(::getppid()), false},           // another one, perhaps of another user
      {TemporaryFileNameOf(1), false},                     // init, which no one may signal
      {TemporaryFileNameOf(0), false},                     // 0 would be the process group
      {elsewhere, false},                                  // a process of another machine
      {".orbisdisk-" + std::to_string(ended) + "-4.tmp", false},  // earlier versions: no tag
      {"x" + endedName.substr(1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStaleTemporaryFileName(c.name), c.stale) << c.name;
  ::kill(living, SIGKILL);
  ::waitpid(living, nullptr, 0);
  EXPECT_TRUE(IsStaleTemporaryFileName(TemporaryFileNameOf(living)));  // once it has ended
}

TEST(TemporaryFiles, TheTableRemovesWhatIsNotedAndKeepsWhatWasForgotten) {
  ScratchDir dir;
  int dirFd = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dirFd, 0);
  const int before = NotedTemporaryFileCount();
  WriteHostFile(".orbisdisk-1-1.tmp", {1});
  WriteHostFile(".orbisdisk-1-2.tmp", {2});
  ASSERT_TRUE(NoteTemporaryFile(dirFd, ".orbisdisk-1-1.tmp"));
  ASSERT_TRUE(NoteTemporaryFile(dirFd, ".orbisdisk-1-2.tmp"));
  EXPECT_EQ(NotedTemporaryFileCount(), before + 2);
  ForgetTemporaryFile(dirFd, ".orbisdisk-1-1.tmp");
  ForgetTemporaryFile(dirFd, ".orbisdisk-1-3.tmp");  // never noted: nothing happens
  RemoveNotedTemporaryFiles();
  EXPECT_EQ(DotNames(), std::vector<std::string>{".orbisdisk-1-1.tmp"});
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  EXPECT_FALSE(NoteTemporaryFile(dirFd, std::string(200, 'x')));  // too long for a slot
  // A full table refuses, and a forgotten file frees its place.
  int noted = 0;
  while (NoteTemporaryFile(dirFd, "never-" + std::to_string(noted))) ++noted;
  EXPECT_GE(noted, 8);
  EXPECT_FALSE(NoteTemporaryFile(dirFd, "one-more"));
  ForgetTemporaryFile(dirFd, "never-0");
  EXPECT_TRUE(NoteTemporaryFile(dirFd, "one-more"));
  RemoveNotedTemporaryFiles();
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  ::close(dirFd);
}

TEST(TemporaryFiles, AFileBeingWrittenUnderANameIsNotedUntilItIsClosedOrAbandoned) {
  ScratchDir dir;
  testing::NamedTemporariesOnly named;
  Dos dos;
  DiskFile f;
  dos.FileAssign(f, "NEW.BIN");
  dos.FileCreate(f, 1);
  ASSERT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(NotedTemporaryFileCount(), 1);
  dos.FileWriteBlock(f, "abc", 3);
  dos.FileClose(f);
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  dos.FileAssign(f, "OTHER.BIN");
  dos.FileCreate(f, 1);
  EXPECT_EQ(NotedTemporaryFileCount(), 1);
  dos.FileAbandon(f);
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  EXPECT_TRUE(DotNames().empty());
}

TEST(TemporaryFiles, AFileWithoutANameIsNotNotedAndShowsNowhere) {
  ScratchDir dir;
  if (!testing::UnnamedFilesWorkHere()) GTEST_SKIP() << "this file system gives no files without a name";
  WriteHostFile("OLD.BIN", {'o', 'l', 'd'});
  Dos dos;
  DiskFile f;
  dos.FileAssign(f, "OLD.BIN");
  dos.FileCreate(f, 1);
  ASSERT_EQ(dos.FileIoError(), 0);
  dos.FileWriteBlock(f, std::string(100000, 'n').data(), 100000);
  dos.FileSeek(f, 0);  // the data reaches the file
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  EXPECT_TRUE(DotNames().empty());
  dos.FileClose(f);  // over an existing file: a temporary name for a moment, noted while it lasts
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  EXPECT_TRUE(DotNames().empty());
  EXPECT_EQ(ReadHostFile("OLD.BIN").size(), 100000u);
}

// --- Listings. ---

TEST(TemporaryFiles, NoListingShowsThem) {
  ScratchDir dir;
  // A leftover of a killed run the size of an image, with a valid image in it, and a dot file
  // that only looks like one.
  {
    Dos dos;
    WriteHostFile("A.BIN", PatternBytes(1000));
    ImageSource a;
    a.name = "A       .BIN";
    a.size = 1000;
    NoProgress quiet;
    ASSERT_EQ(WriteImage(dos, kSingleDensity, "LEFT    .ATR", {a}, quiet).status, WriteStatus::kWritten);
  }
  fs::rename("LEFT.ATR", ".orbisdisk-999-3.tmp");
  fs::copy_file(".orbisdisk-999-3.tmp", ".orbisdisk-x.tmp");
  fs::remove("A.BIN");

  Dos dos;
  std::vector<std::string> found;
  for (dos.FindFirstEntry("*.*", 0x3F); dos.SearchError == 0; dos.FindNextEntry())
    found.push_back(dos.SearchResult.name);
  EXPECT_EQ(found, (std::vector<std::string>{".", "..", "ORBISD~1.TMP"}));
  host::NameStore store;
  std::vector<std::string> listable;
  for (std::string_view name : host::ListableNames(".", store)) listable.emplace_back(name);
  EXPECT_EQ(listable, std::vector<std::string>{".orbisdisk-x.tmp"});

  // The directory scan lists the look-alike, an image, but not the leftover.
  HeadlessBackend backend(50);
  Platform platform(backend);
  Program program(platform);
  program.console.SetTextMode(kProgramTextMode);
  program.pc.HeapMark = program.heap.HeapSnapshot();
  ScanDirectory(program);
  EXPECT_EQ(program.pc.PcFileCount, 1u);
  EXPECT_EQ(program.pc.ImagesFound, 1u);
}

}  // namespace
}  // namespace orbis
