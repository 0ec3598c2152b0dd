// Robust ends: the program's temporary files are never listed, and a process that ends on a
// signal while it writes leaves none behind and the older file as it was. The signal cases run
// in child processes (fork) that install the handlers of orbisdisk-image, write through the real
// file services and the image engine, and are stopped by each ending signal, by a signal raised
// at every step the engine reports, and by timer signals at moments spread over the whole write.
#include "dos/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/headless_backend.h"
#include "dos/dos_files.h"
#include "dos/host_directory.h"
#include "dos/temporary_files.h"
#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_writer.h"
#include "image_test_support.h"
#include "panes/directory_scan.h"
#include "shell/program.h"
#include "write_modes.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORBIS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBIS_UNDER_ASAN 1
#endif
#endif

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;

// The names in the current directory that start with a dot: temporary files left behind.
std::vector<std::string> DotFiles() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// How a child process ended.
struct Ending {
  bool exited = false;
  int status = 0;  // exit status, or the signal that ended it
};

// Runs `body` in a child that starts with every ending signal at its default (then `before`), no
// core files, and the handlers of orbisdisk-image; the child exits 0 when `body` returns.
Ending RunChild(const std::function<void()>& body, const std::function<void()>& before = [] {}) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (int sig : EndingSignals()) std::signal(sig, SIG_DFL);
    before();
    EndOnSignals();
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ending e;
  e.exited = WIFEXITED(status);
  e.status = e.exited ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  return e;
}

// --- Names and the table. ---

// The pid of a child that has ended and been waited for: a process that no longer exists.
pid_t EndedProcess() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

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
  EXPECT_EQ(DotFiles(), std::vector<std::string>{".orbisdisk-1-1.tmp"});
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
  EXPECT_TRUE(DotFiles().empty());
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
  EXPECT_TRUE(DotFiles().empty());
  dos.FileClose(f);  // over an existing file: a temporary name for a moment, noted while it lasts
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(NotedTemporaryFileCount(), 0);
  EXPECT_TRUE(DotFiles().empty());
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
    found.push_back(dos.searchResult.name);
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

// --- Ending on a signal. ---

class EndingSignalsTest : public ::testing::Test {
 protected:
  // A file being written over OLD.BIN (under a temporary name in `mode`, so that the handler has
  // one to remove), then the signal.
  static void WriteAndRaise(int sig, const testing::WriteMode& mode = testing::kWriteModes[1]) {
    AllowUnnamedReplacementFiles(!mode.named);
    Dos dos;
    DiskFile f;
    dos.FileAssign(f, "OLD.BIN");
    dos.FileCreate(f, 1);
    dos.FileWriteBlock(f, "new contents", 12);
    dos.FileSeek(f, 0);  // the data reaches the file being written
    const size_t shown = testing::ShowsATemporaryFile(mode) ? 1 : 0;
    if (dos.FileIoError() != 0 || DotFiles().size() != shown) ::_exit(100);  // not writing as it should
    ::raise(sig);
  }
  ScratchDir dir_;
};

TEST_F(EndingSignalsTest, EachEndingSignalEndsTheProcessByItselfAndLeavesNoTemporaryFile) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    for (int sig : EndingSignals()) {
      SCOPED_TRACE(std::string(mode.what) + ": signal " + std::to_string(sig) + " " +
                   (strsignal(sig) ? strsignal(sig) : ""));
      WriteHostFile("OLD.BIN", {'o', 'l', 'd'});
      Ending e = RunChild([sig, &mode] { WriteAndRaise(sig, mode); });
      EXPECT_FALSE(e.exited) << "exit status " << e.status;
      EXPECT_EQ(e.status, sig);
      EXPECT_TRUE(DotFiles().empty());
      EXPECT_EQ(Bytes(ReadHostFile("OLD.BIN")), "old");
    }
  }
}

TEST_F(EndingSignalsTest, ASignalIgnoredWhenTheProgramStartsStaysIgnored) {
  // As under nohup: SIGHUP was ignored by whoever started the program.
  Ending e = RunChild([] { ::raise(SIGHUP); ::raise(SIGPIPE); },
                      [] { std::signal(SIGHUP, SIG_IGN); std::signal(SIGPIPE, SIG_IGN); });
  EXPECT_TRUE(e.exited);
  EXPECT_EQ(e.status, 0);
  e = RunChild([] { ::raise(SIGHUP); }, [] { std::signal(SIGPIPE, SIG_IGN); });
  EXPECT_FALSE(e.exited);
  EXPECT_EQ(e.status, SIGHUP);
}

