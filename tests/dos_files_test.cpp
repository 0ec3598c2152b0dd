// The DOS file services on real temporary directories: listings, names, transfers, atomic
// replacement, errors and the run-time error report.
#include "dos/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dos/exit_chain.h"
#include "dos/runtime_error.h"
#include "scratch_directory.h"
#include "unprivileged.h"
#include "write_modes.h"

namespace orbis {
namespace {

namespace fs = std::filesystem;
using testing::DosWrite;

// One entry as a search reports it. Field-by-field equality lets a test compare a whole listing,
// order included, in one EXPECT_EQ.
struct Listed {
  std::string name;
  uint8_t attr;
  int32_t size;
  bool operator==(const Listed&) const = default;
};

// Lets gtest print an entry when a comparison fails. The attribute is cast to int because a
// uint8_t would print as a character. It prints in hexadecimal, and the switch back to decimal
// keeps the size readable: {"B.COM", 0x20, 5} gives B.COM/20/5.
std::ostream& operator<<(std::ostream& o, const Listed& l) {
  return o << l.name << "/" << std::hex << int(l.attr) << std::dec << "/" << l.size;
}

// Base of the tests below. The helpers work on the host's files directly, behind the back of the
// Dos under test, so they serve both to prepare a directory and to check independently what the
// services did to it.
class DosFilesTest : public ::testing::Test {
 protected:
  // The unnamed stream is destroyed, and so closed, at the end of the statement: the data can be
  // read by others when this returns. An existing file is overwritten in place and keeps its mode.
  static void Write(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
  }
  // A file that is missing or cannot be opened reads as an empty string, so a comparison with
  // non-empty text also proves that the file is there.
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names as the host has them, dot files included. A directory iterator gives no particular
  // order, so they are sorted by bytes, which puts capitals before small letters: README.TXT comes
  // before readme.txt.
  static std::vector<std::string> HostNames() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs one search to its end and collects it. Any non-zero SearchError stops the loop, so the
  // check afterwards tells a listing that is complete from one cut short by another error.
  std::vector<Listed> List(uint8_t mask) {
    std::vector<Listed> out;
    for (dos.FindFirstEntry("*.*", mask); dos.SearchError == 0; dos.FindNextEntry())
      out.push_back({dos.SearchResult.name, dos.SearchResult.attr, dos.SearchResult.size});
    EXPECT_EQ(dos.SearchError, kDosNoMoreFiles);
    return out;
  }

  // The order of these members matters: the directory exists before dir_ takes its path and before
  // dos is built, and dos is destroyed before the directory object is.
  testing::ScratchDirectory scratch_;
  std::string dir_ = scratch_.Path().string();
  Dos dos;
};

// Fourteen host entries are made, but the broken link and the pipe are not listed; with "." and
// ".." that again makes fourteen. The entries come sorted by the bytes of the short name, so
// "README.TXT" is before "README~1.TXT" ('.' is below '~') and "__~1.DOC" is after the letters.
TEST_F(DosFilesTest, ListingShowsShortNamesInOrderWithTheirAttributes) {
  // Two host names that differ only in case. The different sizes show which one got which short
  // name: README.TXT (2 bytes) is valid as it stands and keeps its name, readme.txt (1 byte)
  // becomes README~1.TXT.
  Write("readme.txt", "1");
  Write("README.TXT", "22");
  Write("My Long Name.bas", "333");
  Write("a+b.txt", "");
  Write("caf\xC3\xA9.txt", "");
  Write("\xE6\x97\xA5\xE6\x9C\xAC.doc", "");
  // A leading dot marks an entry as hidden: bit 0x02 joins 0x20 for this file (0x22) and 0x10 for
  // the directory .hdir (0x12).
  Write(".hidden", "4444");
  Write("b.com", "55555");
  fs::create_directory("subdir");
  fs::create_directory(".hdir");
  // A link is listed as what it leads to: link.com has the 5 bytes of b.com, and dirlink below has
  // the directory attribute. A link that leads nowhere is left out.
  fs::create_symlink("b.com", "link.com");
  fs::create_symlink("nowhere", "dead");
  fs::create_directory_symlink("subdir", "dirlink");
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);

  // 0x3F sets all six DOS attribute bits, so hidden entries are reported as well as plain ones.
  std::vector<Listed> all = List(0x3F);
  std::vector<Listed> expected = {
      {".", 0x10, 0},           {"..", 0x10, 0},         {"A_B~1.TXT", 0x20, 0},
      {"B.COM", 0x20, 5},       {"CAF\x90.TXT", 0x20, 0}, {"DIRLINK", 0x10, 0},
      {"HDIR~1", 0x12, 0},      {"HIDDEN~1", 0x22, 4},    {"LINK.COM", 0x20, 5},
      {"MYLONG~1.BAS", 0x20, 3}, {"README.TXT", 0x20, 2}, {"README~1.TXT", 0x20, 1},
      {"SUBDIR", 0x10, 0},      {"__~1.DOC", 0x20, 0},
  };
  EXPECT_EQ(all, expected);

  // Mask 0x10: files and directories, but not the hidden ones.
  std::vector<Listed> plain = List(0x10);
  // Derived from the full listing instead of written out again: without HDIR~1 and HIDDEN~1 twelve
  // of the fourteen entries remain, in the same order.
  std::vector<Listed> visible;
  for (const Listed& l : expected)
    if (!(l.attr & 0x02)) visible.push_back(l);
  EXPECT_EQ(plain, visible);

