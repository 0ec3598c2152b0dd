// The name lookup of the command-line tool gives exactly the short names a listing gives, whether
// it looks spellings up one by one or reads the directory's names, over a table of tricky
// directories and over random ones; and it reads a directory only where the names alone cannot
// settle the answer, once per directory.
#include "dos/host_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "dos/case_twins.h"
#include "dos/host_directory.h"
#include "scratch_directory.h"
#include "unprivileged.h"

namespace orbis::host {
namespace {

namespace fs = std::filesystem;

// Entries of a directory: "f:" a file, "d:" a directory, "l:name>target" a symbolic link,
// "h:name>target" a second name of a file (a hard link), "p:" a pipe.
void MakeEntries(const fs::path& dir, const std::vector<std::string>& entries) {
  fs::create_directory(dir);
  for (const std::string& e : entries) {
    const std::string rest = e.substr(2);
    const std::string name = rest.substr(0, rest.find('>'));
    const std::string target = rest.find('>') == std::string::npos ? "" : rest.substr(rest.find('>') + 1);
    switch (e[0]) {
      case 'f': std::ofstream(dir / name) << name; break;
      case 'd': fs::create_directory(dir / name); break;
      case 'l': fs::create_symlink(target, dir / name); break;
      case 'h': fs::create_hard_link(dir / target, dir / name); break;
      case 'p': ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0); break;
    }
  }
}

std::shared_ptr<HostDirectory> ListingOf(const fs::path& dir) {
  const fs::path back = fs::current_path();
  fs::current_path(dir);
  std::shared_ptr<HostDirectory> listing = ListCurrentDirectory();
  fs::current_path(back);
  return listing;
}

// The lookup's answers for every entry of the listing of `dir`, each way the lookup can go (as it
// chooses, always looking spellings up where it can, always reading the names; every name asked
// before any short name, which reads the names), and the case-twin questions on their own.
void ExpectAnswersOfTheListing(const fs::path& dir) {
  std::shared_ptr<HostDirectory> listing = ListingOf(dir);
  std::vector<std::string> hostNames;
  std::vector<std::string_view> names;
  for (const HostEntry& e : listing->entries) {
    hostNames.emplace_back(e.hostName.View());
    names.push_back(e.hostName.View());
  }
  auto trace = [&](size_t i) { return "in " + dir.filename().string() + ": " + hostNames[i]; };
  for (double lookUpsPerByte : {NameLookup::kLookUpsPerByte, 1e9, 0.0}) {
    SCOPED_TRACE("look-ups per byte " + std::to_string(lookUpsPerByte));
    NameLookup one(lookUpsPerByte), together(lookUpsPerByte);
    const std::vector<std::string> all = together.ShortNamesOf(dir.string(), hostNames);
    for (size_t i = 0; i < hostNames.size(); ++i) {
      SCOPED_TRACE(trace(i));
      EXPECT_EQ(one.ShortNameOf(dir.string(), hostNames[i]), listing->entries[i].shortName.View());
      EXPECT_EQ(all[i], listing->entries[i].shortName.View());
    }
    for (size_t i = 0; i < hostNames.size(); ++i) {
      SCOPED_TRACE(trace(i));
      EXPECT_EQ(one.HostNameOf(dir.string(), std::string(listing->entries[i].shortName.View())), hostNames[i]);
    }
  }
  for (size_t i = 0; i < hostNames.size(); ++i) {
    SCOPED_TRACE(trace(i));
    ShortName form;
    if (!ValidDosForm(hostNames[i], form)) continue;
    const bool twinBefore = listing->entries[i].shortName.View() != form.View();
    EXPECT_EQ(HasEarlierTwin(names, hostNames[i], form), twinBefore);
    EXPECT_NE(FindEarlierTwin(dir.string(), hostNames[i], form, 1u << 16), twinBefore ? Twin::kNone : Twin::kListed);
  }
}

// False on a file system that takes names without regard to case (the cases need twins).
bool TwinsCanBeMade() {
  std::ofstream("twin");
  std::ofstream("TWIN");
  const bool both = fs::exists("twin") && fs::exists("TWIN") && !fs::equivalent("twin", "TWIN");
  fs::remove("twin");
  fs::remove("TWIN");
  return both;
}

struct LookupCase {
  const char* what;
  std::vector<std::string> entries;
};

TEST(HostLookup, GivesTheListingsShortNames) {
  testing::ScratchDirectory scratch;
  if (!TwinsCanBeMade()) GTEST_SKIP() << "this file system does not keep names that differ only in case apart";
  const LookupCase cases[] = {
      {"an accented twin before a plain name", {"f:cafe", "f:Caf\xC3\xA8"}},
      {"an accented twin after a plain name", {"f:Cafe", "f:caf\xC3\xA8", "f:CAF\xC3\xA8"}},
      {"accented capitals", {"f:\xC3\xA9t\xC3\xA9", "f:\xC3\x89T\xC3\x89", "f:\xC3\xBC" "ber", "f:\xC3\x9C" "ber"}},
      {"letters that lose their accent", {"f:yes", "f:\xC3\xBF" "es", "f:n\xC3\xAD.a", "f:NI.\xC3\xA1"}},
      {"a second name of the same file", {"f:cafe", "h:CAFE>cafe"}},
      {"a second name of the same file after it", {"f:CAFE", "h:cafe>CAFE", "h:Cafe>CAFE"}},
      {"links to a file and to a directory", {"f:cafe", "l:CAFE>cafe", "d:sub", "l:Sub>sub"}},
      {"links into nothing and pipes are not listed", {"f:cafe", "l:CAFE>nowhere", "p:Cafe", "l:c>c"}},
      {"names that are aliases", {"f:abc", "f:ABC", "f:ABC~1", "f:abc def", "f:abc~2", "f:ABCDEF~1"}},
      {"names that differ only in case", {"f:readme.txt", "f:ReadMe.txt", "f:README.TXT", "f:rEADME.TXT", "d:Readme.Txt"}},
      {"characters of three bytes", {"f:\xE2\x82\xA7\xE2\x82\xA7x", "f:\xE2\x82\xA7\xE2\x82\xA7X", "f:\xE2\x95\x94"}},
      {"too many spellings to look up", {"d:aeiouaei", "d:AEIOUAEI", "f:aeiouaei.eio", "f:aeiouaeI.eio"}},
      {"names outside the code page, long names, odd names",
       {"f:\xE6\x97\xA5\xE6\x9C\xAC", "f:My Long Name.bas", "f:x.y.z", "f:.hidden", "f:a b", "f:a\xFF" "b", "f:A\xC3\xBF"}},
  };
  int n = 0;
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch.Path() / ("case" + std::to_string(n++));
    MakeEntries(dir, c.entries);
    ExpectAnswersOfTheListing(dir);
  }
}

