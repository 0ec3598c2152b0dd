// Short names: which host names keep their form, how aliases are made and numbered.
#include "platform/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace orbis {
namespace {

struct Single {
  const char* host;
  const char* shortName;
};

TEST(ShortNames, OneNameAlone) {
  const Single cases[] = {
      {"readme.txt", "README.TXT"},        {"UPPER.TXT", "UPPER.TXT"},
      {"a", "A"},                          {"x~1", "X~1"},
      {"My Long Name.bas", "MYLONG~1.BAS"}, {"toolongname.txt", "TOOLON~1.TXT"},
      {"page.html", "PAGE~1.HTM"},         {"a.b.c.txt", "ABC~1.TXT"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},   {".bashrc", "BASHRC~1"},
      {"x+y", "X_Y~1"},                    {"a b.txt", "AB~1.TXT"},
      {"foo.", "FOO~1"},                   {"[x];=,y.t*t", "_X____~1.T_T"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},   // Japanese: no place in code page 437
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},              // e acute has a capital in code page 437
      {"\xC3\xA9t\xC3\xA9 long.doc", "\x90T\x90LON~1.DOC"},
      {"\xFF\xFE.txt", "__~1.TXT"},                     // not UTF-8
      {"...", "_~1"},
  };
  for (const Single& c : cases) {
    std::vector<std::string> names = AssignShortNames({c.host});
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], c.shortName) << "host name " << c.host;
  }
}

TEST(ShortNames, CaseTwinsAndTakenAliases) {
  // The all-capital spelling sorts first and keeps the name; the others count on in name order.
  std::vector<std::string> twins = AssignShortNames({"readme.txt", "README.TXT", "ReadMe.Txt"});
  EXPECT_EQ(twins, (std::vector<std::string>{"README~2.TXT", "README.TXT", "README~1.TXT"}));
  // A real name that looks like an alias keeps it; the alias moves on.
  std::vector<std::string> taken = AssignShortNames({"My Long Name.bas", "mylong~1.bas"});
  EXPECT_EQ(taken, (std::vector<std::string>{"MYLONG~2.BAS", "MYLONG~1.BAS"}));
}

TEST(ShortNames, NumbersPastNineShortenTheBase) {
  std::vector<std::string> hosts;
  for (int i = 1; i <= 12; ++i) hosts.push_back("longfilename" + std::to_string(100 + i) + ".txt");
  std::vector<std::string> names = AssignShortNames(hosts);
  EXPECT_EQ(names[0], "LONGFI~1.TXT");
  EXPECT_EQ(names[8], "LONGFI~9.TXT");
  EXPECT_EQ(names[9], "LONGF~10.TXT");
  EXPECT_EQ(names[11], "LONGF~12.TXT");
}

TEST(ShortNames, SameDirectorySameAliasesWhateverTheOrder) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 300; ++i) {
    hosts.push_back("Report " + std::to_string(i * 7919 % 1000) + ".text");
    hosts.push_back("r" + std::to_string(i) + ".TXT");
    hosts.push_back("R" + std::to_string(i) + ".txt");
  }
  std::vector<std::string> first = AssignShortNames(hosts);
  std::vector<std::string> shuffled = hosts;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 123, shuffled.end());
  std::vector<std::string> second = AssignShortNames(shuffled);
  std::set<std::string> unique;
  for (size_t i = 0; i < hosts.size(); ++i) {
    size_t j = static_cast<size_t>(std::find(shuffled.begin(), shuffled.end(), hosts[i]) - shuffled.begin());
    EXPECT_EQ(first[i], second[j]) << hosts[i];
    EXPECT_TRUE(IsValidDosName(first[i])) << first[i];
    unique.insert(first[i]);
  }
  EXPECT_EQ(unique.size(), hosts.size());
}

TEST(ShortNames, ValidNamesAndFillBlanks) {
  for (const char* ok : {"A", "ABCDEFGH.XYZ", "A.B", "X~1.$$$", "{}!#%&'(.)-@", "^_`~", "\x90T\x90.TXT"})
    EXPECT_TRUE(IsValidDosName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "ABCDEFGHI", "A.BCDE", "A.", ".A", "A.B.C", "A B", "A*", "A?", "A/B", "A\\B",
                          "C:X", "A\"", "A<", "A>", "A|", "A+", "A,", "A;", "A=", "A[", "A]", "A\x01", "A\x7F"})
    EXPECT_FALSE(IsValidDosName(bad)) << bad;
  EXPECT_EQ(StripFillBlanks("AB      .COM"), "AB.COM");
  EXPECT_EQ(StripFillBlanks("IMAGE   .ATR"), "IMAGE.ATR");
  EXPECT_EQ(StripFillBlanks("README  .   "), "README");
  EXPECT_EQ(StripFillBlanks(".."), "..");
  EXPECT_EQ(StripFillBlanks("."), ".");
  EXPECT_EQ(UpperDosName("abc\x82.txt"), "ABC\x90.TXT");
}

}  // namespace
}  // namespace orbis