  // Another Dos on the same directory gives the same names.
  Dos other;
  std::vector<Listed> again;
  for (other.FindFirstEntry("*.*", 0x3F); other.SearchError == 0; other.FindNextEntry())
    again.push_back({other.SearchResult.name, other.SearchResult.attr, other.SearchResult.size});
  EXPECT_EQ(again, expected);
}

// The host names are in small letters and the pattern in capitals, so the match has to be made on
// the short name, not on the host's spelling.
TEST_F(DosFilesTest, PatternsSelectByShortName) {
  Write("one.atr", "");
  Write("two.atr", "");
  Write("three.txt", "");
  std::vector<std::string> names;
  for (dos.FindFirstEntry("*.ATR", 0x3F); dos.SearchError == 0; dos.FindNextEntry()) names.push_back(dos.SearchResult.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ONE.ATR", "TWO.ATR"}));
}

TEST_F(DosFilesTest, SizeTimeAndReadOnly) {
  {
    // The block closes the empty file before truncate gives it its length.
    std::ofstream big("big.bin");
  }
  // 3,000,000,000 bytes are more than the signed 32-bit size of a search result can hold
  // (2,147,483,647). The listing must show that maximum, not a wrapped negative number.
  ASSERT_EQ(::truncate("big.bin", 3'000'000'000LL), 0);  // sparse
  Write("dated.txt", "x");
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0, so 101 and 1 stand for February 2001.
  tm.tm_year = 101;  // 2001-02-03 04:05:06 local time
  tm.tm_mon = 1;
  tm.tm_mday = 3;
  tm.tm_hour = 4;
  tm.tm_min = 5;
  tm.tm_sec = 6;
  // A negative value leaves it to mktime to find out whether daylight saving applies on that day,
  // so that the hour does not depend on the time zone of the machine.
  tm.tm_isdst = -1;
  struct timespec times[2] = {{::mktime(&tm), 0}, {::mktime(&tm), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "dated.txt", times, 0), 0);
  Write("locked.txt", "x");
  ASSERT_EQ(::chmod("locked.txt", 0444), 0);

  std::vector<Listed> all = List(0x3F);
  // ".", ".." and the three files, in name order: the files start at index 2.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[2].name, "BIG.BIN");
  EXPECT_EQ(all[2].size, INT32_MAX);
  EXPECT_EQ(all[3].name, "DATED.TXT");
  dos.FindFirstEntry("DATED.TXT", 0x3F);
  // The DOS time stamp packs year since 1980, month, day, hour, minute and half seconds into 32
  // bits. 2001 gives 21, and second 6 is stored as 3, so odd seconds cannot be told apart.
  EXPECT_EQ(dos.SearchResult.time, (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u);
  EXPECT_EQ(all[4].name, "LOCKED.TXT");
  // The superuser may write a file whatever its mode says, so under that user the read-only bit
  // 0x01 is not expected.
  EXPECT_EQ(all[4].attr, ::geteuid() == 0 ? 0x20 : 0x21);  // read-only when the user cannot write it
}

TEST_F(DosFilesTest, RootListsNeitherDotNorDotDot) {
  // The move is made by the system call and not through dos, which must notice by itself that the
  // process is now elsewhere.
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(dos.CurrentDirectory(), "C:\\");
  std::vector<Listed> all = List(0x3F);
  for (const Listed& l : all) {
    EXPECT_NE(l.name, ".");
    EXPECT_NE(l.name, "..");
  }
  // On the host, ".." in the root is the root itself and changing to it succeeds. The DOS service
  // has to report an error instead.
  dos.ChangeDirectory("..");
  EXPECT_EQ(dos.FileIoError(), kDosPathNotFound);
}

TEST_F(DosFilesTest, ChangeDirectoryByShortNameAndBack) {
  fs::create_directory("games");
  fs::create_directory("Old Stuff");
  fs::create_directory("ab.cd");
  // The root's title ends in a backslash already, so the comparisons below, which append one to
  // this title, hold only for a directory beneath the root.
  std::string here = dos.CurrentDirectory();
  ASSERT_EQ(here.substr(0, 3), "C:\\");
  ASSERT_NE(here.find("\\", 3), std::string::npos);  // at least two levels below the root

  // The name given and the name shown in the title: case does not matter, an alias is accepted,
  // and the blanks that pad a name to eight characters are dropped, so "AB      .CD" enters ab.cd.
  const std::pair<const char*, const char*> into[] = {
      {"GAMES", "GAMES"}, {"games", "GAMES"}, {"OLDSTU~1", "OLDSTU~1"}, {"AB      .CD", "AB.CD"}};
  for (auto [given, shown] : into) {
    dos.ChangeDirectory(given);
    EXPECT_EQ(dos.FileIoError(), 0) << given;
    EXPECT_EQ(dos.CurrentDirectory(), here + "\\" + shown);
    std::vector<Listed> inside = List(0x10);
    // An empty directory still lists "." and "..", so two entries show that the change really went
    // into the new directory.
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[1].name, "..");
    dos.ChangeDirectory("..");
    EXPECT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(dos.CurrentDirectory(), here);
  }
  EXPECT_EQ(fs::current_path(), fs::path(dir_));
}

TEST_F(DosFilesTest, ChangeDirectoryFailuresLeaveTheDirectory) {
  fs::create_directory("gone");
  Write("plain.txt", "");
  // The search makes dos acquainted with GONE before the directory is removed, so the first case
  // below shows that a name known from an earlier listing is still checked against the disk.
  std::vector<Listed> before = List(0x10);  // lists GONE
  fs::remove("gone");
  // A file is no directory to change into, and only drive C exists. "C:" alone succeeds and moves
  // nowhere. "../.." is refused although ".." by itself is accepted.
  const std::pair<const char*, int> cases[] = {
      {"GONE", kDosPathNotFound}, {"NOSUCH", kDosPathNotFound}, {"PLAIN.TXT", kDosPathNotFound},
      {"D:", kDosInvalidDrive},   {"a:", kDosInvalidDrive},     {"C:", 0},
      {"../..", kDosPathNotFound}};
  for (auto [name, code] : cases) {
    dos.ChangeDirectory(name);
    EXPECT_EQ(dos.FileIoError(), code) << name;
    EXPECT_EQ(fs::current_path(), fs::path(dir_)) << name;
  }
}

// The directory the program is in, and its parent, removed from outside: the title keeps the
// path the program knows, and ".." goes up to the nearest directory that still exists.
TEST_F(DosFilesTest, ARemovedCurrentDirectoryKeepsItsTitleAndDotDotLeadsOut) {
  fs::create_directories("outer/inner");
  const std::string here = dos.CurrentDirectory();
  dos.ChangeDirectory("OUTER");
  dos.ChangeDirectory("INNER");
  ASSERT_EQ(dos.FileIoError(), 0);
  ASSERT_EQ(dos.CurrentDirectory(), here + "\\OUTER\\INNER");
  // Both levels go at once, so the parent of the current directory is missing too and the single
  // ".." below has to climb two levels to reach dir_.
  fs::remove_all(fs::path(dir_) / "outer");
  EXPECT_EQ(dos.CurrentDirectory(), here + "\\OUTER\\INNER");
  dos.ChangeDirectory("..");
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(fs::current_path(), fs::path(dir_));
  EXPECT_EQ(dos.CurrentDirectory(), here);
}

// A program started in a directory removed before it asked for its path: the title is the path
// the directory had, as for one removed while the program is in it, never C:\ as if it were the
// root; ".." leads out all the same.
TEST_F(DosFilesTest, AProgramStartedInARemovedDirectoryTitlesItByThePathItHad) {
  fs::create_directories("outer/Long Inner");
  const std::string here = dos.CurrentDirectory();
  // The process enters through the host, and the Dos asked below is built only after the removal.
  // It can have learned nothing of this directory while it existed, yet it must still form the
  // alias LONGIN~1 for it.
  fs::current_path("outer/Long Inner");
  fs::remove_all(fs::path(dir_) / "outer");
  Dos started;
  EXPECT_EQ(started.CurrentDirectory(), here + "\\OUTER\\LONGIN~1");
  started.ChangeDirectory("..");
  EXPECT_EQ(started.FileIoError(), 0);
  EXPECT_EQ(fs::current_path(), fs::path(dir_));
  EXPECT_EQ(started.CurrentDirectory(), here);
}

TEST_F(DosFilesTest, ChangeIntoForbiddenDirectoryIsAccessDenied) {
  fs::create_directory("locked");
  ASSERT_EQ(::chmod("locked", 0), 0);
  // Permission bits do not hold back the superuser, so the check runs as an ordinary user. The
  // lambda reports its result by its return value: the right error code, and a current directory
  // that has not moved.
  testing::ExpectAsUnprivilegedUser([&] {
    dos.ChangeDirectory("LOCKED");
    return dos.FileIoError() == kDosAccessDenied && fs::current_path() == fs::path(dir_);
  });
}

// Writes a file in blocks and single records, then reads it back by seeking. Three record sizes
// are used because positions and counts are in records of the size given at the open, not in
// bytes.
TEST_F(DosFilesTest, RecordTransfersInAllSizes) {
  for (int size : {16, 1, 128}) {
    std::string data;
    // Multiplying by 7 gives neighbouring bytes different values, and adding the size makes each
    // round's content differ, so data left from the round before would be noticed.
    for (int i = 0; i < 200000 + size / 2; ++i) data += static_cast<char>(i * 7 + size);
    DiskFile f;
    dos.FileAssign(f, "DATA    .BIN");
    dos.FileCreate(f, size);
    ASSERT_EQ(dos.FileIoError(), 0);
    // Only whole records are written. With size 16 the 200008 bytes make 12500 records and 8 bytes
    // are left over; with 1 and 128 nothing is left.
    size_t whole = data.size() / size * size;
    // The first 1000 records go out in one call and the rest one at a time, so both ways of
    // writing must join without a gap.
    dos.FileWriteBlock(f, data.data(), 1000);
    for (size_t at = 1000u * size; at < whole; at += size) dos.FileWriteRecord(f, data.data() + at);
    // The content can be compared only after the close, which is what puts a created file in its
    // place.
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    ASSERT_EQ(Read("DATA.BIN"), data.substr(0, whole));

    dos.FileOpenRead(f, size);
    ASSERT_EQ(dos.FileIoError(), 0);
    std::vector<char> record(size);
    // Seeks back and forth, inside and outside the read-ahead.
    const uint32_t records = static_cast<uint32_t>(whole / size);
    for (uint32_t r : {0u, 5u, 3u, records - 1, 1u, records / 2, records / 2 + 1, 2u}) {
      dos.FileSeek(f, r);
      uint32_t one = 0;
      dos.FileReadBlock(f, record.data(), 1, one);
      ASSERT_EQ(one, 1u);
      ASSERT_EQ(dos.FileIoError(), 0);
      EXPECT_EQ(std::string(record.data(), size), data.substr(size_t(r) * size, size)) << size << " " << r;
    }
    // Three records remain from here and ten are asked for: the count says 3 and only that part of
    // the block is compared. The starting value 99 would show a count that was left unset.
    dos.FileSeek(f, records - 3);
    std::vector<char> block(size * 10);
    uint32_t got = 99;
    dos.FileReadBlock(f, block.data(), 10, got);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(block.data(), size * 3), data.substr(whole - 3 * size, 3 * size));
    dos.FileReadBlock(f, block.data(), 10, got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(dos.FileIoError(), 0);  // a short block is no error
    dos.FileClose(f);
    EXPECT_EQ(dos.FileIoError(), 0);
  }
}

TEST_F(DosFilesTest, ReadWriteOpenWritesInPlace) {
  Write("image.atr", std::string(64, 'a'));
  DiskFile f;
  dos.FileAssign(f, "IMAGE   .ATR");
  dos.FileOpen(f, 16);
  ASSERT_EQ(dos.FileIoError(), 0);
  char rec[32];
  // Records count from 0, so with 16-byte records this is byte 16. The write moves the position on
  // to record 2, hence the second seek before reading back.
  dos.FileSeek(f, 1);
  // The string is gone at the end of this statement, so the record must have been taken over when
  // the call returns.
  dos.FileWriteRecord(f, std::string(16, 'b').data());
  dos.FileSeek(f, 1);
  uint32_t got = 0;
  dos.FileReadBlock(f, rec, 2, got);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(rec, 32), std::string(16, 'b') + std::string(16, 'a'));
  dos.FileClose(f);
  EXPECT_EQ(dos.FileIoError(), 0);
  // Only bytes 16 to 31 differ; the length stays 64. The file is changed under its own host name,
  // without a replacement being made.
  EXPECT_EQ(Read("image.atr"), std::string(16, 'a') + std::string(16, 'b') + std::string(32, 'a'));
}

TEST_F(DosFilesTest, TransfersAreBuffered) {
  DiskFile f;
  dos.FileAssign(f, "BUFFER.BIN");
  dos.FileCreate(f, 16);
  char rec[16] = {1, 2, 3};
  // The counter belongs to the class, not to one object, so only the difference between two
  // readings says anything.
  uint64_t before = Dos::HostCallCount();
  for (int i = 0; i < 10000; ++i) dos.FileWriteRecord(f, rec);
  // The close is counted too, since it may still have buffered records to write. 160,000 bytes in
  // fewer than 20 calls means that one call carries many records.
  dos.FileClose(f);
  EXPECT_LT(Dos::HostCallCount() - before, 20u);
  ASSERT_EQ(dos.FileIoError(), 0);
  dos.FileOpenRead(f, 16);
  before = Dos::HostCallCount();
  uint32_t got = 0;
  for (int i = 0; i < 10000; ++i) dos.FileReadBlock(f, rec, 1, got);
  EXPECT_EQ(got, 1u);
  EXPECT_LT(Dos::HostCallCount() - before, 20u);
  EXPECT_EQ(dos.FileIoError(), 0);
  dos.FileClose(f);
}

// The entry a search has just returned is opened by the host file its listing names (an alias's
// too) with the open alone: no second look at the directory.
TEST_F(DosFilesTest, TheEntryASearchReturnedOpensWithoutAnotherLook) {
  Write("My Long Name.bas", "long");
  Write("plain.txt", "plain");
  std::vector<std::string> read;
  for (dos.FindFirstEntry("*.*", 0x3F); dos.SearchError == 0; dos.FindNextEntry()) {
    // The mask lets directories through, "." and ".." at least, and these cannot be opened as
    // files.
    if (dos.SearchResult.attr & AttrDirectory) continue;
    DiskFile f;
    // Takes the file from the current search result, so it has to come before the next
    // FindNextEntry. The file's name is the short one, while the open goes to the host file behind
    // it. The transfers in this loop must not disturb the search going on around them.
    dos.FileAssignFound(f);
    EXPECT_EQ(f.name, dos.SearchResult.name);
    const uint64_t before = Dos::HostCallCount();
    dos.FileOpenRead(f, 1);
    EXPECT_EQ(Dos::HostCallCount() - before, 1u) << f.name;
    char text[16] = {};
    uint32_t got = 0;
    dos.FileReadBlock(f, text, sizeof text, got);
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    read.push_back(dos.SearchResult.name + "=" + std::string(text, got));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"MYLONG~1.BAS=long", "PLAIN.TXT=plain"}));
}

TEST_F(DosFilesTest, NamesResolveByShortNameWithoutCase) {
  Write("My Long Name.bas", "long");
  Write("readme.txt", "lower");
  Write("README.TXT", "upper");
  // README.TXT exists in that very spelling and owns the name; readme.txt can be reached only by
  // its alias. The contents tell which host file was opened.
  const std::pair<const char*, const char*> cases[] = {
      {"MYLONG~1.BAS", "long"}, {"mylong~1.bas", "long"}, {"README  .TXT", "upper"}, {"README~1.TXT", "lower"}};
  for (auto [name, content] : cases) {
    DiskFile f;
    dos.FileAssign(f, name);
    dos.FileOpenRead(f, 1);
    ASSERT_EQ(dos.FileIoError(), 0) << name;
    char buffer[16];
    uint32_t got = 0;
    dos.FileReadBlock(f, buffer, sizeof buffer, got);
    EXPECT_EQ(std::string(buffer, got), content) << name;
    dos.FileClose(f);
  }
  // Writing through the alias replaces the host file it stands for.
  EXPECT_EQ(DosWrite(dos, "MYLONG~1.BAS", "new"), 0);
  EXPECT_EQ(Read("My Long Name.bas"), "new");
  // No file called MYLONG~1.BAS has appeared: the replaced file kept its long host name.
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"My Long Name.bas", "README.TXT", "readme.txt"}));
}