TEST(HostLookup, GivesTheListingsShortNamesInRandomDirectories) {
  testing::ScratchDirectory scratch;
  if (!TwinsCanBeMade()) GTEST_SKIP() << "this file system does not keep names that differ only in case apart";
  // Pieces that make twins, aliases and names outside the code page.
  const std::vector<std::string> pieces = {"a", "A", "\xC3\xA0", "\xC3\xA1", "\xC3\xA4", "\xC3\x84", "e", "E", "\xC3\xA9",
                                           "\xC3\x89", "b", "B", "1", "~", ".", " ", "\xE2\x82\xAC", "\xE2\x82\xA7", "ab", "AB"};
  std::mt19937 random(20240611);
  for (int d = 0; d < 24; ++d) {
    std::set<std::string> names;
    while (names.size() < 40) {
      std::string name;
      for (int k = std::uniform_int_distribution<int>(1, 6)(random); k > 0; --k)
        name += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
      if (name != "." && name != "..") names.insert(name);
    }
    std::vector<std::string> entries;
    for (const std::string& name : names) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      entries.push_back((kind == 0 ? "d:" : kind == 1 ? "l:" : "f:") + name + (kind == 1 ? ">" + *names.begin() : ""));
    }
    const fs::path dir = scratch.Path() / ("random" + std::to_string(d));
    MakeEntries(dir, entries);
    ExpectAnswersOfTheListing(dir);
  }
}

