// How a written file replaces its target: through names nobody can take first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "platform/dos_files.h"
#include "platform/temporary_files.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using namespace imagetest;

std::string Text(const std::string& path) {
  std::vector<uint8_t> bytes = ReadHostFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Every name in `dir`, sorted.
std::vector<std::string> Names(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names of `dir` that start with a dot: temporary files left behind.
std::vector<std::string> DotNames(const fs::path& dir = ".") {
  std::vector<std::string> dots;
  for (const std::string& n : Names(dir))
    if (n[0] == '.') dots.push_back(n);
  return dots;
}

// Writes `data` over `name` of the current directory through the file services; the DOS code.
int DosWrite(Dos& dos, std::string_view name, std::string_view data) {
  DiskFile f;
  dos.FileAssign(f, name);
  dos.FileCreate(f, 1);
  dos.FileWriteBlock(f, data.data(), static_cast<uint32_t>(data.size()));
  dos.FileClose(f);
  return dos.FileIoError();
}

// --- Names nobody can take first. ---

TEST(ReplacementFiles, TheOldPredictableNamesTakenBeforehandDoNotStopAWrite) {
  ScratchDir scratch;
  const std::string predictable = ".orbisdisk-" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 100; ++i) WriteHostFile(predictable + std::to_string(i) + ".tmp", {});
  const std::vector<std::string> squatted = DotNames();
  ASSERT_EQ(squatted.size(), 100u);
  fs::create_directory("sub");
  Dos dos;
  EXPECT_EQ(DosWrite(dos, "X.ATR", "data"), 0);
  EXPECT_EQ(Text("X.ATR"), "data");
  DiskFile f;
  dos.FileAssignHostPath(f, "sub/../Y.ATR");
  dos.FileCreate(f, 1);
  dos.FileWriteBlock(f, "more", 4);
  dos.FileClose(f);
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(Text("Y.ATR"), "more");
  EXPECT_EQ(DotNames(), squatted);  // another's files, not the program's to remove
}

}  // namespace
}  // namespace orbis
