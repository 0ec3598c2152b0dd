// The image engine stopped by a signal at every step it reports and at moments spread over its
// work (timer signals), in child processes with the handlers of orbisdisk-image: CREATE keeps
// the older image or writes the whole new one, EXTRACT leaves each output old or whole, and no
// temporary file stays behind.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "child_process.h"
#include "dos/dos_files.h"
#include "dos/heap.h"
#include "image/catalogue_reader.h"
#include "image/file_extraction.h"
#include "image/image_writer.h"
#include "image_test_support.h"
#include "write_modes.h"

namespace orbis {
namespace {

using namespace imagetest;
using testing::DotNames;
using testing::Ending;
using testing::RunChild;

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
      if (ReadHostFile(FileName(i)) == FileBytes(i)) {
        ++fresh;
      } else {
        EXPECT_EQ(ReadHostText(FileName(i)), std::string("old") + static_cast<char>('0' + i)) << FileName(i) << " is neither";
      }
    }
    return fresh > 0 && fresh < kFiles;
  }
  // Runs `work` in `mode` in a child that SIGTERM ends at report `step`: it ends so, and leaves
  // no temporary file behind.
  static void ExpectStoppedAtStep(int step, Work work, const testing::WriteMode& mode) {
    Ending e = RunChild([step, work, &mode] {
      AllowUnnamedReplacementFiles(!mode.named);
      StopAtStep stop(step);
      RunOrFail(work, stop);
    });
    EXPECT_FALSE(e.exited);
    EXPECT_EQ(e.status, SIGTERM);
    EXPECT_TRUE(DotNames().empty());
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
      ExpectStoppedAtStep(step, CreateImage, mode);
      EXPECT_EQ(ReadHostFile("GAMES.ATR"), older);
    }
  }
}

TEST_F(StoppedWorkTest, ExtractStoppedAtEveryStepLeavesEachOutputOldOrWhole) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    for (int step = 1; step <= kFiles; ++step) {
      SCOPED_TRACE(std::string(mode.what) + ": SIGTERM at step " + std::to_string(step));
      OlderOutputs();
      ExpectStoppedAtStep(step, ExtractAll, mode);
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
        EXPECT_TRUE(DotNames().empty()) << "at " << micros << " us";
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
