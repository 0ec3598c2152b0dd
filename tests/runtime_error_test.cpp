// The run-time error report says in words what failed: every DOS code the file services store has
// its words, the report uses them where the system gave no text, and no name in it can send a
// control character (C0, DEL, C1, or a broken UTF-8 byte) to the terminal.
#include "dos/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/dos_error_text.h"
#include "dos/dos_errors.h"
#include "dos/dos_files.h"
#include "scratch_directory.h"

namespace orbis {
namespace {

TEST(DosErrorWords, EveryStoredCodeHasItsWords) {
  const struct {
    int code;
    const char* words;
  } cases[] = {
      {kDosFileNotFound, "no such file"},
      {kDosPathNotFound, "invalid file name or path"},
      {kDosTooManyOpenFiles, "too many open files"},
      {kDosAccessDenied, "permission denied"},
      {kDosInvalidDrive, "invalid drive"},
      {kDosNoMoreFiles, "no more files"},
      {kDosNoTemporaryName, "no free temporary file name"},
      {kDosReadPastEnd, "read past the end of the file"},
      {kDosWriteFailed, "disk full"},
      {kDosFileNotAssigned, "file not assigned"},
      {kDosFileNotOpen, "file not open"},
      {kDosWriteProtected, "read-only file system"},
      {kDosDriveNotReady, "drive not ready"},
      {kDosDeviceFailure, "device failure"},
      {kDosHeapOverflow, "out of memory"},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorWords(c.code), c.words) << "code " << c.code;
  EXPECT_EQ(DosErrorWords(77), "unknown error");
}

TEST(DosErrorWords, TheFileServicesGiveWordsForACodeWithoutASystemError) {
  testing::ScratchDirectory dir;
  Dos dos;
  DiskFile f;
  dos.ChangeDirectory("D:");  // no such drive: no system call fails, the code alone says why
  ASSERT_EQ(dos.FileIoError(), kDosInvalidDrive);
  EXPECT_EQ(dos.LastErrorSystemText(), "invalid drive");
  dos.FileAssign(f, "A?B.TXT");
  dos.FileCreate(f, 1);
  ASSERT_EQ(dos.FileIoError(), kDosPathNotFound);
  EXPECT_EQ(dos.LastErrorSystemText(), "invalid file name or path");
}

TEST(RunTimeErrorDeathTest, TheSecondLineSaysWhatFailed) {
  // The system's text where there is one; else the words of the code, with or without a file.
  EXPECT_EXIT(RunTimeError(101, "ExtractFiles", "/home/user/F1.BIN", "No space left on device"),
              ::testing::ExitedWithCode(101),
              "^Runtime error 101 at ExtractFiles\\.\n/home/user/F1\\.BIN: No space left on device\n$");
  EXPECT_EXIT(RunTimeError(150, "CreateImage", "/mnt/cd/IMAGE.ATR"), ::testing::ExitedWithCode(150),
              "^Runtime error 150 at CreateImage\\.\n/mnt/cd/IMAGE\\.ATR: read-only file system\n$");
  EXPECT_EXIT(RunTimeError(101, "CreateImage"), ::testing::ExitedWithCode(101),
              "^Runtime error 101 at CreateImage\\.\ndisk full\n$");
}

TEST(RunTimeErrorDeathTest, NoControlCharacterOfANameReachesTheTerminal) {
  // ESC, BEL and newline; U+009B (an 8-bit CSI written in UTF-8); a lone 0x9B byte; a broken
  // three-byte sequence; and letters outside ASCII, which stay.
  EXPECT_EXIT(RunTimeError(2, "ExtractFiles", "/tmp/\x1b]2;x\a\n-\xc2\x9b" "31m-\x9b-\xe2\x82-\xc3\xa9", "gone"),
              ::testing::ExitedWithCode(2),
              "^Runtime error 002 at ExtractFiles\\.\n"
              "/tmp/\\\\x1B\\]2;x\\\\x07\\\\x0A-\\\\xC2\\\\x9B31m-\\\\x9B-\\\\xE2\\\\x82-\xc3\xa9: gone\n$");
}

}  // namespace
}  // namespace orbis