TEST_F(DosFilesTest, NewNamesAreCreatedInCapitalsAndUtf8) {
  // The given name and the host file it makes. Padding blanks go, a blank extension leaves no dot
  // behind, and the code page byte 0x90 becomes the two UTF-8 bytes of a capital E with acute
  // accent.
  const std::pair<const char*, const char*> cases[] = {
      {"new.txt", "NEW.TXT"}, {"IMAGE   .ATR", "IMAGE.ATR"}, {"CAF\x90.TXT", "CAF\xC3\x89.TXT"}, {"NOEXT", "NOEXT"},
      {"README  .   ", "README"}};
  for (auto [name, host] : cases) {
    EXPECT_EQ(DosWrite(dos, name, "x"), 0) << name;
    DiskFile f;
    dos.FileAssign(f, name);
    EXPECT_EQ(Read(host), "x") << host;
    // The program sees the name it created.
    dos.FileOpenRead(f, 1);
    EXPECT_EQ(dos.FileIoError(), 0) << name;
    dos.FileClose(f);
  }
}

TEST_F(DosFilesTest, UnsafeNamesAreRefusedAndCreateNothing) {
  fs::create_directory("sub");
  Write("sub/victim", "keep");
  // The literal "A\x01" "B" is in two parts because a hexadecimal escape takes in every hex digit
  // that follows: in one piece it would be the single byte 0x1B after the A.
  for (const char* name : {"../X", "SUB/VICTIM", "A/B", "A\\B", "C:X", "\\X", "/TMP/X", "A*B", "A?", "A\"B", "A<B", "A>B",
                           "A|B", "A+B", "A,B", "A;B", "A=B", "A[B", "A]B", ".", "..", "A\x01" "B", "A\x7F", "",
                           "TOOLONGNAME", "A.B.C", ".HIDDEN"}) {
    DiskFile f;
    dos.FileAssign(f, name);
    dos.FileCreate(f, 1);
    EXPECT_EQ(dos.FileIoError(), kDosPathNotFound) << name;
    EXPECT_FALSE(f.open) << name;
    dos.FileOpenRead(f, 1);
    EXPECT_EQ(dos.FileIoError(), kDosPathNotFound) << name;
  }
  // HostNames also lists dot files, so a temporary file left by a refused create would show here.
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"sub"}));
  EXPECT_EQ(Read("sub/victim"), "keep");
}

