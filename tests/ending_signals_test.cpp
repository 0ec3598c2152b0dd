// A process that ends on a signal while it writes leaves no temporary file behind and the older
// file as it was. The cases run in child processes (fork) that install the handlers of
// orbisdisk-image, write through the real file services and are ended by each ending signal and
// each crash signal.
#include "dos/ending_signals.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "child_process.h"
#include "dos/dos_files.h"
#include "image_test_support.h"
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

using namespace imagetest;
using testing::DotNames;
using testing::Ending;
using testing::RunChild;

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
    if (dos.FileIoError() != 0 || DotNames().size() != shown) ::_exit(100);  // not writing as it should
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
      EXPECT_TRUE(DotNames().empty());
      EXPECT_EQ(ReadHostText("OLD.BIN"), "old");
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
    EXPECT_TRUE(DotNames().empty());
    EXPECT_EQ(ReadHostText("OLD.BIN"), "old");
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
  EXPECT_TRUE(DotNames().empty());
  EXPECT_EQ(ReadHostText("OLD.BIN"), "old");
}

}  // namespace
}  // namespace orbis
