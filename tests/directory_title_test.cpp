// CurrentDirectory on real temporary directories: each directory on the way is named as the
// listing of its parent names it, whether the name is found by looking up its spellings, by
// reading the parent or from what an earlier call found, and it follows changes of the parent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "scratch_directory.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;

std::string LastComponent(const std::string& title) { return title.substr(title.rfind('\\') + 1); }

// The short names the DOS search of the current directory gives its sub-directories.
std::vector<std::string> ListedDirectories(Dos& dos) {
  std::vector<std::string> names;
  for (dos.FindFirstEntry("*.*", 0x10); dos.SearchError == 0; dos.FindNextEntry())
    if ((dos.SearchResult.attr & 0x10) && dos.SearchResult.name != "." && dos.SearchResult.name != "..")
      names.push_back(dos.SearchResult.name);
  return names;
}

// Gives the directory a modification time of its own after a change, so that the change is seen
// however coarse the file system's time stamps are.
void Backdate(const char* path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

// A parent's entries: "d:" a directory, "f:" a file, "l:name>target" a link, "p:" a pipe.
void MakeEntries(const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    const std::string name = e.substr(2);
    switch (e[0]) {
      case 'd': fs::create_directory(name); break;
      case 'f': std::ofstream(name).close(); break;
      case 'l': fs::create_symlink(name.substr(name.find('>') + 1), name.substr(0, name.find('>'))); break;
      case 'p': ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
    }
  }
}

struct TitleCase {
  const char* what;
  std::vector<std::string> entries;  // of the parent
  std::string enter;                 // the directory the title is asked in
  std::string shortName;             // its name in the title
};

TEST(DirectoryTitle, EachDirectoryIsNamedAsItsParentListsIt) {
  testing::ScratchDirectory scratch;
  const TitleCase cases[] = {
      {"a valid name alone", {"d:sub"}, "sub", "SUB"},
      {"a valid name in capitals", {"d:SUB", "d:sub"}, "SUB", "SUB"},
      {"a twin in capitals comes first", {"d:sub", "d:SUB"}, "sub", "SUB~1"},
      {"mixed-case twins: the later one", {"d:Sub", "d:sUB"}, "sUB", "SUB~1"},
      {"mixed-case twins: the first one", {"d:Sub", "d:sUB"}, "Sub", "SUB"},
      {"a file for a twin", {"d:sub", "f:SUB"}, "sub", "SUB~1"},
      {"a link to a directory for a twin", {"d:sub", "d:other", "l:SUB>other"}, "sub", "SUB~1"},
      {"a broken link is no twin", {"d:sub", "l:SUB>nowhere"}, "sub", "SUB"},
      {"a pipe is no twin", {"d:sub", "p:SUB"}, "sub", "SUB"},
      {"a twin after it takes nothing", {"d:sUb", "d:sub"}, "sUb", "SUB"},
      {"too many spellings to look up: a twin", {"d:aeiouaei", "d:AEIOUAEI"}, "aeiouaei", "AEIOUA~1"},
      {"too many spellings to look up: none", {"d:aeiouaei", "d:aeiouaeix"}, "aeiouaei", "AEIOUAEI"},
      {"an accented twin", {"d:\xC3\xA9t\xC3\xA9", "d:\xC3\x89T\xC3\x89"}, "\xC3\xA9t\xC3\xA9", "\x90T\x90~1"},
      {"an accented name alone", {"d:\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9", "\x90T\x90"},
      {"a twin accented after its first capital", {"d:cafe", "d:Caf\xC3\xA8"}, "cafe", "CAFE~1"},
      {"an extension", {"d:sub.d", "d:SUB.D0"}, "sub.d", "SUB.D"},
      {"a long name among others", {"d:my stuff", "d:my stuffing", "f:my stuff.txt"}, "my stuffing", "MYSTUF~2"},
      {"a name outside the code page", {"d:\xE6\x97\xA5\xE6\x9C\xAC"}, "\xE6\x97\xA5\xE6\x9C\xAC", "__~1"},
  };
  int n = 0;
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path parent = scratch.Path() / ("case" + std::to_string(n++));
    fs::create_directory(parent);
    fs::current_path(parent);
    MakeEntries(c.entries);
    fs::current_path(parent / c.enter);
    Dos dos;
    const std::string title = dos.CurrentDirectory();
    EXPECT_EQ(LastComponent(title), c.shortName) << title;
    EXPECT_EQ(dos.CurrentDirectory(), title);  // again, from what the first call found
    dos.ChangeDirectory("..");
    ASSERT_EQ(dos.FileIoError(), 0);
    std::vector<std::string> listed = ListedDirectories(dos);
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.shortName), listed.end()) << "not in the parent's listing";
  }
}

TEST(DirectoryTitle, FollowsChangesOfTheParent) {
  testing::ScratchDirectory scratch;
  fs::create_directories("p/sub");
  fs::create_directories("p/a long name");
  Backdate("p", 1000000000);
  Dos dos;
  fs::current_path("p/sub");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "SUB");
  fs::current_path("../a long name");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "ALONGN~1");

  fs::create_directory("../SUB");
  fs::create_directory("../a long name 0");  // after "a long name"
  Backdate("..", 1000000100);
  fs::current_path("../sub");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "SUB~1");
  fs::current_path("../a long name");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "ALONGN~1");

  fs::remove("../SUB");
  fs::rename("../a long name 0", "../a long nam");  // before "a long name"
  Backdate("..", 1000000200);
  fs::current_path("../sub");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "SUB");
  fs::current_path("../a long name");
  EXPECT_EQ(LastComponent(dos.CurrentDirectory()), "ALONGN~2");
}

TEST(DirectoryTitle, AnUnchangedParentIsNotReadAgain) {
  testing::ScratchDirectory scratch;
  fs::create_directories("parent/a long directory name");
  for (int i = 0; i < 300; ++i) std::ofstream("parent/a long file name " + std::to_string(i)).close();
  fs::current_path("parent/a long directory name");
  Dos dos;
  uint64_t before = Dos::HostCallCount();
  const std::string first = dos.CurrentDirectory();
  const uint64_t firstCalls = Dos::HostCallCount() - before;
  before = Dos::HostCallCount();
  EXPECT_EQ(dos.CurrentDirectory(), first);
  EXPECT_LT(Dos::HostCallCount() - before, firstCalls);
  EXPECT_EQ(LastComponent(first), "ALONGD~1");
}

// A path longer than the system's limit for a path (PATH_MAX) still has a title of its own
// directories, not the root's.
TEST(DirectoryTitle, ADirectoryDeeperThanAPathMayBeLongIsStillTitled) {
  testing::ScratchDirectory scratch;
  const std::string level(200, 'd');
  const int depth = 25;  // 25 x 201 bytes: past 4096
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
  }
  ASSERT_EQ(::mkdir("INNER", 0755), 0);
  ASSERT_EQ(::chdir("INNER"), 0);
  std::string title;
  {
    Dos dos;
    title = dos.CurrentDirectory();
  }
  // Back out by relative steps: nothing that takes the whole path can remove the tree.
  ASSERT_EQ(::chdir(".."), 0);
  ASSERT_EQ(::rmdir("INNER"), 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(level.c_str()), 0);
  }
  EXPECT_EQ(LastComponent(title), "INNER") << title;
}

}  // namespace
}  // namespace orbis