TEST_F(DosFilesTest, OpenErrors) {
  fs::create_directory("adir");
  Write("locked.txt", "ro");
  ASSERT_EQ(::chmod("locked.txt", 0444), 0);
  DiskFile f;
  dos.FileAssign(f, "MISSING.TXT");
  dos.FileOpenRead(f, 1);
  EXPECT_EQ(dos.FileIoError(), kDosFileNotFound);
  dos.FileOpen(f, 1);
  EXPECT_EQ(dos.FileIoError(), kDosFileNotFound);
  dos.FileAssign(f, "ADIR");
  // The three opens have the same signature, so one loop of member pointers can run them all. A
  // directory gives "access denied" for each, create included.
  for (auto op : {&Dos::FileOpenRead, &Dos::FileOpen, &Dos::FileCreate}) {
    (dos.*op)(f, 1);
    EXPECT_EQ(dos.FileIoError(), kDosAccessDenied);
  }
  uint32_t got = 99;
  // The file is not open after the failures above. The null buffer must not be touched, and the
  // count must be set to 0 instead of keeping its 99.
  dos.FileReadBlock(f, nullptr, 1, got);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos.FileIoError(), kDosFileNotOpen);

  dos.FileAssign(f, "LOCKED.TXT");
  dos.FileOpenRead(f, 1);  // a read-only file opens for reading
  EXPECT_EQ(dos.FileIoError(), 0);
  dos.FileClose(f);
  if (::geteuid() != 0) {
    dos.FileOpen(f, 1);
    EXPECT_EQ(dos.FileIoError(), kDosAccessDenied);
    dos.FileCreate(f, 1);
    EXPECT_EQ(dos.FileIoError(), kDosAccessDenied);
    EXPECT_EQ(Read("locked.txt"), "ro");
  }
}