TEST_F(EndingSignalsTest, ACrashSignalSentOrMetLeavesNoTemporaryFile) {
  for (int sig : CrashSignals()) {
    SCOPED_TRACE(std::string("sent: ") + strsignal(sig));
    WriteHostFile("OLD.BIN", {'o', 'l', 'd'});
    Ending e = RunChild([sig] { WriteAndRaise(sig); });
    EXPECT_FALSE(e.exited) << "exit status " << e.status;
    EXPECT_EQ(e.status, sig);
    EXPECT_TRUE(DotFiles().empty());
    EXPECT_EQ(Bytes(ReadHostFile("OLD.BIN")), "old");
  }
  // A real fault (a read of a page that may not be read, which no sanitizer checks first): the
  // action that was there before the handler (the default, or a sanitizer's report) still takes it.
  WriteHostFile("OLD.BIN", {'o', 'l', 'd'});
  Ending e = RunChild([] {
    AllowUnnamedReplacementFiles(false);
    Dos dos;
    DiskFile f;
    dos.FileAssign(f, "OLD.BIN");
    dos.FileCreate(f, 1);
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) ::_exit(104);
    std::printf("%d\n", *static_cast<volatile int*>(page));
  });
  EXPECT_TRUE(!e.exited || e.status != 0);
#ifndef ORBIS_UNDER_ASAN
  EXPECT_FALSE(e.exited);
  EXPECT_EQ(e.status, SIGSEGV);
#endif
  EXPECT_TRUE(DotFiles().empty());
  EXPECT_EQ(Bytes(ReadHostFile("OLD.BIN")), "old");
}

// --- The image engine stopped at every step and at moments spread over its work. ---

// Raises SIGTERM at the report numbered `at` (from 1); counts the reports.
class StopAtStep : public ImageProgress {
 public:
  explicit StopAtStep(int at) : at_(at) {}
  void Report(ImageStep, std::string_view, int) override {
    if (++reports == at_) ::raise(SIGTERM);
  }
  int reports = 0;

 private:
  int at_;
};

constexpr int kFiles = 8;
std::string FileName(int i) { return "F" + std::to_string(i) + ".BIN"; }
std::vector<uint8_t> FileBytes(int i) {
  return PatternBytes(5000u + 700u * static_cast<unsigned>(i), static_cast<unsigned>(i));
}

std::vector<ImageSource> Sources() {
  std::vector<ImageSource> files;
  for (int i = 0; i < kFiles; ++i) {
    ImageSource s;
    s.name = "F" + std::to_string(i) + "      .BIN";
    s.size = static_cast<int32_t>(FileBytes(i).size());
    files.push_back(s);
  }
  return files;
}

// The image of the eight files; false when it could not be written.
bool CreateImage(ImageProgress& progress) {
  Dos dos;
  return WriteImage(dos, kSingleDensity, "GAMES   .ATR", Sources(), progress).status == WriteStatus::kWritten;
}

// Every entry of that image into the current directory; false when one was not extracted.
bool ExtractAll(ImageProgress& progress) {
  Dos dos;
  Heap heap(1 << 16);
  CatalogueRead cat = ReadCatalogue(dos, heap, "GAMES   .ATR", LayoutOf(kSingleDensity).fileSize);
  if (cat.status != CatalogueStatus::kMade) return false;
  std::vector<const AtariEntry*> entries;
  for (const AtariEntry* e = cat.catalogue->first; e; e = e->next) entries.push_back(e);
  ExtractResult x = ExtractEntries(dos, "GAMES   .ATR", kSingleDensity, entries, progress);
  return !x.fatal && x.Skipped() == 0;
}

using Work = bool (*)(ImageProgress&);

// In a child: the work, which must succeed unless a signal ends it first.
void RunOrFail(Work work, ImageProgress& progress) {
  if (!work(progress)) ::_exit(101);
}

class StoppedWorkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kFiles; ++i) WriteHostFile(FileName(i), FileBytes(i));
    StopAtStep count(0);
    ASSERT_TRUE(CreateImage(count));
    createSteps_ = count.reports;
    newImage_ = ReadHostFile("GAMES.ATR");
  }
  // The outputs of extract exist in an older version before each run.
  void OlderOutputs() {
    for (int i = 0; i < kFiles; ++i) WriteHostFile(FileName(i), {'o', 'l', 'd', static_cast<uint8_t>('0' + i)});
  }
  // Each output is the older file or the whole new one; true when at least one but not all are new.
  bool ExpectOutputsOldOrNew() {
    int fresh = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::vector<uint8_t> now = ReadHostFile(FileName(i));
      if (now == FileBytes(i)) {
        ++fresh;
      } else {
        EXPECT_EQ(Bytes(now), std::string("old") + static_cast<char>('0' + i)) << FileName(i) << " is neither";
      }
    }
    return fresh > 0 && fresh < kFiles;
  }
  // Runs `work` in `mode` until the timer sends SIGALRM after `micros`; how it ended.
  static Ending StopAfter(long micros, Work work, const testing::WriteMode& mode) {
    return RunChild([micros, work, &mode] {
      AllowUnnamedReplacementFiles(!mode.named);
      NoProgress quiet;
      struct itimerval timer {};
      timer.it_value.tv_sec = micros / 1000000;
      timer.it_value.tv_usec = micros % 1000000;
      ::setitimer(ITIMER_REAL, &timer, nullptr);
      RunOrFail(work, quiet);
    });
  }
  // The shortest of a few whole runs, in microseconds, as the child measures its own work (a fork
  // under a sanitizer takes longer than the work itself).
  static long Duration(Work work) {
    void* shared = ::mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto* took = static_cast<long*>(shared);
    EXPECT_NE(took, MAP_FAILED);
    if (took == MAP_FAILED) return 1000;
    long best = 1000000;
    for (int i = 0; i < 3; ++i) {
      Ending e = RunChild([work, took] {
        NoProgress quiet;
        auto start = std::chrono::steady_clock::now();
        RunOrFail(work, quiet);
        *took = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
      });
      EXPECT_TRUE(e.exited && e.status == 0) << "a whole run failed: " << e.status;
      best = std::min(best, *took);
    }
    ::munmap(took, sizeof(long));
    return best;
  }

  ScratchDir dir_;
  int createSteps_ = 0;
  std::vector<uint8_t> newImage_;
};