TEST(HostLookup, ReadsOnlyWhereNamesCannotSettleItAndThenOnce) {
  testing::ScratchDirectory scratch;
  for (const char* n : {"GAME.COM", "solo.bin", "Mixed.Txt", "README"}) std::ofstream(n) << n;
  NameLookup lookup;
  EXPECT_EQ(lookup.ShortNameOf(".", "GAME.COM"), "GAME.COM");
  EXPECT_EQ(lookup.ShortNameOf(".", "README"), "README");
  EXPECT_EQ(lookup.Listings(), 0);  // capitals: nothing can come before them
  // In a small directory reading the names is cheaper than looking up the spellings, and it serves
  // every later question.
  EXPECT_EQ(lookup.ShortNameOf(".", "solo.bin"), "SOLO.BIN");
  EXPECT_EQ(lookup.ShortNameOf(".", "Mixed.Txt"), "MIXED.TXT");
  EXPECT_EQ(lookup.HostNameOf(".", "SOLO.BIN"), "solo.bin");
  EXPECT_EQ(lookup.HostNameOf(".", "NOTHERE.BIN"), "");
  EXPECT_EQ(lookup.HostNameOf(".", "SOLO~1.BIN"), "");
  EXPECT_EQ(lookup.Listings(), 1);
}

TEST(HostLookup, InALargeDirectoryNamesOfFewSpellingsAreSettledByLookingThemUp) {
  testing::ScratchDirectory scratch;
  for (int i = 0; i < 3000; ++i) std::ofstream("a long file name " + std::to_string(i) + ".data");
  for (const char* n : {"f1.bin", "F2.bin", "f2.bin", "F3.b\xC3\xADn", "f3.bin"}) std::ofstream(n) << n;
  NameLookup lookup;
  EXPECT_EQ(lookup.ShortNameOf(".", "f1.bin"), "F1.BIN");
  EXPECT_EQ(lookup.ShortNameOf(".", "F2.bin"), "F2.BIN");
  EXPECT_EQ(lookup.Listings(), 0);
  // A twin that comes first in byte order takes the capitals: the names give the alias.
  EXPECT_EQ(lookup.ShortNameOf(".", "f2.bin"), "F2~1.BIN");
  EXPECT_EQ(lookup.ShortNameOf(".", "f3.bin"), "F3~1.BIN");
  EXPECT_EQ(lookup.ShortNamesOf(".", std::vector<std::string>{"f1.bin", "F3.b\xC3\xADn"}),
            (std::vector<std::string>{"F1.BIN", "F3.BIN"}));
  EXPECT_EQ(lookup.Listings(), 1);
}

TEST(HostLookup, ManyNamesOfOneDirectoryAreSettledByOneReadOfItsNames) {
  testing::ScratchDirectory scratch;
  for (int i = 0; i < 3000; ++i) std::ofstream("a long file name " + std::to_string(i) + ".data");
  std::vector<std::string> asked;
  for (int i = 1; i <= 8; ++i) asked.push_back("game" + std::to_string(i) + ".bin");
  for (const std::string& n : asked) std::ofstream(n) << n;
  NameLookup lookup;
  const std::vector<std::string> answers = lookup.ShortNamesOf(".", asked);
  for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(answers[i], "GAME" + std::to_string(i + 1) + ".BIN");
  EXPECT_EQ(lookup.Listings(), 1);
}

TEST(HostLookup, ANameTheDirectoryDoesNotShowGetsTheNameItWouldHave) {
  testing::ScratchDirectory scratch;
  fs::create_directory("d");
  for (const char* n : {"d/TWIN.BIN", "d/solo.bin"}) std::ofstream(n) << n;
  NameLookup lookup;
  EXPECT_EQ(lookup.ShortNameOf("d", "twin.bin"), "TWIN~1.BIN");
  EXPECT_EQ(lookup.ShortNameOf("d", "a long name.txt"), "ALONGN~1.TXT");
  // A directory that cannot be read shows nothing: each name is named as if alone there.
  ASSERT_EQ(::chmod("d", 0333), 0);
  testing::ExpectAsUnprivilegedUser([] {
    NameLookup unread;
    return unread.ShortNameOf("d", "twin.bin") == "TWIN.BIN" && unread.ShortNameOf("d", "solo.bin") == "SOLO.BIN" &&
           unread.ShortNameOf("d", "a long name.txt") == "ALONGN~1.TXT" && unread.HostNameOf("d", "SOLO.BIN").empty();
  });
}

}  // namespace
}  // namespace orbis::host