// A service that fails leaves its code pending, and opens are skipped until FileIoError takes it.
// Taking clears it, so the second call gives 0. The host file of the last error can still be asked
// for after that.
TEST_F(DosFilesTest, APendingErrorKeepsTheFirstCodeUntilTaken) {
  Write("there.txt", "abc");
  DiskFile missing, there;
  dos.FileAssign(missing, "MISSING.TXT");
  dos.FileAssign(there, "THERE.TXT");
  dos.FileOpenRead(missing, 1);
  dos.FileOpenRead(there, 1);  // not done while an error is pending
  EXPECT_FALSE(there.open);
  EXPECT_EQ(dos.FileIoError(), kDosFileNotFound);
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_NE(dos.LastErrorHostFile().find("MISSING.TXT"), std::string::npos);
  dos.FileOpenRead(there, 1);
  EXPECT_TRUE(there.open);
  dos.FileClose(there);
  EXPECT_EQ(dos.FileIoError(), 0);
}

TEST_F(DosFilesTest, OwnWritesKeepTheListingWithoutListingAgain) {
  for (int i = 0; i < 2000; ++i) Write("old" + std::to_string(i), "");
  DiskFile f;
  dos.FileAssign(f, "OLD1");
  dos.FileOpenRead(f, 1);  // lists the directory once
  dos.FileClose(f);
  uint64_t before = Dos::HostCallCount();
  // The limit of 1000 calls for 50 files is below the 2000 old entries, so even one new listing
  // that looked at every entry would exceed it.
  for (int i = 0; i < 50; ++i) DosWrite(dos, "NEW" + std::to_string(i) + ".BIN", "abc");
  // A few calls per file, not a stat of every entry of the directory after each one.
  EXPECT_LT(Dos::HostCallCount() - before, 50u * 20);
  // What the program sees afterwards is what a fresh listing shows.
  dos.FileAssign(f, "NEW49.BIN");
  dos.FileOpenRead(f, 1);
  EXPECT_EQ(dos.FileIoError(), 0);
  dos.FileClose(f);
  std::vector<Listed> listed = List(0x3F);
  EXPECT_EQ(listed.size(), 2u + 2000u + 50u);
  Write("outside.txt", "x");  // a change by someone else is seen
  dos.FileAssign(f, "OUTSIDE.TXT");
  dos.FileOpenRead(f, 1);
  EXPECT_EQ(dos.FileIoError(), 0);
  dos.FileClose(f);
}

