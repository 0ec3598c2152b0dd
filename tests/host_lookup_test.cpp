// The name lookup of the command-line tool gives the short names a listing gives, and lists a
// directory only where a name alone cannot settle it, once per directory.
#include "platform/host_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host_directory.h"
#include "scratch_directory.h"

namespace orbis::host {
namespace {

namespace fs = std::filesystem;

TEST(HostLookup, AnswersAsAListingDoes) {
  testing::ScratchDirectory scratch;
  fs::create_directory("d");
  const std::vector<std::string> names = {
      "README.TXT", "readme.txt", "Readme.txt", "game.com", "GAME.COM", "Game.Com", "solo.bin", "My Long Name.bas",
      "My Long Nail.bas", "\xC3\xA4\xC3\xB6\xC3\xBC.txt", "x.y.z", "ABC", "abc~1", ".hidden", "sub", "a b"};
  for (const std::string& n : names) {
    if (n == "sub") fs::create_directory("d/" + n); else std::ofstream("d/" + n) << n;
  }
  fs::current_path("d");
  std::shared_ptr<HostDirectory> listing = ListCurrentDirectory();
  fs::current_path("..");
  NameLookup lookup;
  for (const HostEntry& e : listing->entries) {
    std::string host(e.hostName.View()), shortName(e.shortName.View());
    SCOPED_TRACE(host);
    EXPECT_EQ(lookup.ShortNameOf("d", host), shortName);
    EXPECT_EQ(lookup.HostNameOf("d", shortName), host);
  }
  EXPECT_EQ(lookup.HostNameOf("d", "NOTHERE.BIN"), "");
  EXPECT_EQ(lookup.ShortNameOf("d", "not-there"), "");
  EXPECT_EQ(lookup.Listings(), 1);
}

TEST(HostLookup, ListsOnlyWhereNamesCannotSettleItAndThenOnce) {
  testing::ScratchDirectory scratch;
  for (const char* n : {"GAME.COM", "solo.bin", "Mixed.Txt", "README"}) std::ofstream(n) << n;
  NameLookup lookup;
  EXPECT_EQ(lookup.ShortNameOf(".", "GAME.COM"), "GAME.COM");
  EXPECT_EQ(lookup.ShortNameOf(".", "README"), "README");
  EXPECT_EQ(lookup.Listings(), 0);  // capitals: nothing can come before them
  // In a small directory one listing is cheaper than looking up the case variants, and it serves
  // every later question.
  EXPECT_EQ(lookup.ShortNameOf(".", "solo.bin"), "SOLO.BIN");
  EXPECT_EQ(lookup.ShortNameOf(".", "Mixed.Txt"), "MIXED.TXT");
  EXPECT_EQ(lookup.ShortNameOf(".", "not there"), "");
  EXPECT_EQ(lookup.Listings(), 1);
}

TEST(HostLookup, InALargeDirectoryLowerCaseNamesAreSettledByTheirCaseVariants) {
  testing::ScratchDirectory scratch;
  for (int i = 0; i < 3000; ++i) std::ofstream("a long file name " + std::to_string(i) + ".data");
  for (const char* n : {"solo.bin", "Mixed.Txt", "twin.bin", "TWIN.bin"}) std::ofstream(n) << n;
  NameLookup lookup;
  EXPECT_EQ(lookup.ShortNameOf(".", "solo.bin"), "SOLO.BIN");
  EXPECT_EQ(lookup.ShortNameOf(".", "Mixed.Txt"), "MIXED.TXT");
  EXPECT_EQ(lookup.ShortNameOf(".", "TWIN.bin"), "TWIN.BIN");
  EXPECT_EQ(lookup.Listings(), 0);
  // A case twin that comes first in byte order takes the capitals: the listing gives the alias.
  EXPECT_EQ(lookup.ShortNameOf(".", "twin.bin"), "TWIN~1.BIN");
  EXPECT_EQ(lookup.Listings(), 1);
}

}  // namespace
}  // namespace orbis::host