TEST_F(StoppedWorkTest, CreateStoppedAtEveryStepKeepsTheOlderImage) {
  ASSERT_EQ(createSteps_, 5 + kFiles);  // header, boot, one per file, free sectors, VTOC, directory
  const std::vector<uint8_t> older = {'o', 'l', 'd', ' ', 'i', 'm', 'a', 'g', 'e'};
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    for (int step = 1; step <= createSteps_; ++step) {
      SCOPED_TRACE(std::string(mode.what) + ": SIGTERM at step " + std::to_string(step));
      WriteHostFile("GAMES.ATR", older);
      Ending e = RunChild([step, &mode] {
        AllowUnnamedReplacementFiles(!mode.named);
        StopAtStep stop(step);
        RunOrFail(CreateImage, stop);
      });
      EXPECT_FALSE(e.exited);
      EXPECT_EQ(e.status, SIGTERM);
      EXPECT_TRUE(DotFiles().empty());
      EXPECT_EQ(ReadHostFile("GAMES.ATR"), older);
    }
  }
}

TEST_F(StoppedWorkTest, ExtractStoppedAtEveryStepLeavesEachOutputOldOrWhole) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    for (int step = 1; step <= kFiles; ++step) {
      SCOPED_TRACE(std::string(mode.what) + ": SIGTERM at step " + std::to_string(step));
      OlderOutputs();
      Ending e = RunChild([step, &mode] {
        AllowUnnamedReplacementFiles(!mode.named);
        StopAtStep stop(step);
        RunOrFail(ExtractAll, stop);
      });
      EXPECT_FALSE(e.exited);
      EXPECT_EQ(e.status, SIGTERM);
      EXPECT_TRUE(DotFiles().empty());
      ExpectOutputsOldOrNew();
      // The entries before the step were written whole, the rest not at all.
      for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(ReadHostFile(FileName(i)) == FileBytes(i), i < step - 1) << FileName(i);
    }
  }
}

TEST_F(StoppedWorkTest, CreateAndExtractStoppedAtMomentsSpreadOverTheirWork) {
  constexpr int kMoments = 60;
  struct Named {
    const char* what;
    Work run;
  };
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    for (const Named& work : {Named{"create", CreateImage}, Named{"extract", ExtractAll}}) {
      SCOPED_TRACE(std::string(mode.what) + ": " + work.what);
      // Each starts from the inputs it needs: the eight files, or the whole image.
      if (work.run == CreateImage) {
        for (int i = 0; i < kFiles; ++i) WriteHostFile(FileName(i), FileBytes(i));
      } else {
        WriteHostFile("GAMES.ATR", newImage_);
      }
      const long duration = Duration(work.run);
      int stopped = 0, midway = 0;
      for (int k = 0; k < kMoments; ++k) {
        const long micros = 1 + duration * k / kMoments;
        const std::vector<uint8_t> older = {'o', 'l', 'd'};
        if (work.run == CreateImage) WriteHostFile("GAMES.ATR", older);
        else OlderOutputs();
        Ending e = StopAfter(micros, work.run, mode);
        ASSERT_TRUE((e.exited && e.status == 0) || (!e.exited && e.status == SIGALRM))
            << "at " << micros << " us: " << (e.exited ? "exit " : "signal ") << e.status;
        stopped += e.exited ? 0 : 1;
        EXPECT_TRUE(DotFiles().empty()) << "at " << micros << " us";
        if (work.run == CreateImage) {
          std::vector<uint8_t> now = ReadHostFile("GAMES.ATR");
          EXPECT_TRUE(now == older || now == newImage_) << "at " << micros << " us the image is neither";
        } else {
          midway += ExpectOutputsOldOrNew() ? 1 : 0;
        }
      }
      std::printf("%s, %s: %d of %d moments over %ld us ended by the signal, %d between two files\n", mode.what,
                  work.what, stopped, kMoments, duration, midway);
      EXPECT_GT(stopped, 0) << "no moment fell within the work of " << duration << " us";
      if (work.run == ExtractAll) {
        EXPECT_GT(midway, 0) << "no moment fell between the first and the last file";
      }
    }
  }
}

}  // namespace
}  // namespace orbis