TEST_F(DosFilesTest, ASearchRightAfterTheEndOfAnotherSharesItsListingHoweverOldItIs) {
  for (int i = 0; i < 100; ++i) Write("file" + std::to_string(i), "");
  uint64_t now = 5000;
  // The lambda refers to the local variable, so adding to now moves the time that dos sees, in
  // milliseconds, without waiting.
  dos.SetClock([&now] { return now; });
  // The listing grows older than the reuse window (a second) before its search ends, as the
  // listing of a very large directory may.
  dos.FindFirstEntry("*.*", 0x10);
  now += 1100;
  while (dos.SearchError == 0) dos.FindNextEntry();
  // The listing is now 2099 ms old, but the search that used it ended only 999 ms ago. The reuse
  // window runs from that end.
  now += 999;
  uint64_t before = Dos::HostCallCount();
  EXPECT_EQ(List(0x3F).size(), 2u + 100u);
  EXPECT_LE(Dos::HostCallCount() - before, 1u);  // the directory's stamp; nothing listed again
  // A second after the end of a search, the next one lists the directory again.
  now += 1000;
  before = Dos::HostCallCount();
  EXPECT_EQ(List(0x3F).size(), 2u + 100u);
  EXPECT_GE(Dos::HostCallCount() - before, 100u);  // a look at every entry

  // A change of the directory is seen by the next search.
  Write("new.txt", "");
  // The clock has not moved since the last search, so it is the changed directory, not its age,
  // that causes the new listing.
  EXPECT_EQ(List(0x3F).size(), 2u + 101u);
  // So is a change of a file, when the services were used in between.
  DiskFile f;
  dos.FileAssign(f, "FILE7");
  dos.FileOpenRead(f, 1);
  dos.FileClose(f);
  EXPECT_EQ(dos.FileIoError(), 0);
  // Rewriting a file in place leaves the directory's own time stamp as it was, so the stamp cannot
  // give this change away. The use of the services before it is what makes the next search look
  // again.
  Write("file7", "seven");
  bool seen = false;
  for (const Listed& l : List(0x3F)) seen |= l.name == "FILE7" && l.size == 5;
  EXPECT_TRUE(seen);
}

TEST_F(DosFilesTest, AHostPathIsReadOrWrittenWholeButNeverOpenedForWritingOrErased) {
  fs::create_directory("Sub Dir");
  Write("Sub Dir/image.atr", std::string(32, 'i'));
  DiskFile f;
  dos.FileAssignHostPath(f, dir_ + "/Sub Dir/image.atr");
  dos.FileOpenRead(f, 16);
  uint8_t record[16];
  uint32_t got = 0;
  dos.FileReadBlock(f, record, 1, got);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_EQ(record[15], 'i');
  dos.FileClose(f);
  // Opening for reading and writing would change the file in place. For a file assigned by host
  // path this is refused even where the user may write it.
  dos.FileOpen(f, 16);
  EXPECT_EQ(dos.FileIoError(), kDosAccessDenied);
  EXPECT_EQ(Read("Sub Dir/image.atr"), std::string(32, 'i'));
  // Created by its path (relative here), the file replaces the old one only when closed complete,
  // and a temporary file, if one shows, lies beside it, never in the current directory.
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    SCOPED_TRACE(mode.what);
    testing::NamedTemporariesOnly only(mode.named);
    dos.FileAssignHostPath(f, "Sub Dir/image.atr");
    dos.FileCreate(f, 16);
    ASSERT_EQ(dos.FileIoError(), 0);
    std::memset(record, mode.named ? 'n' : 'u', sizeof record);
    dos.FileWriteRecord(f, record);
    // Each pass still finds the content of the one before: 32 times 'i' in the first, 16 times 'u'
    // in the named one. The test therefore relies on kWriteModes giving the unnamed mode first and
    // the named one second.
    EXPECT_EQ(Read("Sub Dir/image.atr"), std::string(mode.named ? 16 : 32, mode.named ? 'u' : 'i'));
    EXPECT_EQ(std::distance(fs::directory_iterator("Sub Dir"), fs::directory_iterator()),
              testing::ShowsATemporaryFile(mode) ? 2 : 1);
    EXPECT_EQ(HostNames(), std::vector<std::string>{"Sub Dir"});
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(Read("Sub Dir/image.atr"), std::string(16, mode.named ? 'n' : 'u'));
    EXPECT_EQ(std::distance(fs::directory_iterator("Sub Dir"), fs::directory_iterator()), 1);
  }
  // A name with blanks and letters outside ASCII is a host name as it stands.
  dos.FileAssignHostPath(f, "Sub Dir/my \xC3\xA9.atr");
  dos.FileCreate(f, 16);
  // Nothing was written, yet the complete close still makes the file, empty and in the given
  // spelling, not in capitals.
  dos.FileClose(f);
  EXPECT_EQ(dos.FileIoError(), 0);
  EXPECT_TRUE(fs::exists("Sub Dir/my \xC3\xA9.atr"));
  // What stays: a directory, a file the user may not write, and a path through a missing directory.
  struct Case { std::string path; int code; } stays[] = {
      {"Sub Dir", kDosAccessDenied}, {"nowhere/x", kDosFileNotFound}, {"Sub Dir/", kDosPathNotFound}};
  for (const Case& c : stays) {
    dos.FileAssignHostPath(f, c.path);
    dos.FileCreate(f, 16);
    EXPECT_EQ(dos.FileIoError(), c.code) << c.path;
    dos.FileClose(f);
    // Drops whatever error the close of a file that was not created may have left; a pending one
    // would keep the next create from being tried.
    dos.FileIoError();
  }
  dos.FileAssignHostPath(f, "Sub Dir");
  dos.FileOpenRead(f, 16);
  EXPECT_EQ(dos.FileIoError(), kDosAccessDenied);
  dos.FileAssignHostPath(f, "nowhere/x");
  dos.FileOpenRead(f, 16);
  EXPECT_EQ(dos.FileIoError(), kDosFileNotFound);
}

TEST_F(DosFilesTest, AReadOnlyFileIsNeitherReplacedNorErased) {
  Write("ro.atr", "keep");
  ASSERT_EQ(::chmod("ro.atr", 0444), 0);
  // The directory itself can be written, and replacing a file by a rename needs no more than that.
  // The refusal must come from the mode of the file, for a link from that of the file it leads to,
  // and the link must stay a link.
  fs::create_symlink("ro.atr", "link.atr");
  testing::ExpectAsUnprivilegedUser([&] {
    bool ok = true;
    for (const char* name : {"RO.ATR", "LINK.ATR"}) {
      DiskFile f;
      dos.FileAssign(f, name);
      dos.FileCreate(f, 16);
      ok = ok && dos.FileIoError() == kDosAccessDenied && !f.open;
    }
    return ok && Read("ro.atr") == "keep" && fs::is_symlink("link.atr");
  });
}

// In a directory that may be written but not read no listing says what is in the way of a new
// file (a read-only file, or another spelling of the name): nothing is created there, so nothing
// there is replaced blindly.
TEST_F(DosFilesTest, NothingIsCreatedWhereTheDirectoryCannotBeRead) {
  fs::create_directory("shut");
  Write("shut/RO.ATR", "keep");
  ASSERT_EQ(::chmod("shut/RO.ATR", 0444), 0);
  // Write and search permission without read: the directory can be entered and a known name
  // opened, but the names in it cannot be listed.
  ASSERT_EQ(::chmod("shut", 0333), 0);
  testing::ExpectAsUnprivilegedUser([&] {
    dos.ChangeDirectory("SHUT");
    if (dos.FileIoError() != 0) return false;
    bool ok = true;
    for (const char* name : {"RO      .ATR", "NEW     .ATR"}) {
      DiskFile f;
      dos.FileAssign(f, name);
      dos.FileCreate(f, 16);
      ok = ok && dos.FileIoError() == kDosAccessDenied && !f.open;
    }
    return ok && Read("RO.ATR") == "keep" && !fs::exists("NEW.ATR");
  });
  // A tree has to be listed to be deleted, so the directory is made readable again before the test
  // ends.
  ASSERT_EQ(::chmod("shut", 0755), 0);
}

// --- Replacing files. ---

TEST_F(DosFilesTest, TheTargetChangesOnlyAtACompleteClose) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    SCOPED_TRACE(mode.what);
    testing::NamedTemporariesOnly only(mode.named);
    Write("OLD.ATR", "old");
    ASSERT_EQ(::chmod("OLD.ATR", 0640), 0);
    DiskFile f;
    dos.FileAssign(f, "OLD     .ATR");
    dos.FileCreate(f, 1);
    ASSERT_EQ(dos.FileIoError(), 0);
    dos.FileWriteBlock(f, std::string(100000, 'n').data(), 100000);
    EXPECT_EQ(Read("OLD.ATR"), "old");
    // The target, and the temporary file where the file system cannot leave it without a name.
    EXPECT_EQ(HostNames().size(), testing::ShowsATemporaryFile(mode) ? 2u : 1u);
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(Read("OLD.ATR"), std::string(100000, 'n'));
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
    EXPECT_EQ(fs::status("OLD.ATR").permissions(), fs::perms(0640));  // the replaced file's mode stays

    // The assignment outlives the close, so the same DiskFile can be created again. This time the
    // data is given up: no error, the target as it was and no temporary file.
    dos.FileCreate(f, 1);
    dos.FileWriteBlock(f, "abandoned", 9);
    dos.FileAbandon(f);
    EXPECT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(Read("OLD.ATR"), std::string(100000, 'n'));
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
    // A new file gets its name only when complete.
    dos.FileAssign(f, "NEW.ATR");
    dos.FileCreate(f, 1);
    dos.FileWriteBlock(f, "new", 3);
    EXPECT_FALSE(fs::exists("NEW.ATR"));
    dos.FileClose(f);
    ASSERT_EQ(dos.FileIoError(), 0);
    EXPECT_EQ(Read("NEW.ATR"), "new");
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"NEW.ATR", "OLD.ATR"}));
    // The next mode counts the files in the directory and expects to find only OLD.ATR there.
    fs::remove("NEW.ATR");
  }
}

TEST_F(DosFilesTest, AFailedWriteLeavesTheOldFile) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    SCOPED_TRACE(mode.what);
    testing::NamedTemporariesOnly only(mode.named);
    Write("OLD.ATR", "old");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the services can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since an ordinary user could not raise the hard one again.
    // Of the 160,000 bytes to write, at most 50,000 fit.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    DiskFile f;
    dos.FileAssign(f, "OLD.ATR");
    dos.FileCreate(f, 16);
    std::string data(16 * 10000, 'z');
    dos.FileWriteBlock(f, data.data(), 10000);
    dos.FileClose(f);
    // The code is taken first, and the limit and the signal handler are put back before any check,
    // so that a failing check cannot leave them set for later tests.
    int code = dos.FileIoError();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, kDosWriteFailed);
    EXPECT_FALSE(f.open);
    EXPECT_EQ(Read("OLD.ATR"), "old");
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
  }
}

TEST_F(DosFilesTest, ALinkInTheWayIsReplacedNotWrittenThrough) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    SCOPED_TRACE(mode.what);
    testing::NamedTemporariesOnly only(mode.named);
    Write("target.bin", "target");
    fs::create_symlink("target.bin", "LINK.ATR");
    fs::create_symlink("nowhere.bin", "DANGLE.ATR");  // a link to nothing is in the way all the same
    ASSERT_EQ(DosWrite(dos, "LINK.ATR", "data"), 0);
    ASSERT_EQ(DosWrite(dos, "DANGLE.ATR", "more"), 0);
    EXPECT_FALSE(fs::is_symlink("LINK.ATR"));
    EXPECT_FALSE(fs::is_symlink("DANGLE.ATR"));
    EXPECT_EQ(Read("LINK.ATR"), "data");
    EXPECT_EQ(Read("DANGLE.ATR"), "more");
    EXPECT_EQ(Read("target.bin"), "target");
    EXPECT_FALSE(fs::exists("nowhere.bin"));
    // Everything goes, because create_symlink fails on a name that exists and the next mode makes
    // the same links again.
    for (const char* name : {"target.bin", "LINK.ATR", "DANGLE.ATR"}) fs::remove(name);
  }
}

TEST_F(DosFilesTest, AnUnfinishedFileGoesWithTheProgram) {
  for (const testing::WriteMode& mode : testing::kWriteModes) {
    SCOPED_TRACE(mode.what);
    testing::NamedTemporariesOnly only(mode.named);
    Write("OLD.ATR", "old");
    {
      // At the end of this block f is destroyed before ending, with the file neither closed nor
      // abandoned. Nothing but OLD.ATR may be left after both are gone.
      Dos ending;
      DiskFile f;
      ending.FileAssign(f, "OLD.ATR");
      ending.FileCreate(f, 1);
      ending.FileWriteBlock(f, std::string(70000, 'x').data(), 70000);
      EXPECT_EQ(HostNames().size(), testing::ShowsATemporaryFile(mode) ? 2u : 1u);
    }
    EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
    {
      Dos ending;
      DiskFile f;
      ending.FileAssign(f, "NEW.ATR");
      ending.FileCreate(f, 1);
      ending.FileWriteBlock(f, "x", 1);
      // Here the Dos is still alive when its unfinished file is thrown away. The later close must
      // report an error and must not bring NEW.ATR into being.
      RunExitProcedures();  // what every end of the program runs
      EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
      ending.FileClose(f);  // thrown away already: replaces nothing
      EXPECT_NE(ending.FileIoError(), 0);
      EXPECT_EQ(HostNames(), (std::vector<std::string>{"OLD.ATR"}));
    }
    EXPECT_EQ(Read("OLD.ATR"), "old");
  }
}

// --- The run-time error report. ---

void SayRestored(void*) { std::fputs("terminal restored\n", stderr); }

// The exit procedures come before the report, so the message appears on a terminal already
// restored. The code is printed with three digits, 5 as 005, and is also the exit status of the
// process.
TEST(RunTimeErrorDeathTest, ReportsAfterTheExitProceduresAndExitsWithTheCode) {
  // gtest runs the statement in a child process and matches what it wrote to stderr, so neither
  // the registered procedure nor the exit reaches the other tests.
  EXPECT_EXIT(
      {
        RegisterExitProcedure(SayRestored, nullptr);
        RunTimeError(5, "ExtractFiles", "/home/user/F1.BIN", "Permission denied");
      },
      ::testing::ExitedWithCode(5),
      "terminal restored\nRuntime error 005 at ExtractFiles\\.\n/home/user/F1\\.BIN: Permission denied\n");
  // Without a host file the second line is a text chosen by the code. The anchors at both ends
  // make sure that nothing else is printed.
  EXPECT_EXIT(RunTimeError(162, "CreateImage"), ::testing::ExitedWithCode(162),
              "^Runtime error 162 at CreateImage\\.\ndevice failure\n$");
  // A hostile host name cannot send controls to the terminal.
  EXPECT_EXIT(RunTimeError(101, "ExtractFiles", "/tmp/a\x1b]2;x\a\nb", "No space left on device"),
              ::testing::ExitedWithCode(101),
              "^Runtime error 101 at ExtractFiles\\.\n/tmp/a\\\\x1B\\]2;x\\\\x07\\\\x0Ab: No space left on device\n$");
}

// The report gives the full host path in the host's own spelling, adir and not ADIR, and the
// system's reason, which is finer than the DOS code: "access denied" here stems from EISDIR. Both
// can still be read after FileIoError has taken the code.
TEST_F(DosFilesTest, TheLastErrorNamesTheHostFileAndTheSystemText) {
  fs::create_directory("adir");
  DiskFile f;
  dos.FileAssign(f, "ADIR");
  dos.FileCreate(f, 1);
  ASSERT_EQ(dos.FileIoError(), kDosAccessDenied);
  EXPECT_EQ(dos.LastErrorHostFile(), (fs::path(dir_) / "adir").string());
  EXPECT_EQ(dos.LastErrorSystemText(), std::strerror(EISDIR));
}

}  // namespace
}  // namespace orbis
